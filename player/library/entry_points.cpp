// What the host asks of the library: its place, a scan without the player, searches and counts.
#include <chrono>

#include "player/entry.h"
#include "player/library/library.h"
#include "player/library/library_screen.h"
#include "player/program.h"

namespace player {

void SetLibraryFile(const std::string& databaseFile) {
  Program().library.SetDatabaseFile(databaseFile);
}

// Scans with a store of its own opened on databaseFile, not the running library's, and resets
// *summary first, so on failure only error (and, after a scan, seconds) are filled in.
bool ScanLibraryNow(const std::string& databaseFile, LibraryScanSummary* summary) {
  *summary = LibraryScanSummary{};
  auto started = std::chrono::steady_clock::now();
  std::string notice;
  std::unique_ptr<library::LibraryStore> store = library::LibraryStore::Open(databaseFile, &notice);
  // A store that could only be opened in memory counts as a failure, just like no store at all.
  if (store == nullptr || store->HowOpened() == library::LibraryStore::Opened::InMemory) {
    summary->error = notice.empty() ? "the library " + databaseFile + " cannot be opened" : notice;
    return false;
  }
  // The store opened, so its notice is only printed, not returned as an error.
  if (!notice.empty()) std::fprintf(stderr, "cadenzo: %s\n", notice.c_str());
  library::Scanner scanner(store.get(), library::MappedMusicDrives(), fw::EightBitCharset::Latin1);
  // Nothing ever sets this flag, so the scan always runs until it finishes or fails.
  std::atomic<bool> never{false};
  library::ScanResult result = scanner.ScanAll(never, {});
  // Measured before the result is checked, so a failed scan also reports its time.
  summary->seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!result.finished) {
    summary->error = "the library " + databaseFile + " could not be updated: " + result.error;
    return false;
  }
  summary->tracks = result.tracks;
  summary->added = result.counts.added;
  summary->updated = result.counts.updated;
  summary->removed = result.counts.removed;
  return true;
}

// Empty when the library has no store; otherwise the first `limit` matches from offset 0, with
// each row's strings moved out.
std::vector<LibraryTrack> SearchLibrary(const std::string& text, int limit) {
  std::vector<LibraryTrack> tracks;
  library::LibraryStore* store = Program().library.Store();
  if (store == nullptr) return tracks;
  for (library::TrackRow& row : store->Search(text, 0, limit)) {
    LibraryTrack track;
    track.path = std::move(row.path);
    track.title = std::move(row.title);
    track.artist = std::move(row.artist);
    track.album = std::move(row.album);
    track.year = row.year;
    track.track = row.track;
    track.playCount = row.playCount;
    tracks.push_back(std::move(track));
  }
  return tracks;
}

LibrarySnapshot LibraryNow(bool withGroupCounts) {
  LibrarySnapshot snapshot;
  library::LibraryPart& part = Program().library;
  // While the library is not running, the snapshot keeps its defaults, with available false.
  if (!part.Running()) return snapshot;
  snapshot.available = true;
  library::LibraryStatus status = part.Status();
  snapshot.tracks = status.tracks;
  snapshot.scanning = status.scanning;
  snapshot.scanned = status.scanned;
  snapshot.total = status.total;
  library::LibraryScreenState screen = Program().library.Screen().State();
  snapshot.onScreen = screen.onTop;
  snapshot.view = std::move(screen.view);
  snapshot.query = std::move(screen.query);
  snapshot.rows = std::move(screen.rows);
  // The store's counts replace the status's track count and add the artist and album counts.
  if (withGroupCounts) {
    library::LibraryCounts counts = part.Store()->Counts();
    snapshot.tracks = counts.tracks;
    snapshot.artists = counts.artists;
    snapshot.albums = counts.albums;
  }
  return snapshot;
}

}  // namespace player
