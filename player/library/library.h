// The player's library: the database file in the data root, the scanning thread that keeps it in
// step with the music drives (a full scan at start, then inotify's news of changes), and what the
// loop thread reads from it (counts, lists, searches) and writes to it (play and skip counts).
//
// The loop never waits for the scanner: the scanner works on a connection of its own and hands
// its progress and results to the loop with posted calls; the loop's own connection reads (WAL
// lets it read while the scanner writes) and never waits for a write lock: a play count that
// finds the database busy is kept and written a second later.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "player/library/library_screen.h"
#include "player/library/library_store.h"
#include "player/library/scanner.h"

namespace player::library {

// A track has been listened to after this long, however long it is.
constexpr int PLAYED_SECONDS = 4 * 60;

// The library's file in a data root.
constexpr const char* DATABASE_FILE_NAME = "library.db";

struct LibraryStatus {
  std::int64_t tracks = 0;
  bool scanning = false;
  std::int64_t scanned = 0;
  std::int64_t total = 0;
};

// The host folders of the music drives mapped now (drives 1 to 4 that exist).
std::vector<MusicDrive> MappedMusicDrives();

// The library part of the player (Program().library): the database, its scanning thread, the
// play and skip counts waiting to be written, and the library screen.
class LibraryPart {
 public:
  LibraryPart() = default;
  // Stops the scanner (waiting for its thread) and closes the library, leaving the platform alone:
  // the run ends through Stop, on the loop thread, before the part goes.
  ~LibraryPart();
  LibraryPart(const LibraryPart&) = delete;
  LibraryPart& operator=(const LibraryPart&) = delete;

  // Where the library lives (set by the host; empty: the player keeps no library). Stop keeps it.
  void SetDatabaseFile(std::string file) { databaseFile_ = std::move(file); }
  // Opens the library and starts scanning `drives` in the background. On the loop thread.
  void Start(std::vector<MusicDrive> drives, fw::EightBitCharset charset);
  // Stops the scanner (waiting for its thread), writes the counts kept, closes the screen and the
  // library. On the loop thread.
  void Stop();
  bool Running() const { return store_ != nullptr; }

  LibraryStatus Status() const;
  // The loop's store, for lists and searches; null when the library is not running.
  LibraryStore* Store() { return store_.get(); }
  LibraryScreen& Screen() { return screen_; }

  // Counts a play or a skip of a track (a phone path); written now, or later when the scanner
  // holds the database.
  void CountListening(const std::string& path, LibraryStore::Listening listening);
  // What the player plays, for the play and skip counts: a track counts as played once it has
  // played half its length or PLAYED_SECONDS, whichever comes first; leaving it for another
  // track before that counts as a skip.
  void TrackStarted(const std::string& path);
  void TrackPlayedFor(int elapsedSeconds, int lengthSeconds);
  void TrackLeft();

 private:
  struct Shared;
  struct PendingListening {
    std::string path;
    LibraryStore::Listening listening;
    std::int64_t when;
  };
  static void ScanThread(std::shared_ptr<Shared> shared);
  static void MeasureUntagged(LibraryStore& store, const Shared& shared);
  // Asks the scanning thread to stop and waits for it; its posted calls find the part gone.
  void StopScanning();
  // Writes the counts kept; true when some stay for later (the database was busy).
  bool WriteKeptCounts();
  // WriteKeptCounts, and a try again a second later for what stays.
  void WritePending();
  static void RetryPendingLater();
  void CloseStore();

  std::string databaseFile_;
  std::string temporaryFile_;  // the library of a data root that cannot be written
  std::unique_ptr<LibraryStore> store_;
  std::shared_ptr<Shared> shared_;
  std::thread scanThread_;
  std::vector<PendingListening> pending_;
  std::string playingPath_;    // the track being listened to; empty once it counted
  bool playingHeard_ = false;  // it played for a moment at least
  fw::Timer retryTimer_{};
  LibraryScreen screen_;
};

}  // namespace player::library
