#include "player/library/library.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <optional>
#include <set>

#include "platform/tracks/loudness.h"
#include "player/library/library_screen.h"
#include "player/program.h"

namespace player::library {

namespace {

namespace fs = std::filesystem;

// After a change in a watched folder the scanner waits for this long a quiet spell (a copy of an
// album is many changes) before it looks again.
constexpr int kQuietMillis = 1000;
constexpr int kRetrySeconds = 1;
// How much the scanning threads give way to the rest of the player (0 = not at all, 19 = most).
constexpr int kScanNiceness = 10;
constexpr std::uint32_t kWatchedChanges = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO |
                                          IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF;

std::int64_t NowSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

void SayOnce(const std::string& line) {
  std::fprintf(stderr, "cadenzo: %s\n", line.c_str());
}

// The host path of a library track ("1:\\Abba\\Song.flac") on the drives scanned; empty when it is
// on none of them.
std::string HostPathOf(const std::vector<MusicDrive>& drives, const std::string& phonePath) {
  if (phonePath.size() < 3 || phonePath[1] != ':' || phonePath[2] != '\\') return {};
  for (const MusicDrive& drive : drives) {
    if (phonePath[0] != static_cast<char>('0' + drive.drive)) continue;
    std::string path = drive.hostFolder + "/" + phonePath.substr(3);
    std::replace(path.begin() + static_cast<std::ptrdiff_t>(drive.hostFolder.size()), path.end(),
                 '\\', '/');
    return path;
  }
  return {};
}

// A host folder without a trailing separator, in normal form.
std::string PlainFolder(const std::string& folder) {
  std::string plain = fs::path(folder).lexically_normal().string();
  while (plain.size() > 1 && plain.back() == '/') plain.pop_back();
  return plain;
}

// inotify watches on every folder of the music drives. Running out of watches is said once; the
// next start scans again anyway.
class FolderWatch {
 public:
  FolderWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~FolderWatch() {
    if (fd_ >= 0) ::close(fd_);
  }
  FolderWatch(const FolderWatch&) = delete;
  FolderWatch& operator=(const FolderWatch&) = delete;
  int Fd() const { return fd_; }

  // Watches `folder` and every folder below it. False when the system's watches ran out.
  bool WatchTree(const std::string& folder) {
    if (fd_ < 0) return false;
    if (!Watch(folder)) return false;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied,
                                        error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
      std::error_code kind;
      if (it->is_directory(kind) && !it->is_symlink(kind) && !Watch(it->path().string())) {
        return false;
      }
    }
    return true;
  }
  // Reads what arrived; true when anything did.
  bool Drain() {
    alignas(inotify_event) char buffer[4096];
    bool any = false;
    for (;;) {
      ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n <= 0) return any;
      any = true;
    }
  }

 private:
  bool Watch(const std::string& folder) {
    if (inotify_add_watch(fd_, folder.c_str(), kWatchedChanges) >= 0) return true;
    return errno != ENOSPC;  // a folder that went away meanwhile is no failure
  }
  int fd_;
};

}  // namespace

// What the loop and the scanning thread share. The loop reads the progress; the thread reads
// the stop request. Everything else goes to the loop by posted calls.
struct LibraryPart::Shared {
  std::string file;
  std::vector<MusicDrive> drives;
  fw::EightBitCharset charset = fw::EightBitCharset::Latin1;
  std::atomic<bool> stop{false};
  std::atomic<bool> scanning{false};
  std::atomic<std::int64_t> scanned{0};
  std::atomic<std::int64_t> total{0};
  std::atomic<std::int64_t> tracks{0};
  int wakeFd = -1;    // an eventfd: stop
  bool alive = true;  // loop thread only: false once the part stopped
};

std::vector<MusicDrive> MappedMusicDrives() {
  std::vector<MusicDrive> drives;
  for (int drive = FIRST_MUSIC_DRIVE; drive <= LAST_MUSIC_DRIVE; ++drive) {
    // The host folder of a name inside the drive's root is the drive's folder.
    std::string inside = std::to_string(drive) + ":\\a";
    std::string folder = fw::HostFolderOf(inside.c_str());
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) continue;
    drives.push_back(MusicDrive{drive, PlainFolder(folder)});
  }
  return drives;
}

