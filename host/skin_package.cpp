// Skin packages. The package is read twice with libarchive: once through its entries' headers
// alone, which refuses a bad package before anything is written, and once to unpack it into a
// temporary folder beside the installed skins, counting the bytes really unpacked (a header may
// lie about its sizes). The temporary folder is renamed into place only when everything was
// unpacked; on any failure it goes, so the skins folder holds the whole skin or nothing new.
#include "host/skin_package.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "platform/host_api.h"
#include "platform/platform.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// libarchive's own words for its last error; it has none for some damaged archives.
std::string ArchiveReason(archive* reader) {
  const char* reason = archive_error_string(reader);
  return reason != nullptr ? reason : "no reason given";
}

constexpr const char* kSkinFile = "skin.cfg";
// The first-run skin is known by this name; no installed skin may take it.
constexpr const char* kReservedName = "default";
// The leading dot keeps these folders apart from every skin, since UsableName refuses any name
// that starts with a dot, so no package can unpack into a name such as ".install-AbC123".
constexpr const char* kTemporaryPrefix = ".install-";
// Both passes use this size: libarchive reads the file in blocks of it, and Unpack copies each
// entry's data through a buffer of it.
constexpr std::size_t kReadBlockBytes = 64 * 1024;
// mkdtemp makes its folder readable by its owner alone; the constructor widens it to this mode, so
// an installed skin reads like any other folder.
constexpr mode_t kFolderMode = 0755;

// Used as the unique_ptr deleter, so each early return in OpenPackage, CheckHeaders and Unpack
// frees the reader without a separate cleanup step.
struct ArchiveCloser {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

// Each call opens the zip afresh, so the header check and the unpacking read it independently. On
// failure `error` is set and the reader is freed on return.
ArchiveReader OpenPackage(const std::string& zipPath, std::string* error) {
  ArchiveReader reader(archive_read_new());
  if (!reader) {
    *error = "out of memory";
    return nullptr;
  }
  archive_read_support_format_zip(reader.get());
  if (archive_read_open_filename(reader.get(), zipPath.c_str(), kReadBlockBytes) != ARCHIVE_OK) {
    *error = std::string("not a readable zip file (") + ArchiveReason(reader.get()) + ")";
    return nullptr;
  }
  return reader;
}

// A name that works as a folder or file name on every drive and in a phone path.
bool UsableName(const std::string& name) {
  // The size limit counts bytes, not characters: 32 two-byte UTF-8 characters fill 64 bytes
  // exactly. The leading-dot rule also refuses ".", ".." and hidden names.
  if (name.empty() || name.size() > kSkinNameMaxBytes || name[0] == '.') return false;
  if (!fw::IsValidUtf8(name)) return false;
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    // Testing byte by byte works for UTF-8 because its multi-byte sequences use only bytes of 0x80
    // and above, so they never match a control byte or one of these ASCII characters.
    if (byte < 0x20 || byte == 0x7f || std::strchr("\\/:*?\"<>|", c) != nullptr) return false;
  }
  return true;
}

// One entry of the package, checked: the skin's folder and the file's name in it (empty for the
// folder itself).
struct EntryPlace {
  std::string folder;
  std::string file;
};

