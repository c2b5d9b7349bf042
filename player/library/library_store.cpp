/*
 * Keeps the music library in an SQLite database: a tracks table with tags, file stamps and
 * listening history, two FTS5 word indexes (text words and keypad spellings) that share each
 * track's id as rowid, places (resume points and bookmarks) and measured loudness per file. Open
 * creates or upgrades the schema, moves a damaged or newer file aside once, and falls back to an
 * in-memory database when no file can be used. A scan calls BeginScan, then KnownUnchanged or
 * PutFile for each file inside one lazily opened batch transaction, then EndScan, which commits,
 * carries history over to moved files and deletes tracks not seen on the scanned drives. Readers
 * build SQL from a TrackFilter and a TrackOrder; Statement prepares each distinct SQL text once
 * and caches it in statements_, resetting and unbinding it on every reuse.
 */
#include "player/library/library_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "player/library/keypad_words.h"

namespace player::library {

namespace {

// How long the scanner's writes wait for another player's (a second player on the data root).
constexpr int kDefaultBusyMillis = 5000;
// Appended to the database's name by MoveAside; Open's notice names the same path.
constexpr const char* kBrokenSuffix = ".broken";
// A scan that changed this many tracks merges the word indexes' pieces afterwards.
constexpr std::int64_t kChangesWorthMerging = 1000;

// Every statement is IF NOT EXISTS, so it runs on each open, both on a new file and after the
// upgrade steps. The prefix options build extra indexes for prefixes of 1 to 3 characters (words)
// and 1 to 6 digits (keypad), and detail = none keeps only rowids for the keypad words, no
// positions.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS tracks(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '',
  artist TEXT NOT NULL DEFAULT '',
  album_artist TEXT NOT NULL DEFAULT '',
  album TEXT NOT NULL DEFAULT '',
  disc INTEGER NOT NULL DEFAULT 0,
  track INTEGER NOT NULL DEFAULT 0,
  year INTEGER NOT NULL DEFAULT 0,
  genre TEXT NOT NULL DEFAULT '',
  length_ms INTEGER NOT NULL DEFAULT 0,
  format TEXT NOT NULL DEFAULT '',
  size INTEGER NOT NULL DEFAULT 0,
  mtime_ns INTEGER NOT NULL DEFAULT 0,
  added INTEGER NOT NULL DEFAULT 0,
  has_cover INTEGER NOT NULL DEFAULT 0,
  play_count INTEGER NOT NULL DEFAULT 0,
  skip_count INTEGER NOT NULL DEFAULT 0,
  last_played INTEGER NOT NULL DEFAULT 0,
  loudness_lufs REAL,
  loudness_peak REAL,
  scan_seen INTEGER NOT NULL DEFAULT 0,
  scan_added INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS tracks_by_artist
  ON tracks(artist COLLATE NOCASE, album COLLATE NOCASE, disc, track);
CREATE INDEX IF NOT EXISTS tracks_by_album ON tracks(album COLLATE NOCASE, disc, track);
CREATE INDEX IF NOT EXISTS tracks_by_genre ON tracks(genre COLLATE NOCASE);
CREATE INDEX IF NOT EXISTS tracks_by_year ON tracks(year);
CREATE INDEX IF NOT EXISTS tracks_by_added ON tracks(added);
CREATE INDEX IF NOT EXISTS tracks_by_plays ON tracks(play_count);
CREATE VIRTUAL TABLE IF NOT EXISTS track_words USING fts5(
  title, artist, album, tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3');
CREATE VIRTUAL TABLE IF NOT EXISTS keypad_words USING fts5(
  keypad, detail = none, prefix = '1 2 3 4 5 6');
CREATE TABLE IF NOT EXISTS places(
  id INTEGER PRIMARY KEY,
  path TEXT NOT NULL,
  kind TEXT NOT NULL,
  position_ms INTEGER NOT NULL DEFAULT 0,
  created INTEGER NOT NULL DEFAULT 0,
  label TEXT NOT NULL DEFAULT '');
CREATE INDEX IF NOT EXISTS places_by_path ON places(path);
)sql";

// Version 1 kept the keypad spellings in a fourth column of track_words. A search for four or
// more digits then had to gather every matching word's whole list before it could give its first
// rows; keypad words of their own, indexed for every prefix length a search types, are read in
// order and stop at the first page.
constexpr const char* kKeypadWordsApart = R"sql(
CREATE VIRTUAL TABLE keypad_words USING fts5(keypad, detail = none, prefix = '1 2 3 4 5 6');
INSERT INTO keypad_words(rowid, keypad) SELECT rowid, keypad FROM track_words;
CREATE VIRTUAL TABLE text_words USING fts5(
  title, artist, album, tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3');
INSERT INTO text_words(rowid, title, artist, album)
  SELECT rowid, title, artist, album FROM track_words;
DROP TABLE track_words;
ALTER TABLE text_words RENAME TO track_words;
)sql";
// For this user_version CreateSchema runs kKeypadWordsApart before kSchema: its CREATE VIRTUAL
// TABLE keypad_words has no IF NOT EXISTS, so it would fail if kSchema had already made that
// table.
constexpr int kSchemaWithKeypadColumn = 1;

// Version 3: measured loudness for any file (the library's or not), kept with the file's size and
// modification time; places found by their kind.
constexpr const char* kLoudnessStep = R"sql(
CREATE TABLE IF NOT EXISTS measured_loudness(
  path TEXT PRIMARY KEY,
  size INTEGER NOT NULL,
  mtime_ns INTEGER NOT NULL,
  lufs REAL NOT NULL,
  peak REAL NOT NULL,
  true_peak INTEGER NOT NULL,
  tagged INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS places_by_kind ON places(kind, path);
)sql";
// Any user_version up to this gets kLoudnessStep, including 0, which is what a new or in-memory
// database reports; version 1 therefore gets both upgrade steps.
constexpr int kSchemaWithoutLoudness = 2;  // and every version before it

// Values of places.kind; resume points and bookmarks share the table and are told apart only by
// this column.
constexpr const char* kResumeKind = "resume";
constexpr const char* kBookmarkKind = "bookmark";

// ReadTracks reads these by position 0 to 10, so the two must change together; every query using
// them names tracks as t.
constexpr const char* kTrackColumns =
    "t.id, t.path, t.title, t.artist, t.album, t.year, t.track, t.disc, t.length_ms, "
    "t.play_count, t.skip_count";

// A NULL column gives an empty string. The text is read before its byte count, so the count is
// that of the UTF-8 text, and bytes after an embedded NUL are kept.
std::string Text(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text == nullptr
             ? std::string()
             : std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
}

// SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string, such as the quoted
// digits in SearchKeypad, can be bound.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Extended codes carry the primary code in their low 8 bits, so SQLITE_CORRUPT_VTAB, for example,
// counts as damage too.
bool IsDamage(int code) {
  code &= 0xFF;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Moves the database and its companions aside; the WAL and shared-memory files of a damaged
// database belong to it and would only confuse a new one.
bool MoveAside(const std::string& file) {
  // A failed rename returns false and Open gives up on the file; failures to remove the companions
  // are ignored, since the damaged file itself is already out of the way.
  std::error_code error;
  std::filesystem::rename(file, file + kBrokenSuffix, error);
  if (error) return false;
  std::filesystem::remove(file + "-wal", error);
  std::filesystem::remove(file + "-shm", error);
  return true;
}

// An FTS5 query in which every word of `text` must start a word of the given columns.
std::string PrefixQuery(const std::string& columns, const std::string& text) {
  // Example: with columns "title artist album" and text `abba  "water`, the words are abba and
  // water (the quote dropped), giving {title artist album} : ("abba"* "water"*). Quoting each word
  // makes FTS5 read it as text, not as an operator. Text that is empty or only spaces gives an
  // empty string, and Search then returns nothing.
  std::string terms;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t start = text.find_first_not_of(" \t\r\n", at);
    if (start == std::string::npos) break;
    std::size_t end = text.find_first_of(" \t\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string word;
    for (std::size_t i = start; i < end; ++i) {
      if (text[i] == '"') continue;  // a quote would end the FTS string
      word += text[i];
    }
    if (!word.empty()) terms += (terms.empty() ? "\"" : " \"") + word + "\"*";
    at = end;
  }
  return terms.empty() ? std::string() : "{" + columns + "} : (" + terms + ")";
}

// The returned name is spliced straight into SQL; a value outside the enum falls back to artist.
const char* GroupColumn(GroupKind kind) {
  switch (kind) {
    case GroupKind::Artists:
      return "artist";
    case GroupKind::Albums:
      return "album";
    case GroupKind::Genres:
      return "genre";
    case GroupKind::Years:
      return "year";
  }
  return "artist";
}

// Whose album a track is on: its album artist, or its artist where the tags name none. Albums are
// told apart by name and owner, so two artists' "Greatest Hits" stay two albums.
constexpr const char* kAlbumOwner =
    "(CASE WHEN album_artist <> '' THEN album_artist ELSE artist END)";

// The WHERE clause of a filter; its values bind to ?1 (artist), ?2 (album), ?3 (genre), ?4 (year),
// ?7 (the album's owner).
std::string FilterClause(const TrackFilter& filter, const char* extra) {
  // Placeholder numbers are fixed per field so the same numbers serve every query; ?5 and ?6 stay
  // free for LIMIT and OFFSET. Example: byArtist and byAlbum with extra "play_count > 0" give "
  // WHERE artist = ?1 COLLATE NOCASE AND album = ?2 COLLATE NOCASE AND play_count > 0".
  std::string clause;
  auto add = [&](const char* condition) {
    clause += clause.empty() ? " WHERE " : " AND ";
    clause += condition;
  };
  if (filter.byArtist) add("artist = ?1 COLLATE NOCASE");
  if (filter.byAlbum) add("album = ?2 COLLATE NOCASE");
  // Only an album filter with a named owner narrows by owner; without one, every owner's album of
  // that name matches.
  if (filter.byAlbum && !filter.albumOwner.empty()) {
    add((std::string(kAlbumOwner) + " = ?7 COLLATE NOCASE").c_str());
  }
  if (filter.byGenre) add("genre = ?3 COLLATE NOCASE");
  if (filter.byYear) add("year = ?4");
  if (extra != nullptr) add(extra);
  return clause;
}

// What makes one group: the column's value (names in any case), and for albums also the owner.
std::string Grouping(GroupKind kind) {
  // Years are numbers and group without a collation; names group case-insensitively, so "ABBA" and
  // "Abba" make one artist, and albums also split by owner.
  std::string column = GroupColumn(kind);
  if (kind == GroupKind::Years) return column;
  if (kind == GroupKind::Albums) {
    return column + " COLLATE NOCASE, " + kAlbumOwner + " COLLATE NOCASE";
  }
  return column + " COLLATE NOCASE";
}

// Binds under exactly the conditions FilterClause writes, so each placeholder in the SQL gets a
// value and none is bound that the SQL lacks.
void BindFilter(sqlite3_stmt* statement, const TrackFilter& filter) {
  if (filter.byArtist) BindText(statement, 1, filter.artist);
  if (filter.byAlbum) BindText(statement, 2, filter.album);
  if (filter.byAlbum && !filter.albumOwner.empty()) BindText(statement, 7, filter.albumOwner);
  if (filter.byGenre) BindText(statement, 3, filter.genre);
  if (filter.byYear) sqlite3_bind_int(statement, 4, filter.year);
}

// These two orders also narrow the rows, and TrackCount adds the same condition, so the count
// matches the list being paged.
const char* OrderCondition(TrackOrder order) {
  switch (order) {
    case TrackOrder::MostPlayed:
      return "play_count > 0";
    case TrackOrder::NeverPlayed:
      return "play_count = 0";
    default:
      return nullptr;
  }
}

// Each order ends on columns that make it repeatable between calls, since the screen reads a list
// in pages by OFFSET; AlbumOrder ends on path, RecentlyAdded on id.
const char* OrderClause(TrackOrder order) {
  switch (order) {
    case TrackOrder::AlbumOrder:
      return " ORDER BY album COLLATE NOCASE, disc, track, path";
    case TrackOrder::RecentlyAdded:
      return " ORDER BY added DESC, id DESC";
    case TrackOrder::MostPlayed:
      return " ORDER BY play_count DESC, last_played DESC";
    case TrackOrder::NeverPlayed:
      return " ORDER BY artist COLLATE NOCASE, album COLLATE NOCASE, disc, track";
  }
  return "";
}

}  // namespace

// The store owns db from here on; the destructor closes it.
LibraryStore::LibraryStore(sqlite3* db, std::string file, Opened opened)
    : db_(db), file_(std::move(file)), opened_(opened) {}

// Cached statements are finalized before closing, since sqlite3_close refuses a handle with
// unfinalized statements; an unfinished scan batch is rolled back, so its writes are dropped.
LibraryStore::~LibraryStore() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  if (inBatch_) Execute("ROLLBACK");
  sqlite3_close(db_);
}

// The database lives only as long as this store and file_ stays empty. sqlite3_open can hand back
// a handle even when it fails, so it is closed there; nullptr is returned if opening or the schema
// fails.
std::unique_ptr<LibraryStore> LibraryStore::OpenInMemory() {
  sqlite3* db = nullptr;
  if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<LibraryStore> store(new LibraryStore(db, std::string(), Opened::InMemory));
  if (!store->CreateSchema(0)) return nullptr;
  return store;
}

// At most two tries. A damaged file, or one whose user_version is above SCHEMA_VERSION, is closed,
// moved aside and opened anew; any other failure, or a second damaged try, falls back to memory.
// notice is empty only when the file opened without either.
std::unique_ptr<LibraryStore> LibraryStore::Open(const std::string& file, std::string* notice) {
  notice->clear();
  bool rebuilt = false;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Checked before opening, because opening with SQLITE_OPEN_CREATE makes the file.
    bool existed = std::filesystem::exists(file);
    sqlite3* db = nullptr;
    int code =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) {
      *notice = "the library cannot be saved in " + file + " (" + sqlite3_errstr(code) +
                "); it is kept in memory for this run";
      sqlite3_close(db);
      return OpenInMemory();
    }
    std::unique_ptr<LibraryStore> store(new LibraryStore(db, file,
                                                         rebuilt   ? Opened::Rebuilt
                                                         : existed ? Opened::Existing
                                                                   : Opened::Created));
    // Set before the first read, so a lock held by another player is waited for instead of failing
    // at once.
    store->SetBusyTimeout(kDefaultBusyMillis);
    int version = -1;
    code = SQLITE_OK;
    // A file that is not a database can fail at prepare or at step; both paths leave the code that
    // IsDamage judges.
    if (sqlite3_stmt* statement = store->Statement("PRAGMA user_version")) {
      code = sqlite3_step(statement);
      if (code == SQLITE_ROW) version = sqlite3_column_int(statement, 0);
      sqlite3_reset(statement);
    } else {
      code = sqlite3_errcode(db);
    }
    bool damaged = IsDamage(code);
    bool newer = code == SQLITE_ROW && version > SCHEMA_VERSION;
    if (!damaged && !newer) {
      // The extended code below is that of whichever call failed last, the read or a step of
      // CreateSchema.
      if (code == SQLITE_ROW && store->CreateSchema(version)) return store;
      int error = sqlite3_extended_errcode(db);
      if (!IsDamage(error)) {
        *notice = "the library cannot be saved in " + file + " (" + sqlite3_errmsg(db) +
                  "); it is kept in memory for this run";
        return OpenInMemory();
      }
      damaged = true;
    }
    // Closes the handle before the rename, so the file is not in use while it is moved.
    store.reset();
    // The second try never moves its file; a failed rename also ends the tries.
    if (attempt > 0 || !MoveAside(file)) break;
    *notice = file + (newer ? " was written by a newer version" : " is damaged") +
              "; it was moved aside as " + file + kBrokenSuffix + " and the library is made anew";
    rebuilt = true;
  }
  *notice = "the library cannot be saved in " + file + "; it is kept in memory for this run";
  return OpenInMemory();
}

