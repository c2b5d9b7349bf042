// The library as the player keeps it: scanning a small tree made by the real encoders, what a
// rescan reads again, moved and removed files, files whose tags cannot be read, a damaged
// database, searches, pages of lists, and the play and skip counts of what the player plays.
#include "player/library/library.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "platform/tracks/loudness.h"
#include "player/library/keypad_words.h"
#include "player/library/library_store.h"
#include "tests/library/music_library.h"
#include "tests/support/scratch_disk.h"
#include "tests/support/test_phone.h"

namespace {

using namespace std::chrono_literals;

using player::library::GroupKind;
using player::library::LibraryStore;
using player::library::TrackFilter;
using player::library::TrackOrder;
using player::library::TrackRow;

// Collects the rows' titles as a set, so a comparison ignores the order the store returns them in,
// and a title that repeats counts once.
std::set<std::string> Titles(const std::vector<TrackRow>& rows) {
  std::set<std::string> titles;
  for (const TrackRow& row : rows) titles.insert(row.title);
  return titles;
}

// Writes the bytes to a host file, first making any missing folders. An existing file is
// overwritten, and an empty string leaves a file of zero bytes.
void WriteBytes(const std::string& hostPath, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(hostPath).parent_path());
  std::ofstream(hostPath, std::ios::binary) << bytes;
}

// Fixture that gives each test a mapped drive 1 as its music folder and a database file under the
// test root. The helpers below scan that drive into the database and reopen it for checks.
class LibraryScan : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    music_ = MapDrive(1);
    database_ = Root() + "/library.db";
  }
  // Clears the library file that the player tests set, before the phone itself is torn down.
  void TearDown() override {
    player::SetLibraryFile({});
    TestPhone::TearDown();
  }
  // Encodes the four tagged tones of the shared list onto drive 1, each lasting the given seconds.
  // An encoder failure names the file that failed.
  void MakeFourFormats(double seconds = 1.0) {
    for (library_test::TaggedTone tone : library_test::FourFormats()) {
      tone.seconds = seconds;
      ASSERT_TRUE(library_test::Encode(music_, tone)) << tone.file;
    }
  }
  // Runs one scan into the database and returns its summary. A failed scan is reported with its
  // error, but the summary is still returned, so the caller's checks on its counts still run.
  player::LibraryScanSummary Scan() {
    player::LibraryScanSummary summary;
    EXPECT_TRUE(player::ScanLibraryNow(database_, &summary)) << summary.error;
    return summary;
  }
  // Expects an empty notice. The damage cases show that a rebuild gives a one-line notice, so this
  // also checks that the file opened whole.
  std::unique_ptr<LibraryStore> OpenStore() {
    std::string notice;
    std::unique_ptr<LibraryStore> store = LibraryStore::Open(database_, &notice);
    EXPECT_EQ(notice, "");
    return store;
  }
  // All tracks in album order from the first row. A page of 1000 is more than any test here puts
  // on its drives.
  static std::vector<TrackRow> AllTracks(LibraryStore* store) {
    return store->Tracks(TrackFilter{}, TrackOrder::AlbumOrder, 0, 1000);
  }

  std::string music_;
  std::string database_;
};

TEST_F(LibraryScan, ListsEveryFormatWithItsTagsAndLength) {
  MakeFourFormats();
  player::LibraryScanSummary summary = Scan();
  EXPECT_EQ(summary.tracks, 4);
  EXPECT_EQ(summary.added, 4);
  auto store = OpenStore();
  TrackRow queen = store->TrackAt("1:\\Abba\\02 Queen.mp3");
  EXPECT_EQ(queen.title, "Dancing Queen");
  EXPECT_EQ(queen.artist, "ABBA");
  EXPECT_EQ(queen.album, "Arrival");
  EXPECT_EQ(queen.year, 1976);
  EXPECT_EQ(queen.track, 2);
  for (const TrackRow& row : AllTracks(store.get())) {
    // Each tone was encoded to last one second, so every format's stored length must be within 100
    // ms of 1000.
    EXPECT_NEAR(row.lengthMillis, 1000, 100) << row.path;
  }
  // The Cyrillic and accented tags are expected back unchanged from the Ogg and M4A files alike.
  EXPECT_EQ(store->TrackAt("1:\\Other\\troll.ogg").artist, "Мумий Тролль");
  EXPECT_EQ(store->TrackAt("1:\\Other\\cafe.m4a").title, "Café del Mar");
  EXPECT_EQ(store->TrackAt("1:\\Abba\\01 Money.flac").album, "Arrival");
}

