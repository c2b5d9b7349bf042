// What the player's command line names, as a desktop hands it over ("Open with", a file manager's
// double click: paths or file:// URIs, several at once): one playlist file is loaded in place of
// the session; anything else (files, folders, several playlists) is added to the current playlist
// and played, as the remote's "open" does. A playlist file that is no text is refused, and the
// session stays. When a player already runs on the data root, the files go to it and its window
// comes to the front.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr std::string_view kLocalHost = "localhost";
// The endings of the playlist files the player reads.
constexpr std::string_view kPlaylistEndings[] = {".m3u", ".m3u8", ".czl"};
// A playlist is judged by its start: other players' playlists are text throughout.
constexpr std::size_t kTextCheckBytes = 64 * 1024;

bool IsPhonePath(const std::string& text) {
  return text.size() >= 2 && text[0] >= '0' && text[0] <= '9' && text[1] == ':';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The control characters a text file may hold: tab, line ends, form feed, and the byte 0x1F
// that playlists drop.
bool TextControl(unsigned char c) {
  return c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == 0x1F;
}

}  // namespace

std::string HostPathOfFileUri(const std::string& uri) {
  if (uri.rfind(kFileScheme, 0) != 0) return {};
  std::string rest = uri.substr(kFileScheme.size());
  if (rest.rfind(kLocalHost, 0) == 0) rest = rest.substr(kLocalHost.size());
  if (rest.empty() || rest[0] != '/') return {};
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 &&
        HexValue(rest[i + 2]) >= 0) {
      path.push_back(static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2])));
      i += 2;
    } else {
      path.push_back(rest[i]);
    }
  }
  // A name cannot hold these, and the control socket's commands end at a line end.
  if (path.find_first_of(std::string("\0\n\r", 3)) != std::string::npos) return {};
  return path;
}

bool IsPlaylistFileName(const std::string& name) {
  for (std::string_view ending : kPlaylistEndings) {
    if (name.size() < ending.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < ending.size(); ++i) {
      char c = name[name.size() - ending.size() + i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      same = same && c == ending[i];
    }
    if (same) return true;
  }
  return false;
}

bool IsTextFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return false;
  std::string bytes(kTextCheckBytes, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte == 0x7F) && !TextControl(byte)) return false;
  }
  return true;
}

bool SortArguments(const std::vector<std::string>& arguments, OpenedFiles* opened,
                   std::string* error) {
  *opened = OpenedFiles{};
  std::vector<std::string> hostPaths;
  for (const std::string& argument : arguments) {
    if (IsPhonePath(argument)) {
      const std::string hostPath = fw::host::HostPath(argument.c_str());
      if (hostPath.empty()) {
        *error = argument + " is on no mapped drive";
        return false;
      }
      hostPaths.push_back(hostPath);
      continue;
    }
    std::string path = argument;
    if (argument.find("://") != std::string::npos) {
      path = HostPathOfFileUri(argument);
      if (path.empty()) {
        *error = argument + " is no file: only file:// addresses open";
        return false;
      }
    }
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    if (ec || !fs::exists(absolute, ec)) {
      *error = argument + " does not exist";
      return false;
    }
    hostPaths.push_back(absolute.lexically_normal().string());
  }
  std::error_code ec;
  if (hostPaths.size() == 1 && IsPlaylistFileName(hostPaths[0]) &&
      !fs::is_directory(hostPaths[0], ec)) {
    // A playlist that is not there is the player's to report, as any missing playlist; only a
    // plain file is read here (a pipe could keep the start waiting).
    if (fs::is_regular_file(hostPaths[0], ec) && !IsTextFile(hostPaths[0])) {
      opened->refused = arguments[0] + " is not a playlist: it is not text";
      return true;
    }
    opened->playlist = fw::host::PhonePath(hostPaths[0]);
    if (IsPhonePath(arguments[0])) opened->playlist = arguments[0];
    if (!opened->playlist.empty()) return true;
  }
  opened->toOpen = std::move(hostPaths);
  return true;
}

bool HandToRunningPlayer(const std::string& dataRoot, const OpenedFiles& opened) {
  std::vector<std::string> paths = opened.toOpen;
  if (!opened.playlist.empty()) paths.push_back(fw::host::HostPath(opened.playlist.c_str()));
  std::string reply;
  for (const std::string& path : paths) {
    if (!fw::host::SendRemoteCommand(dataRoot, "open " + path, &reply)) return false;
    if (reply.rfind("error", 0) == 0) std::cerr << "cadenzo: " << path << ": " << reply << "\n";
  }
  if (!opened.refused.empty()) std::cerr << "cadenzo: " << opened.refused << "\n";
  return fw::host::SendRemoteCommand(dataRoot, "raise", &reply) || !paths.empty();
}

void OpenInPlayer(const OpenedFiles& opened) {
  if (!opened.refused.empty()) {
    std::cerr << "cadenzo: " << opened.refused << "\n";
    fw::ShowMessage(fw::MESSAGE_NOTICE, fw::Utf8ToCp1251(opened.refused).c_str());
  }
  for (const std::string& path : opened.toOpen) {
    const std::string reply = fw::internal::ControlCommand("open " + path);
    if (reply.rfind("error", 0) == 0) std::cerr << "cadenzo: " << path << ": " << reply << "\n";
  }
}

}  // namespace host