bool PlaceOfEntry(archive_entry* entry, EntryPlace* place, std::string* error) {
  const char* rawPath = archive_entry_pathname(entry);
  const std::string path = rawPath != nullptr ? rawPath : "";
  const std::string shown = "entry \"" + path + "\"";
  if (path.empty()) {
    *error = "an entry has no name";
    return false;
  }
  if (archive_entry_is_encrypted(entry) != 0) {
    *error = shown + " is encrypted";
    return false;
  }
  // A second character ':' is taken for a drive letter such as "C:", so "a:b" is refused here too.
  if (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':')) {
    *error = shown + " has an absolute path";
    return false;
  }
  if (path.find('\\') != std::string::npos) {
    *error = shown + " names its folders with backslashes";
    return false;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The `<=` yields an empty last part after a trailing slash: "Blue/skin.cfg" gives {"Blue",
  // "skin.cfg"}, "Blue/" gives {"Blue", ""}, and "a//b" gives an empty middle part that UsableName
  // later refuses.
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string::npos) slash = path.size();
    parts.push_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  const bool isFolder = archive_entry_filetype(entry) == AE_IFDIR;
  // Only a folder entry loses its trailing empty part. A file entry named "Blue/" keeps it and is
  // refused as an unusable name.
  if (isFolder && parts.size() > 1 && parts.back().empty()) parts.pop_back();  // "NAME/"
  for (const std::string& part : parts) {
    // UsableName would refuse ".." too, as it starts with a dot; this check exists so the message
    // names the reason.
    if (part == "..") {
      *error = shown + " leads out of its folder (\"..\")";
      return false;
    }
  }
  if (archive_entry_symlink(entry) != nullptr || archive_entry_hardlink(entry) != nullptr ||
      archive_entry_filetype(entry) == AE_IFLNK) {
    *error = shown + " is a link";
    return false;
  }
  if (!isFolder && archive_entry_filetype(entry) != AE_IFREG) {
    *error = shown + " is neither a file nor a folder";
    return false;
  }
  // A file must be exactly FOLDER/FILE and a folder exactly FOLDER. "Blue/img/a.png" (three parts)
  // and a top-level file "skin.cfg" (one part) both fail.
  if (parts.size() > 2 || (!isFolder && parts.size() != 2) || (isFolder && parts.size() != 1)) {
    *error =
        "a package holds one folder with the skin's files in it, but " + shown + " lies elsewhere";
    return false;
  }
  for (const std::string& part : parts) {
    if (!UsableName(part)) {
      *error = shown + " has a name that cannot be a skin's folder or file";
      return false;
    }
  }
  place->folder = parts[0];
  place->file = isFolder ? std::string() : parts[1];
  return true;
}

// What the headers say about a package: its skin's name, checked against every limit.
bool CheckHeaders(const std::string& zipPath, std::uint64_t packageBytes, std::string* name,
                  std::string* error) {
  // archive_read_next_header skips each entry's data, so this pass reads headers only and writes
  // nothing.
  ArchiveReader reader = OpenPackage(zipPath, error);
  if (!reader) return false;
  archive_entry* entry = nullptr;
  int files = 0;
  std::uint64_t declaredBytes = 0;
  std::set<std::string> seen;
  bool hasSkinFile = false;
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    EntryPlace place;
    if (!PlaceOfEntry(entry, &place, error)) return false;
    // The first entry names the skin. `name` must be empty on entry; it stays set when a later
    // check fails, so the refusal can still name the skin.
    if (name->empty()) *name = place.folder;
    if (place.folder != *name) {
      *error = "a package holds one skin folder, but it has \"" + *name + "\" and \"" +
               place.folder + "\"";
      return false;
    }
    // Folder entries count toward neither the file limit nor the sizes.
    if (place.file.empty()) continue;
    if (++files > kSkinPackageMaxFiles) {
      *error = "more than " + std::to_string(kSkinPackageMaxFiles) + " files";
      return false;
    }
    // Refusing duplicates here matters because the O_EXCL open in Unpack would fail on the second
    // copy only after the first had been written.
    if (!seen.insert(place.file).second) {
      *error = "\"" + place.file + "\" is in the package twice";
      return false;
    }
    hasSkinFile |= place.file == kSkinFile;
    // An entry with no size in its header adds nothing here; Unpack counts the bytes that really
    // come out.
    if (archive_entry_size_is_set(entry) != 0 && archive_entry_size(entry) > 0) {
      declaredBytes += static_cast<std::uint64_t>(archive_entry_size(entry));
    }
    if (declaredBytes > kSkinPackageMaxUnpackedBytes) {
      *error = "more than " + std::to_string(kSkinPackageMaxUnpackedBytes / (1024 * 1024)) +
               " MB unpacked";
      return false;
    }
    // The limit scales with the zip's size: a 50,000-byte package may declare at most 5,000,000
    // unpacked bytes.
    if (declaredBytes > kSkinPackageMaxCompressionRatio * packageBytes) {
      *error = "compressed more than " + std::to_string(kSkinPackageMaxCompressionRatio) +
               " times, which no skin is";
      return false;
    }
  }
  // The loop ends on any status other than ARCHIVE_OK. Only ARCHIVE_EOF counts as a whole package;
  // ARCHIVE_WARN or ARCHIVE_FATAL refuse it.
  if (status != ARCHIVE_EOF) {
    *error = std::string("the zip file is damaged (") + ArchiveReason(reader.get()) + ")";
    return false;
  }
  if (name->empty()) {
    *error = "the package is empty";
    return false;
  }
  if (!hasSkinFile) {
    *error = std::string("no ") + kSkinFile + " in \"" + *name + "\"";
    return false;
  }
  return true;
}