TEST_F(LibraryScan, RescanReadsAgainOnlyTheFilesThatChanged) {
  MakeFourFormats();
  Scan();
  // A second scan over unchanged files changes nothing: no row is added, updated or removed.
  player::LibraryScanSummary again = Scan();
  EXPECT_EQ(again.tracks, 4);
  EXPECT_EQ(again.added + again.updated + again.removed, 0);

  // The third tone is encoded again with a new title and twice the length, so that one file on
  // disk differs and exactly one row is expected to change.
  library_test::TaggedTone retagged = library_test::FourFormats()[2];
  retagged.title = "Владивосток 2000";
  retagged.seconds = 2.0;
  ASSERT_TRUE(library_test::Encode(music_, retagged));
  player::LibraryScanSummary changed = Scan();
  EXPECT_EQ(changed.updated, 1);
  EXPECT_EQ(changed.added + changed.removed, 0);
  EXPECT_EQ(OpenStore()->TrackAt("1:\\Other\\troll.ogg").title, "Владивосток 2000");
}

TEST_F(LibraryScan, MovedFileKeepsItsPlayHistoryAndRemovedFileGoes) {
  MakeFourFormats();
  Scan();
  {
    auto store = OpenStore();
    // Two Played listenings give the file a play count of 2. The store closes at the end of the
    // block, before the files are moved.
    ASSERT_TRUE(
        store->CountListening("1:\\Abba\\02 Queen.mp3", LibraryStore::Listening::Played, 1));
    ASSERT_TRUE(
        store->CountListening("1:\\Abba\\02 Queen.mp3", LibraryStore::Listening::Played, 2));
  }
  // Moves one file to a new folder and name and deletes another. The scan must carry the moved row
  // over, with its history, as an update rather than an add, and drop the deleted file.
  std::filesystem::create_directories(music_ + "/Best");
  std::filesystem::rename(music_ + "/Abba/02 Queen.mp3", music_ + "/Best/queen.mp3");
  std::filesystem::remove(music_ + "/Other/cafe.m4a");

  player::LibraryScanSummary summary = Scan();
  EXPECT_EQ(summary.tracks, 3);
  EXPECT_EQ(summary.added, 0);
  EXPECT_EQ(summary.updated, 1);  // the move
  EXPECT_EQ(summary.removed, 1);
  auto store = OpenStore();
  EXPECT_EQ(store->TrackAt("1:\\Best\\queen.mp3").playCount, 2);
  // The old path and the removed file are expected to have no row, which TrackAt shows as an id of
  // 0.
  EXPECT_EQ(store->TrackAt("1:\\Abba\\02 Queen.mp3").id, 0);
  EXPECT_EQ(store->TrackAt("1:\\Other\\cafe.m4a").id, 0);
  // The removed file must be gone from the word search as well.
  EXPECT_TRUE(store->Search("cafe", 0, 10).empty());
}

TEST_F(LibraryScan, FilesWhoseTagsCannotBeReadAreListedByTheirNames) {
  // Four files no tag reader can make sense of: a tag header announcing far more than the file
  // holds, a fixed run of bytes, a file of zero bytes, and one holding only the four letters that
  // open an Ogg page. Each is still listed, titled by its file name without the ending.
  std::string hugeTag = "ID3\x04";
  hugeTag += std::string("\0\0\x7F\x7F\x7F\x7F", 6);  // a tag of about 256 MB, announced
  hugeTag += std::string(4096, 'x');
  std::string noise;
  // 5000 bytes from a repeatable formula, the same on every run.
  for (int i = 0; i < 5000; ++i) noise += static_cast<char>((i * 7919) & 0xFF);
  WriteBytes(music_ + "/bad/huge tag.mp3", hugeTag);
  WriteBytes(music_ + "/bad/noise.mp3", noise);
  WriteBytes(music_ + "/bad/empty.flac", "");
  WriteBytes(music_ + "/bad/cut.ogg", "OggS");
  player::LibraryScanSummary summary = Scan();
  EXPECT_EQ(summary.tracks, 4);
  EXPECT_EQ(Titles(AllTracks(OpenStore().get())),
            (std::set<std::string>{"huge tag", "noise", "empty", "cut"}));
}

