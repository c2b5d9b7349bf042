// The library's database: one SQLite file (library.db in the data root) with a row for every
// music file on the drives, the words to find it by (full-text search, folded case and accents,
// plus the keypad's digit words), and what the player learns by playing it (play and skip counts,
// when last played, measured loudness, places to come back to).
//
// Every thread that uses the library opens a store of its own (SQLite connections are not shared
// between threads). The file is in WAL mode, so the player's lists read while the scanner writes;
// a second player on the same data root waits for the other's writes (busy timeout) instead of
// failing. A file that is damaged, or written by a newer schema than this one knows, is moved
// aside as library.db.broken and a new one is made; a data root that cannot be written keeps the
// library in memory for the run. Lists are read a page at a time, never loaded whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace player::library {

// The schema this code writes; a file of a higher version is not touched.
constexpr int SCHEMA_VERSION = 3;

// One music file as the scanner found it.
struct FileRecord {
  std::string path;  // phone path, UTF-8
  std::string title, artist, albumArtist, album, genre, format;
  int disc = 0, track = 0, year = 0;
  std::int64_t lengthMillis = 0;
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNanos = 0;
  bool hasCover = false;
};

// One track as lists and searches show it.
struct TrackRow {
  std::int64_t id = 0;
  std::string path, title, artist, album;
  int year = 0, track = 0, disc = 0;
  std::int64_t lengthMillis = 0;
  int playCount = 0;
  int skipCount = 0;
};

struct LibraryCounts {
  std::int64_t tracks = 0, artists = 0, albums = 0;
};

// One named group (an artist, an album, a genre, a year) and how many tracks it holds.
struct GroupRow {
  std::string name;
  std::string albumOwner;  // albums: the album artist, or the artist where the tags name none
  int year = 0;            // albums: the album's year (0 when unknown)
  std::int64_t tracks = 0;
};

// The tracks a list shows, and their order.
enum class TrackOrder { AlbumOrder, RecentlyAdded, MostPlayed, NeverPlayed };
// What the tracks of a list have in common (empty fields: anything).
struct TrackFilter {
  std::string artist;
  std::string album;
  std::string genre;
  int year = 0;
  std::string albumOwner;  // with byAlbum: whose album (two artists' albums may share a name)
  bool byArtist = false, byAlbum = false, byGenre = false, byYear = false;
};
enum class GroupKind { Artists, Albums, Genres, Years };

class LibraryStore {
 public:
  enum class Opened { Existing, Created, Rebuilt, InMemory };

  // Opens the database file, making it when missing. `notice` gets one line for the user when the
  // file was moved aside and rebuilt, or could not be written (the store then lives in memory);
  // otherwise it is left empty. Null only when not even a memory database could be made.
  static std::unique_ptr<LibraryStore> Open(const std::string& file, std::string* notice);
  // A store of its own in memory (a data root that cannot be written).
  static std::unique_ptr<LibraryStore> OpenInMemory();
  ~LibraryStore();
  LibraryStore(const LibraryStore&) = delete;
  LibraryStore& operator=(const LibraryStore&) = delete;

  // How long a write waits for another connection's write to end before it fails as busy.
  void SetBusyTimeout(int milliseconds);

  Opened HowOpened() const { return opened_; }
  const std::string& File() const { return file_; }  // empty in memory
  // The last SQLite error, for messages.
  std::string LastError() const;

  // ---- Scanning (the scanner's own store) ------------------------------------------------------
  // A scan marks every file it finds; EndScan removes the tracks it did not find, first handing a
  // removed track's play history to a track added in this scan with the same tags and length (a
  // moved or renamed file).
  struct ScanCounts {
    std::int64_t added = 0, updated = 0, removed = 0;
  };
  bool BeginScan();
  // Whether the file at `path` is known with this size and modification time; marks it found.
  bool KnownUnchanged(const std::string& path, std::int64_t sizeBytes, std::int64_t modifiedNanos);
  // Adds or updates a file's row and marks it found. False on a write error.
  bool PutFile(const FileRecord& file, std::int64_t nowSeconds, ScanCounts* counts);
  // Makes the files put so far durable (a scan commits in batches; each batch is whole or absent).
  bool CommitBatch();
  // Removes what the scan did not find on the drives it scanned (their digits, "12"), in one
  // transaction, keeping moved files' history. Tracks of other drives stay.
  bool EndScan(ScanCounts* counts, const std::string& scannedDrives);