bool WriteAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as a failure, so the loop cannot spin forever.
    if (written <= 0) return false;
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

// Unpacks the checked package's files into `folder`, counting what really comes out.
bool Unpack(const std::string& zipPath, std::uint64_t packageBytes, const fs::path& folder,
            std::string* error) {
  ArchiveReader reader = OpenPackage(zipPath, error);
  if (!reader) return false;
  archive_entry* entry = nullptr;
  std::uint64_t unpacked = 0;
  int files = 0;
  std::vector<char> block(kReadBlockBytes);
  int status = ARCHIVE_OK;
  while ((status = archive_read_next_header(reader.get(), &entry)) == ARCHIVE_OK) {
    EntryPlace place;
    // The shape is checked again, but the folder name is not compared again: each file lands in
    // `folder` under its file name alone, with the skin's name settled by CheckHeaders.
    if (!PlaceOfEntry(entry, &place, error)) return false;  // the file changed since the check
    if (place.file.empty()) continue;
    if (++files > kSkinPackageMaxFiles) {
      *error = "more than " + std::to_string(kSkinPackageMaxFiles) + " files";
      return false;
    }
    const fs::path target = folder / place.file;
    // O_EXCL fails on a name already written instead of overwriting it; O_NOFOLLOW refuses to
    // write through a link at the target.
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
      *error = "cannot write " + target.string() + ": " + std::strerror(errno);
      return false;
    }
    bool ok = true;
    for (;;) {
      la_ssize_t got = archive_read_data(reader.get(), block.data(), block.size());
      // archive_read_data returns 0 at the end of the current entry.
      if (got == 0) break;
      if (got < 0) {
        *error = "\"" + place.file + "\" cannot be unpacked (" + ArchiveReason(reader.get()) + ")";
        ok = false;
        break;
      }
      // The counts run over all files together, and each is checked before its block is written,
      // so a package that lies about its sizes stops before the excess reaches the disk.
      unpacked += static_cast<std::uint64_t>(got);
      if (unpacked > kSkinPackageMaxUnpackedBytes) {
        *error = "more than " + std::to_string(kSkinPackageMaxUnpackedBytes / (1024 * 1024)) +
                 " MB unpacked";
        ok = false;
        break;
      }
      if (unpacked > kSkinPackageMaxCompressionRatio * packageBytes) {
        *error = "compressed more than " + std::to_string(kSkinPackageMaxCompressionRatio) +
                 " times, which no skin is";
        ok = false;
        break;
      }
      if (!WriteAll(fd, block.data(), static_cast<std::size_t>(got))) {
        *error = "cannot write " + target.string() + ": " + std::strerror(errno);
        ok = false;
        break;
      }
    }
    // Each file reaches the disk before the folder is renamed into place.
    if (ok && ::fsync(fd) != 0) {
      *error = "cannot write " + target.string() + ": " + std::strerror(errno);
      ok = false;
    }
    // A close error is reported only when nothing failed before, so the first error's message is
    // the one kept.
    if (::close(fd) != 0 && ok) {
      *error = "cannot write " + target.string() + ": " + std::strerror(errno);
      ok = false;
    }
    // A half-written file stays in the temporary folder, which the caller's TemporaryFolder
    // removes.
    if (!ok) return false;
  }
  if (status != ARCHIVE_EOF) {
    *error = std::string("the zip file is damaged (") + ArchiveReason(reader.get()) + ")";
    return false;
  }
  return true;
}

// A temporary folder that goes with everything in it unless it was moved into place.
class TemporaryFolder {
 public:
  explicit TemporaryFolder(const fs::path& parent) {
    std::string pattern = (parent / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // On failure path_ stays empty, Made() is false, and errno still holds mkdtemp's reason, which
    // InstallSkinPackage reports.
    if (::mkdtemp(name.data()) == nullptr) return;
    path_ = name.data();
    ::chmod(path_.c_str(), kFolderMode);  // made private; an installed skin is as any folder
  }
  // A folder that MoveTo moved has an empty path_, so a successful install is left alone.
  ~TemporaryFolder() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  // Copying is deleted because two copies would each remove the same folder.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const fs::path& Path() const { return path_; }
  bool Made() const { return !path_.empty(); }
  // Renames the folder to `target`: from now on it is no longer temporary.
  bool MoveTo(const fs::path& target) {
    // rename will not replace a non-empty folder, so an installed skin has to be moved aside
    // before this can succeed.
    if (::rename(path_.c_str(), target.c_str()) != 0) return false;
    path_.clear();
    return true;
  }

 private:
  fs::path path_;
};

// `installed` stays false; `name` is empty when the package never named a skin.
SkinInstallResult Refused(const std::string& zipPath, const std::string& name,
                          const std::string& reason) {
  SkinInstallResult result;
  result.name = name;
  result.message = "cannot install " + fs::path(zipPath).filename().string() + ": " + reason;
  return result;
}

}  // namespace