LibraryPart::~LibraryPart() {
  StopScanning();
  if (store_ != nullptr) WriteKeptCounts();
  CloseStore();
}

void LibraryPart::Start(std::vector<MusicDrive> drives, fw::EightBitCharset charset) {
  if (store_ != nullptr || databaseFile_.empty()) return;
  std::string notice;
  store_ = LibraryStore::Open(databaseFile_, &notice);
  if (store_ != nullptr && store_->HowOpened() == LibraryStore::Opened::InMemory) {
    // A library in memory for this run: a private file in the temporary folder, which the
    // scanner's connection can share and which goes when the player ends.
    std::string pattern = (fs::temp_directory_path() / "cadenzo-library-XXXXXX").string();
    int fd = ::mkstemp(pattern.data());
    if (fd >= 0) {
      ::close(fd);
      std::string ignored;
      temporaryFile_ = pattern;
      store_ = LibraryStore::Open(temporaryFile_, &ignored);
    }
  }
  if (!notice.empty()) SayOnce(notice);
  if (store_ == nullptr) return;
  store_->SetBusyTimeout(0);  // the loop never waits: see CountListening

  shared_ = std::make_shared<Shared>();
  shared_->file = store_->File().empty() ? databaseFile_ : store_->File();
  shared_->drives = std::move(drives);
  shared_->charset = charset;
  shared_->tracks = store_->Counts().tracks;
  shared_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Until its first pass ends, even over no drive at all (it writes the database's marks).
  shared_->scanning = true;
  scanThread_ = std::thread(ScanThread, shared_);
}

void LibraryPart::StopScanning() {
  if (shared_ != nullptr) {
    shared_->stop = true;
    shared_->alive = false;
    if (shared_->wakeFd >= 0) {
      std::uint64_t one = 1;
      [[maybe_unused]] ssize_t written = ::write(shared_->wakeFd, &one, sizeof one);
    }
  }
  if (scanThread_.joinable()) scanThread_.join();
  if (shared_ != nullptr && shared_->wakeFd >= 0) ::close(shared_->wakeFd);
  shared_.reset();
}

void LibraryPart::Stop() {
  StopScanning();
  if (store_ != nullptr) WritePending();
  screen_.Reset();
  fw::StopTimer(&retryTimer_);
  pending_.clear();
  playingPath_.clear();
  CloseStore();
}

void LibraryPart::CloseStore() {
  store_.reset();
  if (!temporaryFile_.empty()) {
    std::error_code ignored;
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(temporaryFile_ + suffix, ignored);
    temporaryFile_.clear();
  }
}

LibraryStatus LibraryPart::Status() const {
  LibraryStatus status;
  if (shared_ == nullptr) return status;
  status.tracks = shared_->tracks;
  status.scanning = shared_->scanning;
  status.scanned = shared_->scanned;
  status.total = shared_->total;
  return status;
}

void LibraryPart::CountListening(const std::string& path, LibraryStore::Listening listening) {
  if (store_ == nullptr || path.empty()) return;
  pending_.push_back(PendingListening{path, listening, NowSeconds()});
  WritePending();
}

void LibraryPart::TrackStarted(const std::string& path) {
  TrackLeft();
  playingPath_ = path;
  playingHeard_ = false;
}

void LibraryPart::TrackPlayedFor(int elapsedSeconds, int lengthSeconds) {
  if (playingPath_.empty()) return;
  if (elapsedSeconds > 0) playingHeard_ = true;
  bool halfHeard = lengthSeconds > 0 && 2 * elapsedSeconds >= lengthSeconds;
  if (!halfHeard && elapsedSeconds < PLAYED_SECONDS) return;
  CountListening(playingPath_, LibraryStore::Listening::Played);
  playingPath_.clear();
}

void LibraryPart::TrackLeft() {
  if (!playingPath_.empty() && playingHeard_) {
    CountListening(playingPath_, LibraryStore::Listening::Skipped);
  }
  playingPath_.clear();
}

bool LibraryPart::WriteKeptCounts() {
  std::size_t written = 0;
  for (; written < pending_.size(); ++written) {
    const PendingListening& item = pending_[written];
    if (!store_->CountListening(item.path, item.listening, item.when)) {
      // Unknown tracks are dropped; a busy database keeps the rest for later.
      if (store_->TrackAt(item.path).id != 0) break;
    }
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<long>(written));
  return !pending_.empty();
}

void LibraryPart::WritePending() {
  if (WriteKeptCounts())
    fw::StartTimer(&retryTimer_, kRetrySeconds * fw::TICKS_PER_SECOND, RetryPendingLater);
}

void LibraryPart::RetryPendingLater() {
  LibraryPart& library = Program().library;
  if (library.Running()) library.WritePending();
}

void LibraryPart::ScanThread(std::shared_ptr<Shared> shared) {
  // The scan and its tag readers (threads made by this one take its niceness) give way to the
  // event loop: on a machine of two cores a key press or a redraw is not kept waiting by them.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kScanNiceness);
  std::string notice;
  std::unique_ptr<LibraryStore> store = LibraryStore::Open(shared->file, &notice);
  if (store == nullptr) {
    shared->scanning = false;
    return;
  }
  Scanner scanner(store.get(), shared->drives, shared->charset);
  FolderWatch watch;
  bool watchesSaid = false;
  for (;;) {
    // Follow the folders before they are scanned: a file that comes while the scan or the
    // loudness measuring after it runs is then seen as a change, not missed until the next start.
    bool watching = true;
    for (const MusicDrive& drive : shared->drives)
      watching = watching && watch.WatchTree(drive.hostFolder);
    if (!watching && !watchesSaid) {
      watchesSaid = true;
      SayOnce(
          "the system has no more folder watches; the library follows changes again at the "
          "next start (raise fs.inotify.max_user_watches to follow them now)");
    }
    shared->scanning = true;
    ScanResult result = scanner.ScanAll(shared->stop, [&shared](const ScanProgress& progress) {
      shared->scanned = progress.scanned;
      shared->total = progress.total;
    });
    if (shared->stop) return;
    if (result.finished) shared->tracks = result.tracks;
    shared->scanning = false;
    if (!result.finished) SayOnce("the library could not be updated: " + result.error);
    fw::PostFromWorker([shared] {
      if (shared->alive) Program().library.Screen().Refresh();
    });
    if (result.finished) MeasureUntagged(*store, *shared);
    if (shared->stop) return;
    // Wait for a change, then for a quiet spell, or for the stop.
    bool changed = false;
    for (;;) {
      pollfd waits[2] = {{shared->wakeFd, POLLIN, 0}, {watch.Fd(), POLLIN, 0}};
      int ready = ::poll(waits, watch.Fd() >= 0 ? 2 : 1, changed ? kQuietMillis : -1);
      if (shared->stop) return;
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0) break;  // quiet after a change: scan again
      if ((waits[1].revents & POLLIN) != 0 && watch.Drain()) changed = true;
    }
  }
}

