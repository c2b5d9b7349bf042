#include "player/library/scanner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>

namespace player::library {

namespace {

namespace fs = std::filesystem;

// Files put between two commits: a batch is whole or absent after a crash or a full disk.
constexpr std::int64_t kFilesPerBatch = 500;
// How often the progress is told.
constexpr std::int64_t kFilesPerProgress = 100;
constexpr std::int64_t kNanosPerSecond = 1000000000;

std::int64_t NowSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

// Every playable file under `folder`, in the order the folders list them. Unreadable folders are
// passed over; links to folders are not followed (no loops).
template <typename Visit>
void ForEachMusicFile(const std::string& folder, const std::atomic<bool>& stop, Visit visit) {
  std::error_code error;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    if (stop.load(std::memory_order_relaxed)) return;
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    std::string name = it->path().filename().string();
    if (!fw::IsPlayableName(name)) continue;
    visit(it->path().string());
  }
}

// The year of a tag's text ("1999", "1999-05-01"), 0 when it has none.
int YearOf(const std::string& text) {
  int year = 0;
  constexpr int kYearDigits = 4;
  for (std::size_t i = 0; i < text.size() && i < kYearDigits; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    year = year * 10 + (text[i] - '0');
  }
  return year;
}

// A file's name without its ending, for a file without a title.
std::string NameOf(const std::string& hostPath) {
  return fs::path(hostPath).stem().string();
}

}  // namespace

Scanner::Scanner(LibraryStore* store, std::vector<MusicDrive> drives, fw::EightBitCharset charset)
    : store_(store), drives_(std::move(drives)), charset_(charset) {}

std::string Scanner::PhonePathOf(const std::string& hostPath) const {
  for (const MusicDrive& drive : drives_) {
    const std::string& folder = drive.hostFolder;
    if (folder.empty() || hostPath.size() <= folder.size() + 1 ||
        hostPath.compare(0, folder.size(), folder) != 0 || hostPath[folder.size()] != '/') {
      continue;
    }
    std::string phone = std::to_string(drive.drive) + ":";
    for (std::size_t i = folder.size(); i < hostPath.size(); ++i) {
      phone += hostPath[i] == '/' ? '\\' : hostPath[i];
    }
    return phone;
  }
  return {};
}

Scanner::FileOutcome Scanner::ScanFile(const std::string& hostPath, const std::string& phonePath,
                                       LibraryStore::ScanCounts* counts) {
  struct stat status {};
  if (::stat(hostPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
    return FileOutcome::Vanished;
  }
  std::int64_t size = status.st_size;
  std::int64_t modified =
      static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanosPerSecond + status.st_mtim.tv_nsec;
  if (store_->KnownUnchanged(phonePath, size, modified)) return FileOutcome::Unchanged;

  fw::TrackFacts facts;
  bool readable = fw::tags::ReadFactsFromHostFile(hostPath, charset_, &facts);
  if (!readable && ::access(hostPath.c_str(), R_OK) != 0) return FileOutcome::Vanished;
  FileRecord record;
  record.path = phonePath;
  record.title = facts.tags.title.empty() ? NameOf(hostPath) : facts.tags.title;
  record.artist = facts.tags.artist;
  record.albumArtist = facts.albumArtist;
  record.album = facts.tags.album;
  record.genre = facts.tags.genre;
  record.format = facts.format;
  record.disc = facts.disc;
  record.track = facts.tags.track;
  record.year = YearOf(facts.tags.year);
  record.lengthMillis = facts.lengthMillis;
  record.sizeBytes = size;
  record.modifiedNanos = modified;
  record.hasCover = facts.hasCover;
  if (!store_->PutFile(record, NowSeconds(), counts)) return FileOutcome::Failed;
  return readable && !facts.tagsUnreadable ? FileOutcome::Stored : FileOutcome::Unreadable;
}

ScanResult Scanner::ScanAll(const std::atomic<bool>& stop,
                            const std::function<void(const ScanProgress&)>& progress) {
  ScanResult result;
  ScanProgress told;
  for (const MusicDrive& drive : drives_) {
    ForEachMusicFile(drive.hostFolder, stop, [&](const std::string&) { ++told.total; });
  }
  if (progress) progress(told);
  if (!store_->BeginScan()) {
    result.error = store_->LastError();
    return result;
  }
  bool failed = false;
  std::int64_t sinceCommit = 0;
  for (const MusicDrive& drive : drives_) {
    if (failed) break;
    ForEachMusicFile(drive.hostFolder, stop, [&](const std::string& hostPath) {
      if (failed) return;
      std::string phonePath = PhonePathOf(hostPath);
      switch (ScanFile(hostPath, phonePath, &result.counts)) {
        case FileOutcome::Failed:
          failed = true;
          return;
        case FileOutcome::Unreadable:
          result.unreadable.push_back(phonePath);
          break;
        default:
          break;
      }
      ++told.scanned;
      if (++sinceCommit >= kFilesPerBatch) {
        sinceCommit = 0;
        if (!store_->CommitBatch()) failed = true;
      }
      if (progress && told.scanned % kFilesPerProgress == 0) {
        progress(ScanProgress{told.scanned, std::max(told.total, told.scanned)});
      }
    });
  }
  if (failed) {
    result.error = store_->LastError();
    store_->CommitBatch();
    return result;
  }
  if (stop.load()) {
    store_->CommitBatch();
    result.error = "stopped";
    return result;
  }
  std::string scannedDrives;
  for (const MusicDrive& drive : drives_) scannedDrives += std::to_string(drive.drive);
  if (!store_->EndScan(&result.counts, scannedDrives)) {
    result.error = store_->LastError();
    return result;
  }
  result.tracks = store_->Counts().tracks;
  result.finished = true;
  if (progress) progress(ScanProgress{told.scanned, told.scanned});
  return result;
}

}  // namespace player::library
