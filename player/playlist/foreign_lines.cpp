// Lines of playlists written elsewhere. Other players name their tracks by paths relative to the
// playlist file ("a.mp3", "../Album/b.flac", "..\Album\b.mp3"), by absolute host paths
// ("/home/me/Music/a.mp3") or by file URIs ("file:///home/me/Music/a%20b.mp3"). A line that is
// already a phone path (a drive digit and a colon) stays as written. Every other line is turned
// into a host path and then into the phone path of the mapped drive that holds it, so the store
// keeps phone paths only and a saved playlist has the format it always had.
//
// A line that names nothing inside a mapped drive (a path outside every drive, another machine's
// URI, a drive letter of another system) is kept as written: playing it reports the missing file
// and moves on, exactly as for a phone path whose file is gone.
//
// Text: a line that is valid UTF-8 is UTF-8, anything else is Windows-1251, the rule that 8-bit
// paths follow.
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "player/playlist/playlist_internal.h"

namespace player {

namespace {

constexpr const char* kFileScheme = "file:";
constexpr const char* kLocalHost = "localhost";

bool StartsWithIgnoringCase(const std::string& text, const char* prefix) {
  std::size_t length = std::strlen(prefix);
  if (text.size() < length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "%41" becomes "A"; a "%" without two hex digits stays as it is. False when the text decodes to
// a zero byte, which no path holds.
bool PercentDecode(const std::string& text, std::string* decoded) {
  decoded->clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      char byte = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      if (byte == 0) return false;
      decoded->push_back(byte);
      i += 2;
    } else {
      decoded->push_back(text[i]);
    }
  }
  return true;
}

// The host path of a file URI: "file:///path", "file://localhost/path" or "file:/path". Empty
// for a URI of another machine.
std::string HostPathOfFileUri(const std::string& uri) {
  std::string rest = uri.substr(std::strlen(kFileScheme));
  if (rest.compare(0, 2, "//") == 0) {
    std::size_t slash = rest.find('/', 2);
    if (slash == std::string::npos) return {};
    std::string authority = rest.substr(2, slash - 2);
    bool local = authority.empty() || (authority.size() == std::strlen(kLocalHost) &&
                                       StartsWithIgnoringCase(authority, kLocalHost));
    if (!local) return {};
    rest = rest.substr(slash);
  }
  if (rest.empty() || rest[0] != '/') return {};
  // A query or fragment is no part of a file's name.
  std::size_t end = rest.find_first_of("?#");
  if (end != std::string::npos) rest.resize(end);
  std::string path;
  if (!PercentDecode(rest, &path)) return {};
  return path;
}

bool IsPhonePath(const std::string& line) {
  return line.size() >= 2 && line[0] >= '0' && line[0] <= '9' && line[1] == ':';
}

// "C:\Music", "http://host/a.mp3", "\\server\share": a place on another system or machine.
bool NamesAnotherSystem(const std::string& line) {
  if (line[0] == '\\') return true;
  std::size_t colon = line.find(':');
  if (colon == std::string::npos) return false;
  for (std::size_t i = 0; i < colon; ++i) {
    char c = line[i];
    bool schemeCharacter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
    if (!schemeCharacter) return false;
  }
  return colon > 0;
}

}  // namespace

std::string PlaylistLineText(const char* bytes) {
  std::string text = bytes;
  return fw::IsValidUtf8(text) ? text : fw::Cp1251ToUtf8(text);
}

bool ResolvePlaylistLine(const std::string& line, const std::string& playlistHostFolder,
                         std::string* phonePath) {
  *phonePath = line;
  if (line.empty() || IsPhonePath(line)) return true;
  std::string hostPath;
  if (StartsWithIgnoringCase(line, kFileScheme)) {
    hostPath = HostPathOfFileUri(line);
  } else if (line[0] == '/') {
    hostPath = line;
  } else if (!NamesAnotherSystem(line) && !playlistHostFolder.empty()) {
    std::string relative = line;
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    hostPath = playlistHostFolder + "/" + relative;
  }
  if (hostPath.empty()) return false;
  std::string phone = fw::PhonePathOfHost(hostPath);
  if (phone.empty()) return false;
  *phonePath = fw::IsValidUtf8(phone) ? phone : fw::Cp1251ToUtf8(phone);
  return true;
}

}  // namespace player
