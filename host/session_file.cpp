// The session file in the data root (its format: player/core/session.cpp). Reading takes what is
// whole in a damaged or cut file and skips the rest (a foreign file is left out whole), says so in
// one line on stderr and keeps the file as it was found as session.txt.bak; writing
// goes to a temporary file in the same folder, is flushed to the disk and then renamed over the
// old file, so a crash or a full disk leaves either the old session or the new one, whole.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "host/host_app.h"

namespace host {

namespace {

constexpr const char* kSessionFileName = "session.txt";
// A session of five playlists of the most lines the player takes, each line a name of 256
// characters of two UTF-8 bytes, stays below this; anything larger is no session of ours and is
// not read into memory.
constexpr std::uintmax_t kSessionLineBytes = 16 + 2 * 256;
constexpr std::uintmax_t kMaxSessionBytes =
    player::PLAYLIST_COUNT * player::PLAYLIST_MOST_LINES * kSessionLineBytes + 64 * 1024;
// A damaged file is kept beside the session file under its name and this ending.
constexpr const char* kBackupEnding = ".bak";
// The stderr line about a damaged file names at most this many of its damaged items.
constexpr std::size_t kDamageShown = 3;

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string SessionFilePath(const std::string& root) {
  return (std::filesystem::path(root) / kSessionFileName).string();
}

bool ReadSessionFile(const std::string& path, player::Session* session, std::ostream& errors) {
  std::error_code ec;
  if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
  std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxSessionBytes) {
    errors << "cadenzo: the session file " << path
           << " is ignored: " << (ec ? ec.message() : "too large") << "\n";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    errors << "cadenzo: the session file " << path << " is ignored: it cannot be read\n";
    return false;
  }
  std::vector<std::string> damage;
  bool read = player::SalvageSession(bytes.data(), bytes.size(), session, &damage);
  if (damage.empty()) return true;
  // One line says what was skipped; the file as it was stays beside the one the player writes.
  errors << "cadenzo: the session file " << path
         << (read ? " is damaged; skipped: " : " is ignored: ");
  for (std::size_t i = 0; i < damage.size() && i < kDamageShown; ++i) {
    errors << (i > 0 ? "; " : "") << damage[i];
  }
  if (damage.size() > kDamageShown) errors << " and " << damage.size() - kDamageShown << " more";
  if (!bytes.empty()) {
    std::string backup = SessionBackupPath(path);
    std::filesystem::copy_file(path, backup, std::filesystem::copy_options::overwrite_existing, ec);
    errors << (ec ? "; it could not be kept as " : "; the file as found is kept as ") << backup;
  }
  errors << "\n";
  return read;
}

std::string SessionBackupPath(const std::string& sessionPath) {
  return sessionPath + kBackupEnding;
}

bool WriteSessionFile(const std::string& path, const std::string& text, std::string* error) {
  std::filesystem::path target(path);
  std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
  std::string temporary =
      (std::filesystem::path(folder) / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back(0);
  int fd = ::mkstemp(name.data());
  if (fd < 0) {
    *error = std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
  if (!ok) *error = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    *error = std::strerror(errno);
  }
  if (ok && ::rename(name.data(), path.c_str()) != 0) {
    ok = false;
    *error = std::strerror(errno);
  }
  if (!ok) {
    ::unlink(name.data());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0) {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

bool FolderTakesFiles(const std::string& folder) {
  std::string probe = (std::filesystem::path(folder) / ".cadenzo-write-test.XXXXXX").string();
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back(0);
  int fd = ::mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(name.data());
  return true;
}

}  // namespace host
