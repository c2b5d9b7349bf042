// Playlist files as the player loads them: M3U, M3U8 and its own .czl, with LF or CR LF line
// ends. The first byte picks the kind (bits 0-1) and turns LF into CR LF (bit 2); the rest is the
// file.
#include <cstdint>
#include <string>

#include "player/player.h"
#include "tests/fuzz/fuzz_phone.h"

namespace {

constexpr const char* kExtensions[] = {".m3u", ".m3u8", ".czl", ".M3U"};
constexpr std::uint8_t kKindBits = 0x03;
constexpr std::uint8_t kCrLfBit = 0x04;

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
  player::CleanPlaylist();
  player::LoadPlaylist(path.c_str());
  player::CleanPlaylist();
  return 0;
}