void LibraryStore::SetBusyTimeout(int milliseconds) {
  sqlite3_busy_timeout(db_, milliseconds);
}

std::string LibraryStore::LastError() const {
  return sqlite3_errmsg(db_);
}

// Runs every statement in sql in turn and stops at the first error; result rows are discarded.
bool LibraryStore::Execute(const char* sql) {
  return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Keyed by the whole SQL text, so each filter and order combination gets its own cached statement.
// A reused one is reset and unbound, which matters because BindFilter binds only some placeholders
// and an old value would otherwise remain. A failed prepare caches nothing and returns nullptr;
// LastError then tells why.
sqlite3_stmt* LibraryStore::Statement(const std::string& sql) {
  auto found = statements_.find(sql);
  if (found != statements_.end()) {
    sqlite3_reset(found->second);
    sqlite3_clear_bindings(found->second);
    return found->second;
  }
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &statement, nullptr) !=
      SQLITE_OK) {
    sqlite3_finalize(statement);
    return nullptr;
  }
  statements_.emplace(sql, statement);
  return statement;
}

// WAL is set only for a file; then BEGIN IMMEDIATE takes the write lock so the upgrade steps and
// the new user_version land together. Any failure rolls everything back and leaves the old
// version, so the next open tries again. Example: version 1 runs kKeypadWordsApart, kSchema and
// kLoudnessStep, and version 2 runs kSchema and kLoudnessStep.
bool LibraryStore::CreateSchema(int version) {
  if (opened_ != Opened::InMemory && !Execute("PRAGMA journal_mode = WAL")) return false;
  if (!Execute("BEGIN IMMEDIATE")) return false;
  if ((version == kSchemaWithKeypadColumn && !Execute(kKeypadWordsApart)) || !Execute(kSchema) ||
      (version <= kSchemaWithoutLoudness && !Execute(kLoudnessStep)) ||
      !Execute(("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str())) {
    Execute("ROLLBACK");
    return false;
  }
  return Execute("COMMIT");
}

// ---- Scanning -------------------------------------------------------------------------------

bool LibraryStore::BeginScan() {
  // The mark is one above the highest stored, so before this scan touches them no track carries
  // it. Example: marks up to 7 give 8; an empty table gives 1.
  sqlite3_stmt* statement = Statement("SELECT COALESCE(MAX(scan_seen), 0) + 1 FROM tracks");
  if (statement == nullptr || sqlite3_step(statement) != SQLITE_ROW) return false;
  scanMark_ = sqlite3_column_int64(statement, 0);
  sqlite3_reset(statement);
  return true;
}

// True only when the path is known with the same size and modification time; then the track is
// stamped with the scan mark so EndScan keeps it. A new or changed file returns false without a
// write.
bool LibraryStore::KnownUnchanged(const std::string& path, std::int64_t sizeBytes,
                                  std::int64_t modifiedNanos) {
  sqlite3_stmt* find = Statement("SELECT id, size, mtime_ns FROM tracks WHERE path = ?1");
  if (find == nullptr) return false;
  BindText(find, 1, path);
  if (sqlite3_step(find) != SQLITE_ROW) return false;
  std::int64_t id = sqlite3_column_int64(find, 0);
  bool unchanged =
      sqlite3_column_int64(find, 1) == sizeBytes && sqlite3_column_int64(find, 2) == modifiedNanos;
  sqlite3_reset(find);
  if (!unchanged) return false;
  // The batch transaction is opened by the first write of a scan and ends in CommitBatch; if BEGIN
  // fails the update still runs, committing on its own.
  if (!inBatch_) inBatch_ = Execute("BEGIN");
  sqlite3_stmt* mark = Statement("UPDATE tracks SET scan_seen = ?1 WHERE id = ?2");
  if (mark == nullptr) return false;
  sqlite3_bind_int64(mark, 1, scanMark_);
  sqlite3_bind_int64(mark, 2, id);
  return sqlite3_step(mark) == SQLITE_DONE;
}

// An upsert by path: a new row takes added = now and scan_added = scan_seen = the mark (both ?16),
// while an existing row keeps added, scan_added and its history and has only tags and stamps
// replaced. RETURNING id yields the row's id in both cases.
bool LibraryStore::PutFile(const FileRecord& file, std::int64_t nowSeconds, ScanCounts* counts) {
  if (!inBatch_) inBatch_ = Execute("BEGIN");
  if (!inBatch_) return false;
  sqlite3_stmt* find = Statement("SELECT id FROM tracks WHERE path = ?1");
  if (find == nullptr) return false;
  BindText(find, 1, file.path);
  // Row ids start at 1, so 0 means the path was unknown before this call, and the counts below use
  // it to tell added from updated.
  std::int64_t id = sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : 0;
  sqlite3_reset(find);

  sqlite3_stmt* put = Statement(
      "INSERT INTO tracks(path, title, artist, album_artist, album, disc, track, year, genre, "
      "length_ms, format, size, mtime_ns, has_cover, added, scan_seen, scan_added) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?16) "
      "ON CONFLICT(path) DO UPDATE SET title = ?2, artist = ?3, album_artist = ?4, album = ?5, "
      "disc = ?6, track = ?7, year = ?8, genre = ?9, length_ms = ?10, format = ?11, size = ?12, "
      "mtime_ns = ?13, has_cover = ?14, scan_seen = ?16 RETURNING id");
  if (put == nullptr) return false;
  BindText(put, 1, file.path);
  BindText(put, 2, file.title);
  BindText(put, 3, file.artist);
  BindText(put, 4, file.albumArtist);
  BindText(put, 5, file.album);
  sqlite3_bind_int(put, 6, file.disc);
  sqlite3_bind_int(put, 7, file.track);
  sqlite3_bind_int(put, 8, file.year);
  BindText(put, 9, file.genre);
  sqlite3_bind_int64(put, 10, file.lengthMillis);
  BindText(put, 11, file.format);
  sqlite3_bind_int64(put, 12, file.sizeBytes);
  sqlite3_bind_int64(put, 13, file.modifiedNanos);
  sqlite3_bind_int(put, 14, file.hasCover ? 1 : 0);
  sqlite3_bind_int64(put, 15, nowSeconds);
  sqlite3_bind_int64(put, 16, scanMark_);
  if (sqlite3_step(put) != SQLITE_ROW) return false;
  std::int64_t rowId = sqlite3_column_int64(put, 0);
  sqlite3_reset(put);

  // Both word rows are deleted and written again under the track's id, so the indexes always hold
  // the current tags and never two rows for one track.
  for (const char* forgetting :
       {"DELETE FROM track_words WHERE rowid = ?1", "DELETE FROM keypad_words WHERE rowid = ?1"}) {
    sqlite3_stmt* forget = Statement(forgetting);
    if (forget == nullptr) return false;
    sqlite3_bind_int64(forget, 1, rowId);
    if (sqlite3_step(forget) != SQLITE_DONE) return false;
  }
  sqlite3_stmt* words =
      Statement("INSERT INTO track_words(rowid, title, artist, album) VALUES(?1, ?2, ?3, ?4)");
  if (words == nullptr) return false;
  sqlite3_bind_int64(words, 1, rowId);
  BindText(words, 2, file.title);
  BindText(words, 3, file.artist);
  BindText(words, 4, file.album);
  if (sqlite3_step(words) != SQLITE_DONE) return false;
  sqlite3_stmt* keypad = Statement("INSERT INTO keypad_words(rowid, keypad) VALUES(?1, ?2)");
  if (keypad == nullptr) return false;
  sqlite3_bind_int64(keypad, 1, rowId);
  // The keypad spellings KeypadWords makes of title, artist and album joined by spaces, the same
  // three columns the text index holds.
  BindText(keypad, 2, KeypadWords(file.title + " " + file.artist + " " + file.album));
  if (sqlite3_step(keypad) != SQLITE_DONE) return false;
  // The conditional picks which counter to increment.
  if (counts != nullptr) ++(id == 0 ? counts->added : counts->updated);
  return true;
}

// inBatch_ is cleared before the commit so a failed commit is not retried; the rollback then drops
// every write of the batch. No open batch is a success.
bool LibraryStore::CommitBatch() {
  if (!inBatch_) return true;
  inBatch_ = false;
  if (Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

// Order matters: the batch is committed first, since SQLite cannot nest transactions; then places
// and history move to moved files before the gone rows are deleted, and word rows go before tracks
// because their ids are found in tracks. scannedDrives lists the first characters of scanned
// paths: with "CD", a track whose path starts with E is neither deleted nor taken as gone.
bool LibraryStore::EndScan(ScanCounts* counts, const std::string& scannedDrives) {
  if (!CommitBatch()) return false;
  if (!Execute("BEGIN IMMEDIATE")) return false;
  auto fail = [this] {
    Execute("ROLLBACK");
    return false;
  };
  // A file added in this scan with the tags and length of one that is gone is that file, moved.
  constexpr const char* kSameFile =
      "fresh.scan_added = ?1 AND gone.scan_seen <> ?1 AND instr(?2, substr(gone.path, 1, 1)) > 0 "
      "AND fresh.title = gone.title AND "
      "fresh.artist = gone.artist AND fresh.album = gone.album AND "
      "fresh.length_ms = gone.length_ms";
  // Resume points and bookmarks of a gone track follow it to its new path; if this statement
  // cannot be prepared, places are left as they are and the scan still ends.
  sqlite3_stmt* places = Statement(
      std::string("UPDATE places SET path = fresh.path FROM tracks AS fresh, tracks AS gone "
                  "WHERE places.path = gone.path AND ") +
      kSameFile);
  sqlite3_stmt* history = nullptr;
  if (places != nullptr) {
    sqlite3_bind_int64(places, 1, scanMark_);
    BindText(places, 2, scannedDrives);
    if (sqlite3_step(places) != SQLITE_DONE) return fail();
  }
  history = Statement(std::string("UPDATE tracks AS fresh SET play_count = gone.play_count, "
                                  "skip_count = gone.skip_count, last_played = gone.last_played, "
                                  "added = gone.added, loudness_lufs = gone.loudness_lufs, "
                                  "loudness_peak = gone.loudness_peak FROM tracks AS gone WHERE ") +
                      kSameFile);
  if (history == nullptr) return fail();
  sqlite3_bind_int64(history, 1, scanMark_);
  BindText(history, 2, scannedDrives);
  if (sqlite3_step(history) != SQLITE_DONE) return fail();
  // The number of fresh tracks that took over a gone track's play counts, date added and loudness.
  std::int64_t moved = sqlite3_changes(db_);

  // Word rows of every track not seen on a scanned drive, including the old rows of moved files.
  for (const char* table : {"track_words", "keypad_words"}) {
    sqlite3_stmt* words =
        Statement(std::string("DELETE FROM ") + table +
                  " WHERE rowid IN (SELECT id FROM tracks WHERE scan_seen <> ?1 AND "
                  "instr(?2, substr(path, 1, 1)) > 0)");
    if (words == nullptr) return fail();
    sqlite3_bind_int64(words, 1, scanMark_);
    BindText(words, 2, scannedDrives);
    if (sqlite3_step(words) != SQLITE_DONE) return fail();
  }
  sqlite3_stmt* tracks =
      Statement("DELETE FROM tracks WHERE scan_seen <> ?1 AND instr(?2, substr(path, 1, 1)) > 0");
  if (tracks == nullptr) return fail();
  sqlite3_bind_int64(tracks, 1, scanMark_);
  BindText(tracks, 2, scannedDrives);
  if (sqlite3_step(tracks) != SQLITE_DONE) return fail();
  // Counts every deleted track, so a moved file appears both here and in counts->added.
  std::int64_t removed = sqlite3_changes(db_);
  if (!Execute("COMMIT")) return fail();
  // Example: 600 added, 300 updated and 150 removed make 1050, so both indexes are merged. This
  // runs after the commit, outside any transaction.
  if (counts != nullptr && counts->added + counts->updated + removed >= kChangesWorthMerging) {
    // Each batch left its own pieces of the word indexes; a search reads them all, so after a
    // large scan they are merged into one (a failure here loses nothing: searches stay right).
    Execute("INSERT INTO track_words(track_words) VALUES('optimize')");
    Execute("INSERT INTO keypad_words(keypad_words) VALUES('optimize')");
  }
  if (counts != nullptr) {
    // Each moved file was counted once as added and once as removed; clamping by the smallest
    // keeps every counter from going negative. Example: added 5, removed 3, moved 2 give added 3,
    // updated plus 2 and removed plus 1.
    moved = std::min<std::int64_t>({moved, counts->added, removed});
    counts->added -= moved;
    counts->updated += moved;
    counts->removed += removed - moved;
  }
  return true;
}

// ---- Reading ----------------------------------------------------------------------------------

LibraryCounts LibraryStore::Counts() {
  // One query counts all tracks, distinct artists ignoring case, and distinct albums by name and
  // owner; empty names are not counted. A failure leaves all three zero.
  LibraryCounts counts;
  sqlite3_stmt* statement = Statement(
      "SELECT COUNT(*), "
      "(SELECT COUNT(*) FROM (SELECT 1 FROM tracks WHERE artist <> '' "
      "GROUP BY artist COLLATE NOCASE)), "
      "(SELECT COUNT(*) FROM (SELECT 1 FROM tracks WHERE album <> '' "
      "GROUP BY album COLLATE NOCASE, " +
      std::string(kAlbumOwner) + " COLLATE NOCASE)) FROM tracks");
  if (statement != nullptr && sqlite3_step(statement) == SQLITE_ROW) {
    counts.tracks = sqlite3_column_int64(statement, 0);
    counts.artists = sqlite3_column_int64(statement, 1);
    counts.albums = sqlite3_column_int64(statement, 2);
  }
  if (statement != nullptr) sqlite3_reset(statement);
  return counts;
}

// Each row carries the group's name, its latest year, its track count and, only for albums, the
// owner (otherwise ''). Years list newest first, names alphabetically ignoring case; offset and
// limit read one page.
std::vector<GroupRow> LibraryStore::Groups(GroupKind kind, const TrackFilter& filter, int offset,
                                           int limit) {
  std::string column = GroupColumn(kind);
  std::string grouping = Grouping(kind);
  std::string order = kind == GroupKind::Years ? column + " DESC" : grouping;
  std::string owner = kind == GroupKind::Albums ? kAlbumOwner : "''";
  sqlite3_stmt* statement =
      Statement("SELECT " + column + ", MAX(year), COUNT(*), " + owner + " FROM tracks" +
                FilterClause(filter, nullptr) + " GROUP BY " + grouping + " ORDER BY " + order +
                " LIMIT ?5 OFFSET ?6");
  std::vector<GroupRow> rows;
  if (statement == nullptr) return rows;
  BindFilter(statement, filter);
  sqlite3_bind_int(statement, 5, limit);
  sqlite3_bind_int(statement, 6, offset);
  while (sqlite3_step(statement) == SQLITE_ROW) {
    GroupRow row;
    row.name = Text(statement, 0);
    row.year = sqlite3_column_int(statement, 1);
    row.tracks = sqlite3_column_int64(statement, 2);
    row.albumOwner = Text(statement, 3);
    rows.push_back(std::move(row));
  }
  sqlite3_reset(statement);
  return rows;
}

// Uses the same filter and grouping as Groups, so the count equals the number of rows Groups can
// return.
std::int64_t LibraryStore::GroupCount(GroupKind kind, const TrackFilter& filter) {
  std::string grouping = Grouping(kind);
  sqlite3_stmt* statement =
      Statement("SELECT COUNT(*) FROM (SELECT 1 FROM tracks" + FilterClause(filter, nullptr) +
                " GROUP BY " + grouping + ")");
  if (statement == nullptr) return 0;
  BindFilter(statement, filter);
  std::int64_t count =
      sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  sqlite3_reset(statement);
  return count;
}

// Reads columns in kTrackColumns order, steps to the end and resets the statement for reuse; a
// null statement gives no rows.
std::vector<TrackRow> LibraryStore::ReadTracks(sqlite3_stmt* statement) {
  std::vector<TrackRow> rows;
  if (statement == nullptr) return rows;
  while (sqlite3_step(statement) == SQLITE_ROW) {
    TrackRow row;
    row.id = sqlite3_column_int64(statement, 0);
    row.path = Text(statement, 1);
    row.title = Text(statement, 2);
    row.artist = Text(statement, 3);
    row.album = Text(statement, 4);
    row.year = sqlite3_column_int(statement, 5);
    row.track = sqlite3_column_int(statement, 6);
    row.disc = sqlite3_column_int(statement, 7);
    row.lengthMillis = sqlite3_column_int64(statement, 8);
    row.playCount = sqlite3_column_int(statement, 9);
    row.skipCount = sqlite3_column_int(statement, 10);
    rows.push_back(std::move(row));
  }
  sqlite3_reset(statement);
  return rows;
}

// OrderCondition's narrowing joins the filter's WHERE, and LIMIT and OFFSET take ?5 and ?6 after
// the filter's placeholders.
std::vector<TrackRow> LibraryStore::Tracks(const TrackFilter& filter, TrackOrder order, int offset,
                                           int limit) {
  sqlite3_stmt* statement = Statement(std::string("SELECT ") + kTrackColumns + " FROM tracks AS t" +
                                      FilterClause(filter, OrderCondition(order)) +
                                      OrderClause(order) + " LIMIT ?5 OFFSET ?6");
  if (statement == nullptr) return {};
  BindFilter(statement, filter);
  sqlite3_bind_int(statement, 5, limit);
  sqlite3_bind_int(statement, 6, offset);
  return ReadTracks(statement);
}

// FilterClause writes unqualified column names, so the same WHERE serves here without the t alias.
std::int64_t LibraryStore::TrackCount(const TrackFilter& filter, TrackOrder order) {
  sqlite3_stmt* statement =
      Statement("SELECT COUNT(*) FROM tracks" + FilterClause(filter, OrderCondition(order)));
  if (statement == nullptr) return 0;
  BindFilter(statement, filter);
  std::int64_t count =
      sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : 0;
  sqlite3_reset(statement);
  return count;
}

// Every word must start a word somewhere in title, artist or album, not necessarily in one column.
// Rows come in track id order, not by relevance, so the index is read in rowid order and stops at
// the page's limit.
std::vector<TrackRow> LibraryStore::Search(const std::string& text, int offset, int limit) {
  std::string query = PrefixQuery("title artist album", text);
  if (query.empty()) return {};
  sqlite3_stmt* statement = Statement(
      std::string("SELECT ") + kTrackColumns +
      " FROM track_words AS w JOIN tracks AS t ON t.id = w.rowid WHERE track_words MATCH ?1 "
      "ORDER BY w.rowid LIMIT ?2 OFFSET ?3");
  if (statement == nullptr) return {};
  BindText(statement, 1, query);
  sqlite3_bind_int(statement, 2, limit);
  sqlite3_bind_int(statement, 3, offset);
  return ReadTracks(statement);
}

// Digits that IsKeypadQuery rejects give no rows. The digits become one quoted prefix term: "228"*
// matches any track with a keypad word starting 228.
std::vector<TrackRow> LibraryStore::SearchKeypad(const std::string& digits, int offset, int limit) {
  if (!IsKeypadQuery(digits)) return {};
  sqlite3_stmt* statement = Statement(
      std::string("SELECT ") + kTrackColumns +
      " FROM keypad_words AS w JOIN tracks AS t ON t.id = w.rowid WHERE keypad_words MATCH ?1 "
      "ORDER BY w.rowid LIMIT ?2 OFFSET ?3");
  if (statement == nullptr) return {};
  BindText(statement, 1, "\"" + digits + "\"*");
  sqlite3_bind_int(statement, 2, limit);
  sqlite3_bind_int(statement, 3, offset);
  return ReadTracks(statement);
}

// An unknown path gives a default TrackRow.
TrackRow LibraryStore::TrackAt(const std::string& path) {
  sqlite3_stmt* statement =
      Statement(std::string("SELECT ") + kTrackColumns + " FROM tracks AS t WHERE t.path = ?1");
  if (statement == nullptr) return {};
  BindText(statement, 1, path);
  std::vector<TrackRow> rows = ReadTracks(statement);
  return rows.empty() ? TrackRow{} : rows.front();
}

// ---- What playing teaches --------------------------------------------------------------------

bool LibraryStore::CountListening(const std::string& path, Listening listening,
                                  std::int64_t nowSeconds) {
  // True only when a row changed, so a path outside the library gives false; a skip leaves
  // last_played as it was.
  sqlite3_stmt* statement =
      Statement(listening == Listening::Played
                    ? "UPDATE tracks SET play_count = play_count + 1, last_played = ?2 "
                      "WHERE path = ?1"
                    : "UPDATE tracks SET skip_count = skip_count + 1 WHERE path = ?1");
  if (statement == nullptr) return false;
  BindText(statement, 1, path);
  if (listening == Listening::Played) sqlite3_bind_int64(statement, 2, nowSeconds);
  bool done = sqlite3_step(statement) == SQLITE_DONE && sqlite3_changes(db_) > 0;
  sqlite3_reset(statement);
  return done;
}

// ---- Places in files ---------------------------------------------------------------------------

std::int64_t LibraryStore::ResumePoint(const std::string& path) {
  // The newest resume place by id, or -1 when the path has none.
  sqlite3_stmt* find = Statement(
      "SELECT position_ms FROM places WHERE kind = ?1 AND path = ?2 ORDER BY id DESC LIMIT 1");
  if (find == nullptr) return -1;
  BindText(find, 1, kResumeKind);
  BindText(find, 2, path);
  const std::int64_t position =
      sqlite3_step(find) == SQLITE_ROW ? sqlite3_column_int64(find, 0) : -1;
  sqlite3_reset(find);
  return position;
}

// Delete and insert run in one BEGIN IMMEDIATE transaction, so after a successful call a path has
// at most one resume place; a negative position only deletes. While a scan batch is open, BEGIN
// fails and nothing is written.
bool LibraryStore::SetResumePoint(const std::string& path, std::int64_t positionMillis,
                                  std::int64_t nowSeconds) {
  if (!Execute("BEGIN IMMEDIATE")) return false;
  sqlite3_stmt* forget = Statement("DELETE FROM places WHERE kind = ?1 AND path = ?2");
  bool done = forget != nullptr;
  if (done) {
    BindText(forget, 1, kResumeKind);
    BindText(forget, 2, path);
    done = sqlite3_step(forget) == SQLITE_DONE;
    sqlite3_reset(forget);
  }
  if (done && positionMillis >= 0) {
    sqlite3_stmt* keep =
        Statement("INSERT INTO places(path, kind, position_ms, created) VALUES(?1, ?2, ?3, ?4)");
    done = keep != nullptr;
    if (done) {
      BindText(keep, 1, path);
      BindText(keep, 2, kResumeKind);
      sqlite3_bind_int64(keep, 3, positionMillis);
      sqlite3_bind_int64(keep, 4, nowSeconds);
      done = sqlite3_step(keep) == SQLITE_DONE;
      sqlite3_reset(keep);
    }
  }
  if (!done) {
    Execute("ROLLBACK");
    return false;
  }
  if (Execute("COMMIT")) return true;
  Execute("ROLLBACK");
  return false;
}

// Every call adds a row, even for a path and position already bookmarked; the label comes from
// bookmark.title.
bool LibraryStore::AddBookmark(const Place& bookmark) {
  sqlite3_stmt* add = Statement(
      "INSERT INTO places(path, kind, position_ms, created, label) VALUES(?1, ?2, ?3, ?4, ?5)");
  if (add == nullptr) return false;
  BindText(add, 1, bookmark.path);
  BindText(add, 2, kBookmarkKind);
  sqlite3_bind_int64(add, 3, bookmark.positionMillis);
  sqlite3_bind_int64(add, 4, bookmark.created);
  BindText(add, 5, bookmark.title);
  const bool done = sqlite3_step(add) == SQLITE_DONE;
  sqlite3_reset(add);
  return done;
}

// Listed in the order they were added.
std::vector<LibraryStore::Place> LibraryStore::Bookmarks() {
  std::vector<Place> bookmarks;
  sqlite3_stmt* list = Statement(
      "SELECT id, path, position_ms, label, created FROM places WHERE kind = ?1 ORDER BY id");
  if (list == nullptr) return bookmarks;
  BindText(list, 1, kBookmarkKind);
  while (sqlite3_step(list) == SQLITE_ROW) {
    Place place;
    place.id = sqlite3_column_int64(list, 0);
    place.path = Text(list, 1);
    place.positionMillis = sqlite3_column_int64(list, 2);
    place.title = Text(list, 3);
    place.created = sqlite3_column_int64(list, 4);
    bookmarks.push_back(std::move(place));
  }
  sqlite3_reset(list);
  return bookmarks;
}

// The kind check keeps an id of a resume place from being deleted; an id that matches nothing
// still returns true.
bool LibraryStore::DeleteBookmark(std::int64_t id) {
  sqlite3_stmt* forget = Statement("DELETE FROM places WHERE kind = ?1 AND id = ?2");
  if (forget == nullptr) return false;
  BindText(forget, 1, kBookmarkKind);
  sqlite3_bind_int64(forget, 2, id);
  const bool done = sqlite3_step(forget) == SQLITE_DONE;
  sqlite3_reset(forget);
  return done;
}

// ---- Measured loudness ------------------------------------------------------------------------

std::optional<LibraryStore::Loudness> LibraryStore::MeasuredLoudness(const std::string& path,
                                                                     std::int64_t sizeBytes,
                                                                     std::int64_t modifiedNanos) {
  // Found only while the file's size and modification time match those stored and the row is not
  // tagged; a changed file gives nullopt.
  sqlite3_stmt* find = Statement(
      "SELECT lufs, peak, true_peak FROM measured_loudness WHERE path = ?1 AND size = ?2 AND "
      "mtime_ns = ?3 AND tagged = 0");
  if (find == nullptr) return std::nullopt;
  BindText(find, 1, path);
  sqlite3_bind_int64(find, 2, sizeBytes);
  sqlite3_bind_int64(find, 3, modifiedNanos);
  std::optional<Loudness> found;
  if (sqlite3_step(find) == SQLITE_ROW) {
    found = Loudness{sqlite3_column_double(find, 0), sqlite3_column_double(find, 1),
                     sqlite3_column_int(find, 2) != 0};
  }
  sqlite3_reset(find);
  return found;
}

// One row per path; a new measurement replaces the old one and its stamps.
bool LibraryStore::PutMeasuredLoudness(const std::string& path, std::int64_t sizeBytes,
                                       std::int64_t modifiedNanos, const Loudness& loudness,
                                       bool tagged) {
  sqlite3_stmt* put = Statement(
      "INSERT INTO measured_loudness(path, size, mtime_ns, lufs, peak, true_peak, tagged) "
      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7) ON CONFLICT(path) DO UPDATE SET size = ?2, "
      "mtime_ns = ?3, lufs = ?4, peak = ?5, true_peak = ?6, tagged = ?7");
  if (put == nullptr) return false;
  BindText(put, 1, path);
  sqlite3_bind_int64(put, 2, sizeBytes);
  sqlite3_bind_int64(put, 3, modifiedNanos);
  sqlite3_bind_double(put, 4, loudness.lufs);
  sqlite3_bind_double(put, 5, loudness.peak);
  sqlite3_bind_int(put, 6, loudness.truePeakMeasured ? 1 : 0);
  sqlite3_bind_int(put, 7, tagged ? 1 : 0);
  const bool done = sqlite3_step(put) == SQLITE_DONE;
  sqlite3_reset(put);
  return done;
}

// Tracks with no row matching their current size and modification time, lowest id first, up to
// limit. A row stored as tagged counts as measured here, though MeasuredLoudness never returns it.
std::vector<LibraryStore::FileStamp> LibraryStore::UnmeasuredTracks(int limit) {
  std::vector<FileStamp> tracks;
  sqlite3_stmt* list = Statement(
      "SELECT t.path, t.size, t.mtime_ns FROM tracks AS t LEFT JOIN measured_loudness AS m "
      "ON m.path = t.path AND m.size = t.size AND m.mtime_ns = t.mtime_ns "
      "WHERE m.path IS NULL ORDER BY t.id LIMIT ?1");
  if (list == nullptr) return tracks;
  sqlite3_bind_int(list, 1, limit);
  while (sqlite3_step(list) == SQLITE_ROW) {
    tracks.push_back(
        FileStamp{Text(list, 0), sqlite3_column_int64(list, 1), sqlite3_column_int64(list, 2)});
  }
  sqlite3_reset(list);
  return tracks;
}

}  // namespace player::library