TEST_F(LibraryScan, TracksOfADriveThatIsNotThereStayUntilItIsBack) {
  MakeFourFormats();
  // Drive 2 holds a fifth track, so the first scan counts 5.
  std::string card = MapDrive(2);
  library_test::TaggedTone onCard{"song.ogg", "Card Song", "Card Artist", "Card Album", 2020, 1};
  ASSERT_TRUE(library_test::Encode(card, onCard));
  EXPECT_EQ(Scan().tracks, 5);
  // Unmapping every drive and mapping back only 0 and 1 leaves drive 2 absent. Its row is expected
  // to stay, not be counted as removed, and keep its title.
  fw::host::UnmapDrives();
  MapDrive(0);
  MapDrive(1);
  player::LibraryScanSummary withoutCard = Scan();
  EXPECT_EQ(withoutCard.tracks, 5);
  EXPECT_EQ(withoutCard.removed, 0);
  EXPECT_EQ(OpenStore()->TrackAt("2:\\song.ogg").title, "Card Song");
}

// A library written before the keypad words had a table of their own: its tracks, counts and
// both searches are there after the upgrade.
TEST_F(LibraryScan, LibraryOfTheFirstSchemaIsUpgradedWithItsTracksAndCounts) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
  // The first schema keeps the keypad spellings as a column of the words table. In a raw string
  // the single backslashes of the path are literal, so they are the same text as the escaped path
  // asked for below. Row 7 carries a play count of 3 to check after the upgrade.
  const char* firstSchema = R"sql(
CREATE TABLE tracks(id INTEGER PRIMARY KEY, path TEXT NOT NULL UNIQUE,
  title TEXT NOT NULL DEFAULT '', artist TEXT NOT NULL DEFAULT '',
  album_artist TEXT NOT NULL DEFAULT '', album TEXT NOT NULL DEFAULT '',
  disc INTEGER NOT NULL DEFAULT 0, track INTEGER NOT NULL DEFAULT 0,
  year INTEGER NOT NULL DEFAULT 0, genre TEXT NOT NULL DEFAULT '',
  length_ms INTEGER NOT NULL DEFAULT 0, format TEXT NOT NULL DEFAULT '',
  size INTEGER NOT NULL DEFAULT 0, mtime_ns INTEGER NOT NULL DEFAULT 0,
  added INTEGER NOT NULL DEFAULT 0, has_cover INTEGER NOT NULL DEFAULT 0,
  play_count INTEGER NOT NULL DEFAULT 0, skip_count INTEGER NOT NULL DEFAULT 0,
  last_played INTEGER NOT NULL DEFAULT 0, loudness_lufs REAL, loudness_peak REAL,
  scan_seen INTEGER NOT NULL DEFAULT 0, scan_added INTEGER NOT NULL DEFAULT 0);
CREATE VIRTUAL TABLE track_words USING fts5(
  title, artist, album, keypad, tokenize = 'unicode61 remove_diacritics 2', prefix = '1 2 3');
INSERT INTO tracks(id, path, title, artist, album, play_count)
  VALUES(7, '1:\Abba\02 Queen.mp3', 'Dancing Queen', 'ABBA', 'Arrival', 3);
INSERT INTO track_words(rowid, title, artist, album, keypad)
  VALUES(7, 'Dancing Queen', 'ABBA', 'Arrival', '3262464 783836 2222 2774825');
