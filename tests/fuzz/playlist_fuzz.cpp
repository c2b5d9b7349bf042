// Playlist files as the player loads them: M3U, M3U8 and its own .czl, with LF or CR LF line
// ends. The first byte picks the kind (bits 0-1) and turns LF into CR LF (bit 2); the rest is the
// file. Each line is also resolved on its own (relative, absolute host path, file URI): a line
// that resolves must name a phone path whose host path stays inside its drive's folder.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/host_api.h"
#include "player/player.h"
#include "player/playlist/playlist_internal.h"
#include "player/program.h"
#include "tests/fuzz/fuzz_phone.h"

namespace {

constexpr const char* kExtensions[] = {".m3u", ".m3u8", ".czl", ".M3U"};
constexpr std::uint8_t kKindBits = 0x03;
constexpr std::uint8_t kCrLfBit = 0x04;

constexpr int kDrives = 5;

void CheckResolution(const std::string& line, const std::string& playlistFolder) {
  std::string phone;
  if (!player::ResolvePlaylistLine(player::PlaylistLineText(line.c_str()), playlistFolder, &phone))
    return;
  const std::string host = fw::host::HostPath(phone.c_str());
  if (host.empty()) return;  // a phone path as written that names no file: refused later
  const int drive = phone[0] - '0';
  const std::string folder = drive >= 0 && drive < kDrives ? fw::host::DriveFolder(drive) : "";
  if (!folder.empty() && (host == folder || host.compare(0, folder.size() + 1, folder + "/") == 0))
    return;
  std::fprintf(stderr, "playlist line '%s' resolved to %s, host path %s outside its drive\n",
               line.c_str(), phone.c_str(), host.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Boot();
  if (size < 1) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & kCrLfBit) {
    std::string withCr;
    for (char c : text) {
      if (c == '\n') withCr += '\r';
      withCr += c;
    }
    text = std::move(withCr);
  }
  const std::string path = std::string("0:\\Music\\list") + kExtensions[data[0] & kKindBits];
  fuzz::WriteFile(path, text);
  player::CleanPlaylist(player::Program().playlists.Current());
  player::LoadPlaylist(player::Program().playlists.Current(), path.c_str());
  player::CleanPlaylist(player::Program().playlists.Current());
  const std::string folder = fuzz::DriveFolder(0) + "/Music";
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line, '\n')) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    CheckResolution(line, folder);
  }
  return 0;
}
