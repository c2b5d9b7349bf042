// Drives and files. A phone path is a drive digit, a colon and backslash-separated names; each
// drive maps to one host folder and an unmapped drive does not exist. A path is resolved by
// names, never by the host's own path rules: empty and "." names are skipped, and a ".." name,
// a name with a slash or anything else that could leave the drive's folder makes the whole path
// refused. An 8-bit path that is valid UTF-8 is taken as UTF-8, anything else as Windows-1251.
// Like the phone's file system, a name that does not exist as written is looked up again without
// regard to ASCII letter case.
//
// Open files and folder enumerations live in tables owned here; the reset hook closes them all.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/internal.h"

namespace fw {

namespace {

constexpr int DRIVE_COUNT = 10;

struct Enumeration {
  std::vector<std::pair<std::string, bool>> entries;  // name, is a folder
  std::size_t next = 0;
};

struct FileState {
  std::string drives[DRIVE_COUNT];
  std::map<int, int> files;  // handle -> host descriptor
  int nextFile = 1;
  std::map<int, Enumeration> finds;
  int nextFind = 1;
};
FileState files;

void CloseAll() {
  for (auto& [handle, fd] : files.files) ::close(fd);
  files.files.clear();
  files.finds.clear();
}

const bool kRegistered = [] {
  internal::AddResetHook([] {
    CloseAll();
    for (auto& d : files.drives) d.clear();
    files.nextFile = 1;
    files.nextFind = 1;
  });
  return true;
}();

bool Exists(const std::string& hostPath) {
  struct stat st;
  return ::lstat(hostPath.c_str(), &st) == 0;
}

// The host path of `name` in `folder` (the root folder "/" included).
std::string JoinName(const std::string& folder, const std::string& name) {
  return (folder == "/" ? std::string() : folder) + "/" + name;
}

// The entry of `folder` named `name`, exactly, else without regard to ASCII case, else `name`.
std::string FindName(const std::string& folder, const std::string& name) {
  if (Exists(JoinName(folder, name))) return name;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return name;
  std::string found = name;
  while (dirent* e = ::readdir(dir)) {
    if (internal::SameIgnoringAsciiCase(e->d_name, name)) {
      found = e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

// Splits a phone path into its drive and its names (UTF-8). False when the path is refused.
bool SplitPath(const char* phonePath, int* drive, std::vector<std::string>* names) {
  if (phonePath == nullptr) return false;
  std::string path = internal::EightBitToUtf8(phonePath);
  if (path.size() < 2 || path[0] < '0' || path[0] > '9' || path[1] != ':') return false;
  *drive = path[0] - '0';
  if (files.drives[*drive].empty()) return false;
  std::size_t pos = 2;
  while (pos <= path.size()) {
    std::size_t end = path.find('\\', pos);
    if (end == std::string::npos) end = path.size();
    std::string name = path.substr(pos, end - pos);
    pos = end + 1;
    if (name.empty() || name == ".") continue;
    // ".." and host separators would step outside the drive's own naming.
    if (name == ".." || name.find('/') != std::string::npos) return false;
    names->push_back(std::move(name));
  }
  return true;
}

int NewFile(int fd) {
  int handle = files.nextFile++;
  files.files[handle] = fd;
  return handle;
}

int Descriptor(int handle) {
  auto it = files.files.find(handle);
  return it == files.files.end() ? -1 : it->second;
}

bool SameLetter(char a, char b) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
  return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b));
}

// '*' any run of characters, '?' one byte; letters compared without ASCII case. One pass with a
// single point to come back to (the last '*'), so that a mask of many stars costs the product of
// the two lengths at most, never a search through every way of splitting the name.
bool MatchMask(const char* mask, const char* name) {
  const char* afterStar = nullptr;  // the mask just after the last '*' seen
  const char* starName = nullptr;   // where in the name that '*' took its run from
  while (*name != 0) {
    if (*mask == '*') {
      while (*mask == '*') ++mask;
      afterStar = mask;
      starName = name;
    } else if (*mask != 0 && (*mask == '?' || SameLetter(*mask, *name))) {
      ++mask;
      ++name;
    } else if (afterStar != nullptr) {
      mask = afterStar;  // the '*' takes one more character
      name = ++starName;
    } else {
      return false;
    }
  }
  while (*mask == '*') ++mask;
  return *mask == 0;
}

bool FillEntry(DirEntry* entry) {
  auto it = files.finds.find(entry->handle);
  if (it == files.finds.end()) return false;
  Enumeration& e = it->second;
  if (e.next >= e.entries.size()) return false;
  const auto& [name, folder] = e.entries[e.next++];
  std::memset(entry->name, 0, sizeof entry->name);
  std::memcpy(entry->name, name.data(), name.size());
  entry->isFolder = folder ? 1 : 0;
  return true;
}

constexpr mode_t kNewFileMode = 0644;

bool WriteAll(int fd, const void* bytes, std::size_t length) {
  std::size_t done = 0;
  while (done < length) {
    ssize_t n = ::write(fd, static_cast<const char*>(bytes) + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Flushes a folder's entries, so that a rename in it survives a power cut. A file system that
// cannot flush folders does without.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

namespace host {

bool WriteFileWhole(const std::string& hostPath, const void* bytes, std::size_t length,
                    std::string* error) {
  auto fail = [error](const std::string& step) {
    if (error != nullptr) *error = step + ": " + std::strerror(errno);
    return false;
  };
  if (hostPath.empty() || (bytes == nullptr && length > 0)) {
    errno = EINVAL;
    return fail("no file");
  }
  // A link is followed: the file it names is replaced, the link stays.
  std::string target = hostPath;
  struct stat old;
  if (::lstat(hostPath.c_str(), &old) == 0 && S_ISLNK(old.st_mode)) {
    char resolved[PATH_MAX];
    if (::realpath(hostPath.c_str(), resolved) != nullptr) target = resolved;
  }
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) {
    errno = EISDIR;
    return fail("not a file");
  }
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temporary = folder + "." + name + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a file beside it");
  auto discard = [&](const char* step) {
    const int saved = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    errno = saved;
    return fail(step);
  };
  if (::fchmod(fd, exists ? (old.st_mode & 07777) : kNewFileMode) != 0) return discard("chmod");
  if (!WriteAll(fd, bytes, length)) return discard("write");
  if (::fsync(fd) != 0) return discard("flush");
  if (::close(fd) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return fail("close");
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int saved = errno;
    ::unlink(temporary.c_str());
    errno = saved;
    return fail("rename");
  }
  SyncFolder(folder);
  return true;
}

}  // namespace host

namespace internal {

std::string ResolvePath(const char* phonePath) {
  int drive = 0;
  std::vector<std::string> names;
  if (!SplitPath(phonePath, &drive, &names)) return {};
  std::string path = files.drives[drive];
  for (const std::string& name : names) path = JoinName(path, FindName(path, name));
  return path;
}

}  // namespace internal

namespace host {

void MapDrive(int drive, const std::string& hostFolder) {
  if (drive < 0 || drive >= DRIVE_COUNT) return;
  std::string folder = hostFolder;
  if (!folder.empty()) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
    if (!ec) folder = absolute.lexically_normal().string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  }
  files.drives[drive] = folder;
}

void UnmapDrives() {
  for (auto& d : files.drives) d.clear();
}

std::string DriveFolder(int drive) {
  if (drive < 0 || drive >= DRIVE_COUNT) return {};
  return files.drives[drive];
}

std::string HostPath(const char* phonePath) {
  return internal::ResolvePath(phonePath);
}

std::string PhonePath(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::path absolute = std::filesystem::absolute(hostPath, ec);
  if (ec) return {};
  std::string path = absolute.lexically_normal().string();
  // The longest mapped folder that holds the path wins (a drive may lie inside another).
  int best = -1;
  for (int d = 0; d < DRIVE_COUNT; ++d) {
    const std::string& folder = files.drives[d];
    if (folder.empty()) continue;
    bool inside = path == folder ||
                  (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                   (folder == "/" || path[folder.size()] == '/'));
    if (inside && (best < 0 || folder.size() > files.drives[best].size())) best = d;
  }
  if (best < 0) return {};
  // Below the root folder the names start at its own slash.
  const std::size_t folderLength = files.drives[best] == "/" ? 0 : files.drives[best].size();
  std::string rest = path.substr(std::min(path.size(), folderLength));
  std::string phone = std::string(1, static_cast<char>('0' + best)) + ":";
  for (char c : rest) phone.push_back(c == '/' ? '\\' : c);
  if (phone.size() == 2) phone += "\\";
  return phone;
}

}  // namespace host

std::string HostFolderOf(const char* phonePath) {
  std::string host = internal::ResolvePath(phonePath);
  if (host.empty()) return {};
  return std::filesystem::path(host).parent_path().string();
}

std::string PhonePathOfHost(const std::string& hostPath) {
  // Only absolute paths: a relative one would depend on the host's current folder.
  if (hostPath.empty() || hostPath[0] != '/') return {};
  return host::PhonePath(hostPath);
}

int FileOpen(const char* path, std::uint32_t flags, std::uint32_t /*permission*/) {
  std::string host = internal::ResolvePath(path);
  if (host.empty()) return -1;
  int mode = O_CLOEXEC;
  switch (flags & 3) {
    case A_WriteOnly:
      mode |= O_WRONLY;
      break;
    case A_ReadWrite:
      mode |= O_RDWR;
      break;
    default:
      mode |= O_RDONLY;
      break;
  }
  if (flags & A_Append) mode |= O_APPEND;
  if (flags & A_Create) mode |= O_CREAT;
  if (flags & A_Truncate) mode |= O_TRUNC;
  if (flags & A_Exclusive) mode |= O_EXCL;
  int fd = ::open(host.c_str(), mode, 0644);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return NewFile(fd);
}

int FileRead(int handle, void* buffer, int length) {
  int fd = Descriptor(handle);
  if (fd < 0 || length < 0 || (buffer == nullptr && length > 0)) return -1;
  int total = 0;
  while (total < length) {
    ssize_t n = ::read(fd, static_cast<char*>(buffer) + total, length - total);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return total > 0 ? total : -1;
    if (n == 0) break;
    total += static_cast<int>(n);
  }
  return total;
}

int FileWrite(int handle, const void* buffer, int length) {
  int fd = Descriptor(handle);
  if (fd < 0 || length < 0 || (buffer == nullptr && length > 0)) return -1;
  int total = 0;
  while (total < length) {
    ssize_t n = ::write(fd, static_cast<const char*>(buffer) + total, length - total);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return total > 0 ? total : -1;
    total += static_cast<int>(n);
  }
  return total;
}

int FileSeek(int handle, int offset, int origin) {
  int fd = Descriptor(handle);
  if (fd < 0) return -1;
  int whence = origin == S_CUR ? SEEK_CUR : origin == S_END ? SEEK_END : SEEK_SET;
  off_t pos = ::lseek(fd, offset, whence);
  if (pos < 0 || pos > 0x7FFFFFFF) return -1;
  return static_cast<int>(pos);
}

int FileClose(int handle) {
  auto it = files.files.find(handle);
  if (it == files.files.end()) return -1;
  ::close(it->second);
  files.files.erase(it);
  return 0;
}

int FileStat(const char* path) {
  std::string host = internal::ResolvePath(path);
  struct stat st;
  if (host.empty() || ::stat(host.c_str(), &st) != 0) return -1;
  return static_cast<int>(std::min<off_t>(st.st_size, 0x7FFFFFFF));
}

int IsDirectory(const char* path) {
  std::string host = internal::ResolvePath(path);
  struct stat st;
  return !host.empty() && ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? 1 : 0;
}

int MakeFolder(const char* path) {
  std::string host = internal::ResolvePath(path);
  if (host.empty()) return 0;
  std::error_code ec;
  std::filesystem::create_directories(host, ec);
  return IsDirectory(path);
}

int FileDelete(const char* path) {
  std::string host = internal::ResolvePath(path);
  struct stat st;
  if (host.empty() || ::lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return 0;
  return ::unlink(host.c_str()) == 0 ? 1 : 0;
}

bool FileWriteWhole(const char* path, const void* bytes, int length) {
  if (length < 0) return false;
  const std::string host = internal::ResolvePath(path);
  if (host.empty()) return false;
  return host::WriteFileWhole(host, bytes, static_cast<std::size_t>(length), nullptr);
}

int FindFirst(DirEntry* entry, const char* mask) {
  if (entry == nullptr || mask == nullptr) return 0;
  entry->handle = -1;
  std::string text = mask;
  // Shorter than a drive and its colon ("*", an empty folder setting followed by "*"): no folder.
  if (text.size() < 2) return 0;
  std::size_t slash = text.rfind('\\');
  std::string folderPath = slash == std::string::npos ? text.substr(0, 2) : text.substr(0, slash);
  std::string pattern = slash == std::string::npos ? text.substr(2) : text.substr(slash + 1);
  if (pattern.empty()) pattern = "*";
  pattern = internal::EightBitToUtf8(pattern);
  std::string folder = internal::ResolvePath(folderPath.c_str());
  if (folder.empty()) return 0;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return 0;
  Enumeration e;
  while (dirent* d = ::readdir(dir)) {
    std::string name = d->d_name;
    if (name == "." || name == ".." || name.size() >= sizeof entry->name) continue;
    if (!MatchMask(pattern.c_str(), name.c_str())) continue;
    struct stat st;
    bool isFolder = ::stat((folder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    e.entries.emplace_back(name, isFolder);
  }
  ::closedir(dir);
  std::sort(e.entries.begin(), e.entries.end());
  int handle = files.nextFind++;
  files.finds[handle] = std::move(e);
  entry->handle = handle;
  return FillEntry(entry) ? 1 : 0;
}

std::vector<FolderEntry> ListFolder(const char* folder, FolderEntryFilter keep, void* context,
                                    std::size_t limit, std::size_t* accepted) {
  if (accepted != nullptr) *accepted = 0;
  std::vector<FolderEntry> kept;
  if (folder == nullptr || limit == 0) return kept;
  std::string hostFolder = internal::ResolvePath(folder);
  if (hostFolder.empty()) return kept;
  DIR* dir = ::opendir(hostFolder.c_str());
  if (dir == nullptr) return kept;
  while (dirent* d = ::readdir(dir)) {
    const char* name = d->d_name;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
    if (std::strlen(name) >= sizeof(DirEntry::name)) continue;
    bool isFolder = d->d_type == DT_DIR;
    if (d->d_type == DT_UNKNOWN || d->d_type == DT_LNK) {
      // A link counts as what it points to, as for FindFirst.
      struct stat st;
      isFolder = ::stat((hostFolder + "/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    if (keep != nullptr && !keep(name, isFolder, context)) continue;
    kept.push_back(FolderEntry{name, isFolder});
  }
  ::closedir(dir);
  if (accepted != nullptr) *accepted = kept.size();
  auto byName = [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; };
  if (kept.size() > limit) {
    std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(limit), kept.end(),
                      byName);
    kept.resize(limit);
  } else {
    std::sort(kept.begin(), kept.end(), byName);
  }
  return kept;
}

int FindNext(DirEntry* entry) {
  return entry != nullptr && FillEntry(entry) ? 1 : 0;
}

void FindClose(DirEntry* entry) {
  if (entry == nullptr) return;
  files.finds.erase(entry->handle);
  entry->handle = -1;
}

}  // namespace fw