PRAGMA user_version = 1;
)sql";
  ASSERT_EQ(sqlite3_exec(db, firstSchema, nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);

  std::string notice;
  std::unique_ptr<LibraryStore> store = LibraryStore::Open(database_, &notice);
  ASSERT_NE(store, nullptr);
  // Existing, together with an empty notice, means the store upgraded the file in place instead of
  // moving it aside.
  EXPECT_EQ(store->HowOpened(), LibraryStore::Opened::Existing) << notice;
  EXPECT_EQ(notice, "");
  // 7838 is the start of 783836, the second word of the stored keypad text, so the keypad search
  // finds row 7 by a word prefix, and its play count of 3 comes with it.
  std::vector<TrackRow> byDigits = store->SearchKeypad("7838", 0, 10);
  ASSERT_EQ(byDigits.size(), 1u);
  EXPECT_EQ(byDigits[0].title, "Dancing Queen");
  EXPECT_EQ(byDigits[0].playCount, 3);
  // arri is a prefix of the album word in the same row.
  EXPECT_EQ(store->Search("arri", 0, 10).size(), 1u);
  // The store is closed before the scan, which opens the same file itself.
  store.reset();
  // The scan that follows keeps using the upgraded file.
  MakeFourFormats();
  Scan();
  store = OpenStore();
  EXPECT_EQ(store->SearchKeypad("2222", 0, 10).size(), 2u);  // both of ABBA's songs
  // The Queen row, found by the same path the first schema held, keeps its play count of 3 after
  // the scan adds the other tones.
  EXPECT_EQ(store->TrackAt("1:\\Abba\\02 Queen.mp3").playCount, 3);
}

// One way of damaging a database file, with a name for the case.
struct DamageCase {
  const char* name;
  void (*damage)(const std::string& file);
};

// 8192 bytes of a single letter, with no database header at all.
void WriteGarbage(const std::string& file) {
  WriteBytes(file, std::string(8192, 'G'));
}

// A readable database that claims schema version 99, higher than the store knows. The test expects
// this to be handled like any other damage.
void WriteNewerSchema(const std::string& file) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "PRAGMA user_version = 99;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Keeps only the first 100 bytes of the scanned database, far too few to hold even one database
// page.
void CutShort(const std::string& file) {
  std::string bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  WriteBytes(file, bytes.substr(0, 100));
}

class DamagedLibrary : public LibraryScan, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedLibrary, IsMovedAsideAndMadeAnewWithOneNotice) {
  MakeFourFormats();
  Scan();
  // The write-ahead log and shared-memory files the scan may leave are removed first, so only the
  // damaged main file is there to open.
  std::filesystem::remove(database_ + "-wal");
  std::filesystem::remove(database_ + "-shm");
  GetParam().damage(database_);
  std::string notice;
  std::unique_ptr<LibraryStore> store = LibraryStore::Open(database_, &notice);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->HowOpened(), LibraryStore::Opened::Rebuilt);
  // The notice must name the file the damaged one was moved to, and it must be a single line.
  EXPECT_NE(notice.find("library.db.broken"), std::string::npos) << notice;
  EXPECT_EQ(notice.find('\n'), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(database_ + ".broken"));
  store.reset();
  // The rebuilt library starts empty, so the next scan adds all four tracks again.
  EXPECT_EQ(Scan().added, 4);
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedLibrary,
                         ::testing::Values(DamageCase{"Garbage", WriteGarbage},
                                           DamageCase{"NewerSchema", WriteNewerSchema},
                                           DamageCase{"CutShort", CutShort}),
                         [](const auto& info) { return std::string(info.param.name); });

// One search text and the set of titles it must find; an empty set means no match.
struct SearchCase {
  const char* name;
  const char* query;
  std::set<std::string> titles;
};

class LibrarySearch : public LibraryScan, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(LibrarySearch, FindsTracksByTheStartOfWordsInAnyCaseAccentAndScript) {
  MakeFourFormats();
  Scan();
  EXPECT_EQ(Titles(OpenStore()->Search(GetParam().query, 0, 100)), GetParam().titles);
}