// After a scan: the loudness of every track whose tags give no gain is measured, one file at a
// time, until the stop (a file's measurement takes a fraction of a second of this thread).
void LibraryPart::MeasureUntagged(LibraryStore& store, const Shared& shared) {
  constexpr int kBatch = 64;
  std::set<std::string> failed;  // files that do not decode: tried once a scan
  for (;;) {
    std::vector<LibraryStore::FileStamp> batch =
        store.UnmeasuredTracks(kBatch + static_cast<int>(failed.size()));
    bool any = false;
    for (const LibraryStore::FileStamp& track : batch) {
      if (shared.stop) return;
      if (failed.count(track.path) != 0) continue;
      any = true;
      const std::string hostPath = HostPathOf(shared.drives, track.path);
      fw::ReplayGainTags tags;
      if (!hostPath.empty() && fw::ReadReplayGain(hostPath, &tags)) {
        store.PutMeasuredLoudness(track.path, track.sizeBytes, track.modifiedNanos, {}, true);
        continue;
      }
      const std::optional<fw::MeasuredLoudness> measured =
          hostPath.empty() ? std::nullopt : fw::MeasureLoudness(hostPath);
      if (!measured || !store.PutMeasuredLoudness(track.path, track.sizeBytes, track.modifiedNanos,
                                                  {measured->integratedLufs, measured->truePeak,
                                                   measured->truePeakMeasured})) {
        failed.insert(track.path);
      }
    }
    if (!any) return;
  }
}

}  // namespace player::library
