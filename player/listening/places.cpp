// Places in long files and bookmarks: see places.h.
#include "player/listening/places.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "player/dialogs/file_manager.h"
#include "player/library/library.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr int kSecondsPerMinute = 60;
// A place comes back this far before where it was left.
constexpr std::int64_t kResumeLeadMillis = 2000;
// While a long track plays, its place is written this often.
constexpr std::uint64_t kWriteEverySeconds = 30;
// A write the database refuses is tried again after this many seconds, on the retry timer
// WritePending starts.
constexpr int kRetrySeconds = 1;

// Wall-clock seconds since the epoch, from std::time. Stored as the time a place was written or a
// bookmark was made.
std::int64_t NowSeconds() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string JsonText(const std::string& raw) {
  std::string out = "\"";
  for (char c : raw) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// The played track's phone path (UTF-8), empty when none.
std::string PlayedPath() {
  // A stopped player counts as nothing played, even if the playlist still marks a line, so
  // AddBookmark refuses.
  if (Program().playback.Status() == PlayStatus::Stopped) return {};
  const fw::WideString* track = Program().playlists.PlayedLineText();
  if (track == nullptr) return {};
  fw::PathText path;
  path.FromWide(track);
  return path.c_str();
}

}  // namespace

// Asks the media player for its position while a player handle exists. With no handle (-1), or a
// negative answer, it falls back to the playback's elapsed whole seconds times 1000. For example,
// 95 s gives 95000 ms, without the part below a second.
std::int64_t FilePlaces::PlayedMillis() {
  const Playback& playback = Program().playback;
  const int handle = playback.PlayerHandle();
  const int position = handle == -1 ? -1 : fw::PlayerPosition(handle);
  if (position >= 0) return position;
  return static_cast<std::int64_t>(playback.ElapsedSeconds()) * kMillisecondsPerSecond;
}

void FilePlaces::TrackStarted(const std::string& path, int lengthSeconds, int resumeMinutes) {
  // Saves the previous long track's place and stops following it before followed_ can be replaced
  // by this track.
  TrackLeft();
  // A bookmark's place applies only when PlayBookmark set startPath_ to this same path. The pair
  // is cleared either way, so it never carries over to a different track.
  const bool bookmark = startMillis_ >= 0 && startPath_ == path;
  std::int64_t place = bookmark ? startMillis_ : -1;
  startPath_.clear();
  startMillis_ = -1;
  // With resume_minutes 20, a 1200 s track is long and a 1199 s track is not. A bookmark's place
  // was chosen above, so it applies to short tracks too.
  const bool isLong = resumeMinutes > 0 && lengthSeconds >= resumeMinutes * kSecondsPerMinute;
  if (isLong) {
    followed_ = path;
    lastWriteTick_ = fw::CurrentTicks();
    if (!bookmark) {
      if (library::LibraryStore* database = Program().library.Store()) {
        place = database->ResumePoint(path);
        // The stored place less two seconds, clamped at zero: 1500 ms resumes at 0. A negative
        // ResumePoint means no place and stays negative.
        if (place >= 0) place = std::max<std::int64_t>(0, place - kResumeLeadMillis);
      }
    }
  }
  const std::int64_t length = static_cast<std::int64_t>(lengthSeconds) * kMillisecondsPerSecond;
  const int handle = Program().playback.PlayerHandle();
  // No place, a place of 0, a place at or past the end (3600000 ms on a 3600 s track) or no player
  // handle: the track plays from its start.
  if (place <= 0 || place >= length || handle == -1) return;  // from the start
  fw::PlayerSetPosition(handle, static_cast<int>(place));
}

void FilePlaces::KeepPlace() {
  if (followed_.empty()) return;
  // Path, place and time are copied into the write so a later retry still has them after followed_
  // changes.
  const std::string path = followed_;
  const std::int64_t place = PlayedMillis();
  const std::int64_t now = NowSeconds();
  // Reset even when the write is only queued, so TrackPlaying's 30-second count restarts from this
  // attempt.
  lastWriteTick_ = fw::CurrentTicks();
  Queue([path, place, now](library::LibraryStore& database) {
    return database.SetResumePoint(path, place, now);
  });
}

