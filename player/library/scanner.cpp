#include "player/library/scanner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <future>
#include <thread>

namespace player::library {

namespace {

namespace fs = std::filesystem;

// Files put between two commits: a batch is whole or absent after a crash or a full disk.
constexpr std::int64_t kFilesPerBatch = 500;
// Changed files read in one go while the ones before them are written.
constexpr std::size_t kFilesPerReading = 128;
// Tag readers at most, however many cores there are (the disk is the next limit).
constexpr int kMostReaders = 4;

int ReaderCount() {
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, 1, kMostReaders);
}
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

// How far the scan is: files done, batches committed, progress told.
class Scanner::ScanState {
 public:
  ScanState(LibraryStore* store, const std::function<void(const ScanProgress&)>& progress,
            std::int64_t total)
      : store_(store), progress_(progress), told_{0, total} {
    if (progress_) progress_(told_);
  }
  // One more file is done with; commits a batch now and then. False when the commit failed.
  bool FileDone() {
    ++told_.scanned;
    if (++sinceCommit_ >= kFilesPerBatch) {
      sinceCommit_ = 0;
      if (!store_->CommitBatch()) failed_ = true;
    }
    if (progress_ && told_.scanned % kFilesPerProgress == 0) {
      progress_(ScanProgress{told_.scanned, std::max(told_.total, told_.scanned)});
    }
    return !failed_;
  }
  bool Failed() const { return failed_; }
  void Finished() {
    if (progress_) progress_(ScanProgress{told_.scanned, told_.scanned});
  }

 private:
  LibraryStore* store_;
  const std::function<void(const ScanProgress&)>& progress_;
  ScanProgress told_;
  std::int64_t sinceCommit_ = 0;
  bool failed_ = false;
};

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

// A file the scan found new or changed since the last scan: what the scanning thread learnt of it,
// then what a reader thread read from it.
struct Scanner::ChangedFile {
  std::string hostPath, phonePath;
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNanos = 0;
  fw::TrackFacts facts;
  bool readable = false;  // its tags (or at least its format) could be read
  bool vanished = false;  // gone (or unreadable) by the time it was read
};

void Scanner::ReadChangedFile(ChangedFile* file) const {
  file->readable = fw::tags::ReadFactsFromHostFile(file->hostPath, charset_, &file->facts);
  file->vanished = !file->readable && ::access(file->hostPath.c_str(), R_OK) != 0;
}

std::vector<Scanner::ChangedFile> Scanner::NextChangedFiles(const std::vector<std::string>& files,
                                                            std::size_t* next, ScanState* state,
                                                            const std::atomic<bool>& stop) {
  std::vector<ChangedFile> changed;
  while (*next < files.size() && changed.size() < kFilesPerReading && !stop.load()) {
    const std::string& hostPath = files[(*next)++];
    struct stat status {};
    if (::stat(hostPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) {
      state->FileDone();  // gone since the folders were listed
      continue;
    }
    ChangedFile file;
    file.hostPath = hostPath;
    file.phonePath = PhonePathOf(hostPath);
    file.sizeBytes = status.st_size;
    file.modifiedNanos =
        static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNanosPerSecond + status.st_mtim.tv_nsec;
    if (store_->KnownUnchanged(file.phonePath, file.sizeBytes, file.modifiedNanos)) {
      if (!state->FileDone()) return changed;
      continue;
    }
    changed.push_back(std::move(file));
  }
  return changed;
}

bool Scanner::WriteChangedFiles(const std::vector<ChangedFile>& files, ScanState* state,
                                ScanResult* result) {
  for (const ChangedFile& file : files) {
    if (file.vanished) {
      if (!state->FileDone()) return false;
      continue;
    }
    const fw::TrackFacts& facts = file.facts;
    FileRecord record;
    record.path = file.phonePath;
    record.title = facts.tags.title.empty() ? NameOf(file.hostPath) : facts.tags.title;
    record.artist = facts.tags.artist;
    record.albumArtist = facts.albumArtist;
    record.album = facts.tags.album;
    record.genre = facts.tags.genre;
    record.format = facts.format;
    record.disc = facts.disc;
    record.track = facts.tags.track;
    record.year = YearOf(facts.tags.year);
    record.lengthMillis = facts.lengthMillis;
    record.sizeBytes = file.sizeBytes;
    record.modifiedNanos = file.modifiedNanos;
    record.hasCover = facts.hasCover;
    if (!store_->PutFile(record, NowSeconds(), &result->counts)) return false;
    if (!file.readable || facts.tagsUnreadable) result->unreadable.push_back(file.phonePath);
    if (!state->FileDone()) return false;
  }
  return true;
}

// Reads the files' tags on ReaderCount() threads at once (TagLib reads separate files
// independently); the scanning thread meanwhile writes what was read before.
std::future<void> Scanner::ReadInBackground(std::vector<ChangedFile>* files,
                                            const std::atomic<bool>& stop) const {
  return std::async(std::launch::async, [this, files, &stop] {
    std::atomic<std::size_t> next{0};
    auto readSome = [this, files, &stop, &next] {
      for (std::size_t at = next++; at < files->size() && !stop.load(); at = next++) {
        ReadChangedFile(&(*files)[at]);
      }
    };
    std::vector<std::thread> helpers;
    for (int reader = 1; reader < ReaderCount(); ++reader) helpers.emplace_back(readSome);
    readSome();
    for (std::thread& helper : helpers) helper.join();
  });
}

ScanResult Scanner::ScanAll(const std::atomic<bool>& stop,
                            const std::function<void(const ScanProgress&)>& progress) {
  ScanResult result;
  std::vector<std::string> files;
  for (const MusicDrive& drive : drives_) {
    ForEachMusicFile(drive.hostFolder, stop,
                     [&files](const std::string& hostPath) { files.push_back(hostPath); });
  }
  ScanState state(store_, progress, static_cast<std::int64_t>(files.size()));
  if (!store_->BeginScan()) {
    result.error = store_->LastError();
    return result;
  }
  // Two sets of changed files at a time: one being read while the one read before it is written.
  std::size_t next = 0;
  bool failed = false;
  std::vector<ChangedFile> reading = NextChangedFiles(files, &next, &state, stop);
  std::future<void> read;  // after `reading`: its end waits for the readers before `reading` goes
  if (!reading.empty()) read = ReadInBackground(&reading, stop);
  while (read.valid() && !stop.load()) {
    read.wait();
    std::vector<ChangedFile> written = std::move(reading);
    reading = NextChangedFiles(files, &next, &state, stop);
    read = reading.empty() ? std::future<void>() : ReadInBackground(&reading, stop);
    if (state.Failed() || !WriteChangedFiles(written, &state, &result)) {
      failed = true;
      break;
    }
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
  state.Finished();
  return result;
}

}  // namespace player::library