SkinInstallResult InstallSkinPackage(const std::string& zipPath, const std::string& skinsFolder,
                                     bool replace) {
  std::error_code ec;
  if (!fs::is_regular_file(zipPath, ec)) return Refused(zipPath, "", "no such file");
  const std::uint64_t packageBytes = fs::file_size(zipPath, ec);
  if (ec) return Refused(zipPath, "", ec.message());

  std::string name;
  std::string error;
  if (!CheckHeaders(zipPath, packageBytes, &name, &error)) return Refused(zipPath, name, error);
  if (name == kReservedName) {
    return Refused(zipPath, name, "the name \"default\" belongs to the first-run skin");
  }
  const fs::path skins(skinsFolder);
  const fs::path target = skins / name;
  // symlink_status makes a link at the target count as taken without following it; the next check
  // refuses it as no folder.
  const bool taken = fs::exists(fs::symlink_status(target, ec));
  if (taken && !replace) {
    return Refused(zipPath, name,
                   "a skin named \"" + name + "\" is installed (--force replaces it)");
  }
  if (taken && !fs::is_directory(fs::symlink_status(target, ec))) {
    return Refused(zipPath, name, target.string() + " is no folder");
  }

  // An error here is not reported separately: the mkdtemp that follows then fails and reports its
  // own reason.
  fs::create_directories(skins, ec);
  // Keeping the temporary folder inside `skins` keeps it on the same file system, where rename can
  // move it.
  TemporaryFolder unpacked(skins);
  if (!unpacked.Made()) {
    return Refused(zipPath, name,
                   "cannot make a folder in " + skins.string() + ": " + std::strerror(errno));
  }
  if (!Unpack(zipPath, packageBytes, unpacked.Path(), &error)) {
    return Refused(zipPath, name, error);
  }
  if (taken) {
    // The old skin steps aside into a temporary folder of its own and goes once the new one is
    // in place; should the new one not get there, the old one comes back.
    TemporaryFolder old(skins);
    // The old skin becomes old.Path()/NAME. When `old` goes out of scope at the end of this block,
    // its destructor removes the replaced skin.
    if (!old.Made() || ::rename(target.c_str(), (old.Path() / name).c_str()) != 0) {
      return Refused(zipPath, name, "cannot replace " + target.string());
    }
    if (!unpacked.MoveTo(target)) {
      ::rename((old.Path() / name).c_str(), target.c_str());
      return Refused(zipPath, name, "cannot replace " + target.string());
    }
  } else if (!unpacked.MoveTo(target)) {
    return Refused(zipPath, name,
                   "cannot move it into " + target.string() + ": " + std::strerror(errno));
  }
  SkinInstallResult result;
  result.installed = true;
  result.name = name;
  result.message = "installed skin " + name;
  return result;
}

int RunInstallSkin(const Options& options, std::ostream& out, std::ostream& errors) {
  // Drives are mapped fresh for this command and unmapped on every path before returning.
  fw::host::Reset();
  const std::string root = options.root.empty() ? DefaultDataRoot() : options.root;
  std::error_code ec;
  fs::create_directories(root, ec);
  MapDataRoot(options, root);
  const std::string skins = InstalledSkinsFolder();
  int status = 1;
  if (skins.empty()) {
    errors << "cadenzo: cannot install " << options.installSkin << ": drive 0 is not mapped\n";
  } else {
    SkinInstallResult result = InstallSkinPackage(options.installSkin, skins, options.force);
    (result.installed ? out : errors)
        << (result.installed ? "" : "cadenzo: ") << result.message << "\n";
    status = result.installed ? 0 : 1;
  }
  fw::host::UnmapDrives();
  return status;
}

std::string InstalledSkinsFolder() {
  const std::string drive0 = fw::host::DriveFolder(0);
  if (drive0.empty()) return {};
  // Drive 0's ZBin\Cadenzo\skins folder, the same folder RunInstallSkin installs into.
  return (fs::path(drive0) / "ZBin" / "Cadenzo" / "skins").string();
}

}  // namespace host