void FilePlaces::TrackPaused() {
  KeepPlace();
}

void FilePlaces::TrackLeft() {
  KeepPlace();
  followed_.clear();
}

// Writes place -1, which TrackStarted's check for a place of zero or less turns into a start from
// the beginning.
void FilePlaces::TrackEnded() {
  if (followed_.empty()) return;
  const std::string path = followed_;
  followed_.clear();
  Queue([path](library::LibraryStore& database) { return database.SetResumePoint(path, -1, 0); });
}

void FilePlaces::TrackPlaying() {
  if (followed_.empty()) return;
  // The 30 s interval is compared in platform ticks against the tick of the last KeepPlace.
  if (fw::CurrentTicks() - lastWriteTick_ >= kWriteEverySeconds * fw::TICKS_PER_SECOND) KeepPlace();
}

bool FilePlaces::AddBookmark(std::string* why) {
  // Checked first because WritePending drops every queued write when there is no store, which
  // would silently lose the bookmark.
  if (Program().library.Store() == nullptr) {
    *why = "the library is not open";
    return false;
  }
  Bookmark bookmark;
  bookmark.path = PlayedPath();
  if (bookmark.path.empty()) {
    *why = "nothing is played";
    return false;
  }
  bookmark.positionMillis = PlayedMillis();
  bookmark.title = Program().screen.Names().PlayedTrackTags().DisplayName();
  if (bookmark.title.empty()) {
    // Without tag names, the title is the part after the last backslash, so "Audio\book.mp3" gives
    // "book.mp3"; a path with no backslash is used whole.
    const std::size_t slash = bookmark.path.find_last_of('\\');
    bookmark.title = slash == std::string::npos ? bookmark.path : bookmark.path.substr(slash + 1);
  }
  bookmark.created = NowSeconds();
  Queue([bookmark](library::LibraryStore& database) { return database.AddBookmark(bookmark); });
  return true;
}

std::vector<Bookmark> FilePlaces::Bookmarks() {
  // Flushes queued writes first so that bookmarks just added or deleted show here. Writes still
  // refused stay queued and are missing from this result.
  WritePending();
  library::LibraryStore* database = Program().library.Store();
  return database == nullptr ? std::vector<Bookmark>{} : database->Bookmarks();
}

void FilePlaces::DeleteBookmark(std::int64_t id) {
  Queue([id](library::LibraryStore& database) { return database.DeleteBookmark(id); });
}

void FilePlaces::PlayBookmark(const Bookmark& bookmark) {
  const int current = Program().playlists.Current();
  int line = 0;
  if (Program().playlists.HoldsTracks(current)) {
    for (int n = 1; n <= Program().playlists.LineCount(current) && line == 0; ++n) {
      const fw::WideString* text = Program().playlists.Line(current, n);
      if (text == nullptr) continue;
      fw::PathText path;
      path.FromWide(text);
      if (bookmark.path == path.c_str()) line = n;
    }
  }
  if (line == 0) {
    // The count before adding. If the playlist did not grow, the addition failed and nothing
    // starts; otherwise the new line is taken to be the last one.
    const int before =
        Program().playlists.HoldsTracks(current) ? Program().playlists.LineCount(current) : 0;
    AddToCurrentPlaylist(bookmark.path.c_str());
    if (!Program().playlists.HoldsTracks(current) ||
        Program().playlists.LineCount(current) <= before)
      return;
    line = Program().playlists.LineCount(current);
  }
  Program().playlists.SetCursor(current, line);
  // TrackStarted uses this pair when the requested play starts this same path.
  startPath_ = bookmark.path;
  startMillis_ = bookmark.positionMillis;
  RequestAction(Action::PlayTrackUnderCursor, ActionSource::Keypad);
}