// A match is the start of a word in the title, artist or album. ÉNERG finds the artist Énergie
// with case and accent folded, and морс finds the start of the album Морская. ancing, which lies
// inside Dancing, finds nothing. A leading double quote must be taken as text, not as query
// syntax.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibrarySearch,
    ::testing::Values(SearchCase{"LowerCaseArtist", "abba", {"Money Money Money", "Dancing Queen"}},
                      SearchCase{"TwoWordsBothNeeded", "abba que", {"Dancing Queen"}},
                      SearchCase{"WithoutTheAccent", "cafe", {"Café del Mar"}},
                      SearchCase{"AccentOnTheQuery", "ÉNERG", {"Café del Mar"}},
                      SearchCase{"CyrillicAnyCase", "мумий", {"Утекай"}},
                      SearchCase{"AlbumWord", "морс", {"Утекай"}},
                      SearchCase{"MiddleOfAWordIsNoMatch", "ancing", {}},
                      SearchCase{
                          "QuotesAreText", "\"abba", {"Money Money Money", "Dancing Queen"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(LibraryScan, KeypadDigitsFindTheStartOfAnyWord) {
  MakeFourFormats();
  Scan();
  auto store = OpenStore();
  // 2222 starts the artist word of both Abba folder tracks. In the KeypadSpelling cases, 5654 is a
  // prefix of 56544, the Cyrillic artist's first word, and 2233 spells Café. No word here starts
  // with 0.
  EXPECT_EQ(Titles(store->SearchKeypad("2222", 0, 100)),
            (std::set<std::string>{"Money Money Money", "Dancing Queen"}));
  EXPECT_EQ(Titles(store->SearchKeypad("5654", 0, 100)), (std::set<std::string>{"Утекай"}));
  EXPECT_EQ(Titles(store->SearchKeypad("2233", 0, 100)), (std::set<std::string>{"Café del Mar"}));
  EXPECT_TRUE(store->SearchKeypad("0", 0, 100).empty());
}

TEST_F(LibraryScan, ListsComeInPagesInNameAndAlbumOrder) {
  MakeFourFormats();
  Scan();
  auto store = OpenStore();
  // The four tones come from three artists. The first in name order is the artist of the Abba
  // folder, with its two tracks.
  std::vector<player::library::GroupRow> artists =
      store->Groups(GroupKind::Artists, TrackFilter{}, 0, 10);
  ASSERT_EQ(artists.size(), 3u);
  EXPECT_EQ(artists[0].name, "ABBA");
  EXPECT_EQ(artists[0].tracks, 2);
  // The artist filter is given in lower case and is still expected to match, leaving that artist's
  // one album.
  TrackFilter abba;
  abba.byArtist = true;
  abba.artist = "abba";
  std::vector<player::library::GroupRow> albums = store->Groups(GroupKind::Albums, abba, 0, 10);
  ASSERT_EQ(albums.size(), 1u);
  EXPECT_EQ(albums[0].name, "Arrival");
  EXPECT_EQ(albums[0].year, 1976);
  TrackFilter arrival = abba;
  arrival.byAlbum = true;
  arrival.album = "Arrival";
  // A page starting at offset 1 with room for 1 holds the second track in album order, track
  // number 2.
  std::vector<TrackRow> secondPage = store->Tracks(arrival, TrackOrder::AlbumOrder, 1, 1);
  ASSERT_EQ(secondPage.size(), 1u);
  EXPECT_EQ(secondPage[0].title, "Dancing Queen");
  EXPECT_EQ(store->TrackCount(arrival, TrackOrder::AlbumOrder), 2);
  // The tones carry three distinct years: 1976, 1997 and 2001.
  EXPECT_EQ(store->GroupCount(GroupKind::Years, TrackFilter{}), 3);
  EXPECT_EQ(store->Counts().albums, 3);
}

// Two artists' albums of one name are two albums, each with only its own tracks.
TEST_F(LibraryScan, AlbumsOfOneNameByTwoArtistsStayApart) {
  MakeFourFormats();
  // Two more tones whose album names differ only in case, each by its own artist.
  for (const library_test::TaggedTone& tone :
       {library_test::TaggedTone{"Hits/a.ogg", "Alpha", "First Band", "Greatest Hits", 1990, 1},
        library_test::TaggedTone{"Hits/b.ogg", "Beta", "Second Band", "greatest hits", 1995, 1}}) {
    ASSERT_TRUE(library_test::Encode(music_, tone));
  }
  Scan();
  auto store = OpenStore();
  std::vector<player::library::GroupRow> albums =
      store->Groups(GroupKind::Albums, TrackFilter{}, 0, 10);
  std::vector<std::string> owners;
  for (const player::library::GroupRow& album : albums) {
    // Each album group carries its owner. Filtering by name and owner together must return only
    // that owner's single track.
    if (album.name == "Greatest Hits" || album.name == "greatest hits") {
      owners.push_back(album.albumOwner);
      TrackFilter only;
      only.byAlbum = true;
      only.album = album.name;
      only.albumOwner = album.albumOwner;
      std::vector<TrackRow> tracks = store->Tracks(only, TrackOrder::AlbumOrder, 0, 10);
      ASSERT_EQ(tracks.size(), 1u) << album.albumOwner;
      EXPECT_EQ(tracks[0].artist, album.albumOwner);
    }
  }
  EXPECT_EQ(owners, (std::vector<std::string>{"First Band", "Second Band"}));
  // The three albums of the four formats plus the two kept apart make five, both as a group count
  // and in the overall counts.
  EXPECT_EQ(store->GroupCount(GroupKind::Albums, TrackFilter{}), 5);
  EXPECT_EQ(store->Counts().albums, 5);
}

TEST_F(LibraryScan, ALibraryOfTheSecondSchemaIsBroughtUpToDateKeepingItsTracksAndPlaces) {
  MakeFourFormats();
  Scan();
  // A resume point of 61000 ms is stored before the schema is wound back, to see it survive the
  // upgrade.
  ASSERT_TRUE(OpenStore()->SetResumePoint("1:\\Abba\\02 Queen.mp3", 61000, 5));
  // As a player of the second schema left it: no table of measured loudness.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
  // Dropping the loudness table and the places index, and setting version 2, makes the file look
  // as the second schema left it.
  EXPECT_EQ(sqlite3_exec(db,
                         "DROP TABLE measured_loudness; DROP INDEX places_by_kind; "
                         "PRAGMA user_version = 2",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  auto store = OpenStore();
  EXPECT_EQ(store->HowOpened(), LibraryStore::Opened::Existing) << "brought up, not rebuilt";
  EXPECT_EQ(AllTracks(store.get()).size(), 4u);
  EXPECT_EQ(store->ResumePoint("1:\\Abba\\02 Queen.mp3"), 61000);
  // Measured loudness is stored under the path with a size of 10 and a time of 20. Asking with
  // time 21 finds nothing, so a changed file is not expected to reuse an old measurement.
  ASSERT_TRUE(store->PutMeasuredLoudness("1:\\Abba\\02 Queen.mp3", 10, 20, {-20.5, 0.5, true}));
  const auto kept = store->MeasuredLoudness("1:\\Abba\\02 Queen.mp3", 10, 20);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->lufs, -20.5);
  EXPECT_FALSE(store->MeasuredLoudness("1:\\Abba\\02 Queen.mp3", 10, 21).has_value());
  store.reset();
  // Reading user_version straight from the file checks that the upgrade wrote the current version
  // number.
  ASSERT_EQ(sqlite3_open(database_.c_str(), &db), SQLITE_OK);
  sqlite3_stmt* version = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &version, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(version), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(version, 0), player::library::SCHEMA_VERSION);
  sqlite3_finalize(version);
  sqlite3_close(db);
}

TEST_F(LibraryScan, PlacesKeepOneResumePointAFileAndBookmarksInTheOrderMade) {
  auto store = OpenStore();
  // A second SetResumePoint for a path replaces the first. Storing -1 reads back as -1, the same
  // answer given at the end for a path that never had a resume point.
  ASSERT_TRUE(store->SetResumePoint("1:\\a.mp3", 1000, 1));
  ASSERT_TRUE(store->SetResumePoint("1:\\a.mp3", 2000, 2));
  EXPECT_EQ(store->ResumePoint("1:\\a.mp3"), 2000);
  ASSERT_TRUE(store->SetResumePoint("1:\\a.mp3", -1, 3));
  EXPECT_EQ(store->ResumePoint("1:\\a.mp3"), -1);
  // Bookmarks are added with id 0 and come back in the order made, each carrying its own id, which
  // is then used to delete the first.
  ASSERT_TRUE(store->AddBookmark({0, "1:\\b.mp3", 5000, "B", 7}));
  ASSERT_TRUE(store->AddBookmark({0, "1:\\a.mp3", 9000, "A", 8}));
  std::vector<LibraryStore::Place> bookmarks = store->Bookmarks();
  ASSERT_EQ(bookmarks.size(), 2u);
  EXPECT_EQ(bookmarks[0].title, "B");
  EXPECT_EQ(bookmarks[1].positionMillis, 9000);
  EXPECT_EQ(bookmarks[1].created, 8);
  ASSERT_TRUE(store->DeleteBookmark(bookmarks[0].id));
  bookmarks = store->Bookmarks();
  ASSERT_EQ(bookmarks.size(), 1u);
  EXPECT_EQ(bookmarks[0].path, "1:\\a.mp3");
  EXPECT_EQ(store->ResumePoint("1:\\b.mp3"), -1) << "a bookmark is no resume point";
}

// The player: what it plays is counted.
class LibraryPlayer : public LibraryScan {
 protected:
  // Lets the real-time scanning thread finish its start-up scan (bounded), running the loop.
  void AwaitScanEnd() {
    // At most 400 rounds of 25 ms sleep, about 10 seconds. It returns without failing either way,
    // and the caller's checks decide.
    for (int i = 0; i < 400; ++i) {
      RunUntilIdle();
      player::LibrarySnapshot now = player::LibraryNow(false);
      if (now.available && !now.scanning) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
};

TEST_F(LibraryPlayer, PlayedHalfwayCountsAsPlayedAndLeftEarlyAsSkipped) {
  // Four-second tones make half a track two seconds: one second of the first is a quarter, and
  // three and a half seconds of the second is past the half.
  MakeFourFormats(4.0);
  Scan();
  FillDriveZero();
  // A playlist on drive 0 with the two Abba folder tracks in order, each line ending in CR LF.
  WriteFile("0:\\list.m3u", "1:\\Abba\\01 Money.flac\r\n1:\\Abba\\02 Queen.mp3\r\n");
  player::SetLibraryFile(database_);
  StartPlayer("0:\\list.m3u");
  ASSERT_TRUE(PlayerRunning());
  AwaitScanEnd();
  Press('5');    // plays line 1
  Wait(1s);      // a second heard of four
  Press('6');    // the next track: line 1 was skipped
  Wait(3500ms);  // line 2 heard past its half
  // The counts are read from the file only after the player state is reset.
  player::ResetPlayerState();
  auto store = OpenStore();
  TrackRow money = store->TrackAt("1:\\Abba\\01 Money.flac");
  TrackRow queen = store->TrackAt("1:\\Abba\\02 Queen.mp3");
  EXPECT_EQ(money.playCount, 0);
  EXPECT_EQ(money.skipCount, 1);
  EXPECT_EQ(queen.playCount, 1);
  EXPECT_EQ(queen.skipCount, 0);
}

TEST_F(LibraryPlayer, AfterItsScanTheLibraryMeasuresTheLoudnessOfTracksWhoseTagsGiveNone) {
  MakeFourFormats(2.0);
  FillDriveZero();
  player::SetLibraryFile(database_);
  StartPlayer();
  AwaitScanEnd();
  // The scanner's thread measures on the real clock: bounded waits.
  bool done = false;
  for (int i = 0; i < 400 && !done; ++i) {
    RunUntilIdle();
    done = OpenStore()->UnmeasuredTracks(10).empty();
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  ASSERT_TRUE(done) << "every track measured";
  // The stored measurement is looked up by the host file's size and its modification time in
  // nanoseconds, the seconds times 1e9 plus the nanosecond part; for example, 5 s and 7 ns give
  // 5000000007.
  const std::string hostPath = music_ + "/Abba/01 Money.flac";
  struct stat st {};
  ASSERT_EQ(::stat(hostPath.c_str(), &st), 0);
  const auto kept = OpenStore()->MeasuredLoudness(
      "1:\\Abba\\01 Money.flac", static_cast<std::int64_t>(st.st_size),
      static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
  ASSERT_TRUE(kept.has_value());
  // Measuring the same file here must give exactly the integrated loudness the library stored.
  const std::optional<fw::MeasuredLoudness> measured = fw::MeasureLoudness(hostPath);
  ASSERT_TRUE(measured.has_value());
  EXPECT_DOUBLE_EQ(kept->lufs, measured->integratedLufs);
}

TEST_F(LibraryPlayer, ReadOnlyDataRootKeepsTheLibraryInMemoryForTheRunAndSaysSoOnce) {
  MakeFourFormats();
  // A 1 MiB scratch disk (1 << 20 bytes) made read-only. Where that can't be done, the test is
  // skipped.
  ScratchDisk disk(Root() + "/readonly", 1 << 20);
  if (!disk.MakeReadOnly()) GTEST_SKIP() << "no read-only folder can be had here";
  FillDriveZero();
  player::SetLibraryFile(Root() + "/readonly/library.db");
  ::testing::internal::CaptureStderr();
  StartPlayer();
  AwaitScanEnd();
  std::string said = ::testing::internal::GetCapturedStderr();
  // The library must be built in memory: four tracks, searchable, and no file created in the
  // read-only folder.
  EXPECT_EQ(player::LibraryNow(false).tracks, 4);
  EXPECT_EQ(player::SearchLibrary("queen", 10).size(), 1u);
  EXPECT_NE(said.find("kept in memory"), std::string::npos) << said;
  // find and rfind agree only when the message appears exactly once.
  EXPECT_EQ(said.find("kept in memory"), said.rfind("kept in memory"));
  EXPECT_FALSE(std::filesystem::exists(Root() + "/readonly/library.db"));
}

// A disk that fills up while a scan writes: the scan fails with the reason, and the library is
// the one the last whole scan left, readable and growing again once there is room.
TEST_F(LibraryScan, FullDiskDuringAScanLeavesThePreviousLibraryWhole) {
  // 8 MiB (8 << 20 bytes), enough room for the first scan's database.
  constexpr std::size_t kRoom = 8 << 20;
  ScratchDisk disk(Root() + "/small", kRoom);
  database_ = Root() + "/small/library.db";
  MakeFourFormats();
  EXPECT_EQ(Scan().tracks, 4);
  std::filesystem::create_directories(music_ + "/More");
  // 40 copies of one tone, so a scan with room to finish would hold 44 tracks.
  for (int copy = 0; copy < 40; ++copy) {
    std::filesystem::copy_file(music_ + "/Other/troll.ogg",
                               music_ + "/More/copy" + std::to_string(copy) + ".ogg");
  }
  // With the disk full, the scan must fail and report its reason.
  disk.Fill();
  player::LibraryScanSummary summary;
  EXPECT_FALSE(player::ScanLibraryNow(database_, &summary));
  EXPECT_NE(summary.error, "");
  // With room again, the store still holds the four tracks of the last whole scan and was not
  // moved aside as damaged. A fresh scan then reaches 44.
  disk.Grow(kRoom);
  EXPECT_EQ(
      Titles(AllTracks(OpenStore().get())),
      (std::set<std::string>{"Money Money Money", "Dancing Queen", "Утекай", "Café del Mar"}));
  EXPECT_FALSE(std::filesystem::exists(database_ + ".broken"));
  EXPECT_EQ(Scan().tracks, 44);
}

// A text and the keypad digits expected for it, with the words separated by single spaces.
struct KeypadCase {
  const char* name;
  const char* text;
  const char* digits;
};

class KeypadSpelling : public ::testing::TestWithParam<KeypadCase> {};

TEST_P(KeypadSpelling, SpellsEachWordWithItsKeys) {
  EXPECT_EQ(player::library::KeypadWords(GetParam().text), GetParam().digits);
}

// Letters go to the keys of their base letter, Cyrillic to Russian phone keys with Ё on the key of
// Е, and digits to themselves. A slash or a broken UTF-8 sequence ends a word, and letters of
// scripts with no keys are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeypadSpelling,
    ::testing::Values(KeypadCase{"LatinWords", "Abba Gold", "2222 4653"},
                      KeypadCase{"AccentsAsTheirLetters", "Café del Mar", "2233 335 627"},
                      KeypadCase{"RussianOnRussianPhoneKeys", "Мумий Тролль", "56544 665449"},
                      KeypadCase{"IoOnTheKeyOfIe", "Ёжик", "3344"},
                      KeypadCase{"SlashEndsAWord", "AC/DC", "22 32"},
                      KeypadCase{"DigitsStandForThemselves", "Route 66", "76883 66"},
                      KeypadCase{"ScriptsWithoutKeysAreLeftOut", "東京 Tokyo", "86596"},
                      KeypadCase{"BrokenUtf8EndsAWord",
                                 "ab\xFF\xFE"
                                 "cd",
                                 "22 23"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