  // ---- Reading ---------------------------------------------------------------------------------
  LibraryCounts Counts();
  // A page of groups in name order (years: newest first).
  std::vector<GroupRow> Groups(GroupKind kind, const TrackFilter& filter, int offset, int limit);
  std::int64_t GroupCount(GroupKind kind, const TrackFilter& filter);
  // A page of tracks.
  std::vector<TrackRow> Tracks(const TrackFilter& filter, TrackOrder order, int offset, int limit);
  std::int64_t TrackCount(const TrackFilter& filter, TrackOrder order);
  // Tracks whose title, artist or album has words starting with every word of `text` (any case,
  // accents ignored, any script), a page at a time.
  std::vector<TrackRow> Search(const std::string& text, int offset, int limit);
  // Tracks with a word in their title, artist or album whose keypad spelling starts with
  // `digits` (see KeypadWords), a page at a time.
  std::vector<TrackRow> SearchKeypad(const std::string& digits, int offset, int limit);
  // The track of a phone path (id 0 when none).
  TrackRow TrackAt(const std::string& path);

  // ---- What playing teaches --------------------------------------------------------------------
  enum class Listening { Played, Skipped };
  // Counts a play or a skip of the track at `path`. False when the database was busy (the
  // caller tries again later) or the track is unknown.
  bool CountListening(const std::string& path, Listening listening, std::int64_t nowSeconds);

  // ---- Places in files: where a long file was left, and bookmarks -----------------------------
  // Kept by phone path for any file, in the library or not. The writes return false when the
  // database was busy (the caller tries again later).
  struct Place {
    std::int64_t id = 0;
    std::string path;
    std::int64_t positionMillis = 0;
    std::string title;
    std::int64_t created = 0;  // seconds since 1970
  };
  // Where the file was left, or -1.
  std::int64_t ResumePoint(const std::string& path);
  // Keeps where the file was left; a negative position forgets it.
  bool SetResumePoint(const std::string& path, std::int64_t positionMillis,
                      std::int64_t nowSeconds);
  bool AddBookmark(const Place& bookmark);
  // The bookmarks, oldest first.
  std::vector<Place> Bookmarks();
  bool DeleteBookmark(std::int64_t id);

  // ---- Measured loudness, of any file, while it keeps its size and modification time ----------
  struct Loudness {
    double lufs = 0;
    double peak = 0;  // linear: the true peak, or a bound above it
    bool truePeakMeasured = false;
  };
  std::optional<Loudness> MeasuredLoudness(const std::string& path, std::int64_t sizeBytes,
                                           std::int64_t modifiedNanos);
  // `tagged`: the file's tags give its gain; it is not measured, and noted so as not to be
  // looked at again while it stays the same.
  bool PutMeasuredLoudness(const std::string& path, std::int64_t sizeBytes,
                           std::int64_t modifiedNanos, const Loudness& loudness,
                           bool tagged = false);
  // Library tracks with neither a measurement nor a note that their tags give their gain (for
  // their size and modification time), the first `limit` of them.
  struct FileStamp {
    std::string path;
    std::int64_t sizeBytes = 0;
    std::int64_t modifiedNanos = 0;
  };
  std::vector<FileStamp> UnmeasuredTracks(int limit);

 private:
  LibraryStore(sqlite3* db, std::string file, Opened opened);
  bool Execute(const char* sql);
  // The prepared statement of `sql`, reset and ready for binding; kept until the store closes.
  sqlite3_stmt* Statement(const std::string& sql);
  // Makes the tables a database of schema `version` lacks (0: a new file).
  bool CreateSchema(int version);
  std::vector<TrackRow> ReadTracks(sqlite3_stmt* statement);

  sqlite3* db_ = nullptr;
  std::string file_;
  Opened opened_ = Opened::Existing;
  std::int64_t scanMark_ = 0;
  bool inBatch_ = false;
  std::unordered_map<std::string, sqlite3_stmt*> statements_;  // finalised with the store
};

}  // namespace player::library