// The position is rounded to the nearest second by llround: 90500 ms gives 91. An empty list gives
// "[]"; otherwise each object is on its own line, with the closing bracket on a line of its own.
std::string FilePlaces::BookmarksJson() {
  std::string json = "[";
  bool first = true;
  for (const Bookmark& bookmark : Bookmarks()) {
    json += first ? "\n" : ",\n";
    first = false;
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "\"position\": %lld, ",
                  static_cast<long long>(std::llround(static_cast<double>(bookmark.positionMillis) /
                                                      kMillisecondsPerSecond)));
    json += "  {\"path\": " + JsonText(bookmark.path) + ", " + numbers +
            "\"title\": " + JsonText(bookmark.title) +
            ", \"created\": " + std::to_string(bookmark.created) + "}";
  }
  return json + (first ? "]" : "\n]");
}

// The first call installs the media layer's keeper once, guarded by keeping_. From then on, each
// new measurement is queued as a database write. The lookup is keyed by path, size and
// modification time, so a file changed since it was measured finds nothing. A found value is
// handed to the media layer with RememberLoudness.
std::optional<fw::MeasuredLoudness> FilePlaces::KeptLoudness(const char* phonePath) {
  if (!keeping_) {
    keeping_ = true;
    fw::SetLoudnessKeeper([](const fw::LoudnessFinding& finding) {
      const library::LibraryStore::Loudness kept{finding.loudness.integratedLufs,
                                                 finding.loudness.truePeak,
                                                 finding.loudness.truePeakMeasured};
      // The callback captures nothing and reaches this object through Program(); the finding is
      // copied into the write so a retry still has it.
      Program().listening.Places().Queue([finding, kept](library::LibraryStore& database) {
        return database.PutMeasuredLoudness(finding.phonePath, finding.sizeBytes,
                                            finding.modifiedNanos, kept);
      });
    });
  }
  library::LibraryStore* database = Program().library.Store();
  std::int64_t size = 0;
  std::int64_t modified = 0;
  if (database == nullptr || !fw::TrackFileStamp(phonePath, &size, &modified)) return std::nullopt;
  const std::optional<library::LibraryStore::Loudness> kept =
      database->MeasuredLoudness(phonePath, size, modified);
  if (!kept) return std::nullopt;
  const fw::MeasuredLoudness loudness{kept->lufs, kept->peak, kept->truePeakMeasured};
  fw::RememberLoudness(phonePath, size, modified, loudness);
  return loudness;
}

// Appends, then tries at once, so writes reach the database in the order they were made.
void FilePlaces::Queue(Write write) {
  pending_.push_back(std::move(write));
  WritePending();
}

// Runs writes in order and stops at the first one that returns false; only the ones that succeeded
// are erased. With three pending and the second refused, the first is erased, and the other two
// wait for the one-second retry.
void FilePlaces::WritePending() {
  library::LibraryStore* database = Program().library.Store();
  if (database == nullptr) {
    pending_.clear();  // no library: nothing is kept
    return;
  }
  std::size_t written = 0;
  while (written < pending_.size() && pending_[written](*database)) ++written;
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(written));
  if (!pending_.empty()) {
    // Restarted on each pass that leaves writes pending; RetryLater is static and reaches the
    // program's instance.
    fw::StartTimer(&retryTimer_, kRetrySeconds * fw::TICKS_PER_SECOND, RetryLater);
  }
}

void FilePlaces::RetryLater() {
  Program().listening.Places().WritePending();
}

void FilePlaces::ResetRun() {
  // The timer is stopped before the queue is cleared. keeping_ is reset so the next KeptLoudness
  // installs the keeper again.
  fw::StopTimer(&retryTimer_);
  pending_.clear();
  followed_.clear();
  startPath_.clear();
  startMillis_ = -1;
  list_.rows.clear();
  keeping_ = false;
}

}  // namespace player
