// The playlist store and its files: reading (CR LF, bare LF, bare CR, BOM, 0x1F, "#" lines, a last
// line without an end, long lines), the line limit and its setting, saving and reading back, the
// listing of playlist files, and the helpers that turn a line into a display name.
#include <algorithm>
#include <filesystem>
#include <set>

#include "player/core/lang.h"
#include "player/playlist/playlist_files.h"
#include "player/playlist/playlist_internal.h"
#include "player/program.h"
#include "tests/playlist/playlist_fixture.h"
#include "tests/support/scratch_disk.h"

using player::Program;

namespace playlist_test {
namespace {

struct ReadCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

class ReadFile : public PhoneFixture, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadFile, YieldsTheEntriesInFileOrder) {
  const ReadCase& c = GetParam();
  // The fixture turns backslashes into slashes, so this writes Sounds/list.m3u in the host folder
  // of drive 0, the same file that the drive path in the next call names.
  Write("Sounds\\list.m3u", c.bytes);
  // LoadPlaylist returns the count of lines it appended, so skipped comments and dropped lines
  // must not count towards it.
  int added = player::LoadPlaylist(player::Program().playlists.Current(), "0:\\Sounds\\list.m3u");
  EXPECT_EQ(Lines(0), c.lines);
  EXPECT_EQ(added, static_cast<int>(c.lines.size()));
}

// 300 bytes is past the 255-byte line limit: the long-line case expects the rest of the line to
// vanish rather than become a line of its own, since the next entry read is still 0:\b.mp3.
const std::string kLong300(300, 'x');
// 127 two-byte characters and one more: the 255-byte limit falls inside the 128th character.
std::string Cyrillic(int count) {
  std::string s;
  // Each pass appends one two-byte UTF-8 sequence, so 127 characters take 254 bytes and the 128th
  // would need bytes 255 and 256; a cut at 255 bytes must therefore keep 254 bytes and no half
  // character.
  for (int i = 0; i < count; i++) s += "\xD0\xB6";  // U+0436
  return s;
}

// Lines starting with "#" are skipped, an empty line between two line ends is an entry of its own,
// and a last line without an end is dropped after CR LF and after bare LF alike. In mixed_ends the
// bytes CR LF LF after c.mp3 give one empty entry, so CR LF counts as a single end. 0x1F bytes are
// removed from an entry, and 0x1F followed by "#" still makes a comment. The lambda names each
// generated test after its case.
INSTANTIATE_TEST_SUITE_P(
    Formats, ReadFile,
    ::testing::Values(
        ReadCase{"m3u_header_and_info",
                 "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\n0:\\Sounds\\a.mp3\r\n",
                 {"0:\\Sounds\\a.mp3"}},
        ReadCase{"empty_line_is_an_entry",
                 "0:\\a.mp3\r\n\r\n0:\\b.mp3\r\n",
                 {"0:\\a.mp3", "", "0:\\b.mp3"}},
        ReadCase{"last_line_without_end_is_dropped", "0:\\a.mp3\r\n0:\\b.mp3", {"0:\\a.mp3"}},
        ReadCase{
            "byte_order_mark_is_skipped", "\xEF\xBB\xBF#EXTM3U\r\n0:\\a.mp3\r\n", {"0:\\a.mp3"}},
        ReadCase{"unit_separator_then_hash_is_a_comment",
                 "\x1F#note\r\n0:\\a\x1F.mp3\r\n",
                 {"0:\\a.mp3"}},
        ReadCase{"bare_lf", "0:\\a.mp3\n0:\\b.mp3\n", {"0:\\a.mp3", "0:\\b.mp3"}},
        ReadCase{"bare_cr", "0:\\a.mp3\r0:\\b.mp3\r", {"0:\\a.mp3", "0:\\b.mp3"}},
        ReadCase{"mixed_ends",
                 "0:\\a.mp3\r\n0:\\b.mp3\n0:\\c.mp3\r\n\n",
                 {"0:\\a.mp3", "0:\\b.mp3", "0:\\c.mp3", ""}},
        ReadCase{"bare_lf_last_line_without_end", "0:\\a.mp3\n0:\\b.mp3", {"0:\\a.mp3"}},
        ReadCase{"utf8_names",
                 "0:\\\xD0\x9C\xD1\x83\xD0\xB7.mp3\r\n",
                 {"0:\\\xD0\x9C\xD1\x83\xD0\xB7.mp3"}},
        ReadCase{"long_line_cut_at_255_bytes",
                 kLong300 + "\r\n0:\\b.mp3\r\n",
                 {std::string(255, 'x'), "0:\\b.mp3"}},
        ReadCase{"long_line_cut_on_a_character", Cyrillic(140) + "\r\n", {Cyrillic(127)}},
        ReadCase{"only_comments", "#EXTM3U\r\n#x\r\n", {}}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// LoadPlaylist appends after the line already there and leaves the cursor on 1, where the first
// Add put it. It also leaves the holds-tracks flag false, whereas OpenPlaylistFile sets that flag.
TEST_F(PhoneFixture, LoadingAppendsAndLeavesCursorAndReadyAlone) {
  Add({"0:\\old.mp3"});
  Program().playlists.SetHoldsTracks(0, false);
  Write("l.czl", "0:\\a.mp3\r\n0:\\b.mp3\r\n");
  EXPECT_EQ(player::LoadPlaylist(player::Program().playlists.Current(), "0:\\l.czl"), 2);
  EXPECT_EQ(Lines(0), (std::vector<std::string>{"0:\\old.mp3", "0:\\a.mp3", "0:\\b.mp3"}));
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  EXPECT_FALSE(Program().playlists.HoldsTracks(0));
}

TEST_F(PhoneFixture, MissingOrEmptyFiles) {
  Add({"0:\\keep.mp3"});
  // A missing file, an unmapped drive and an empty file each add nothing and return 0, and the
  // line already there stays.
  EXPECT_EQ(player::LoadPlaylist(player::Program().playlists.Current(), "0:\\none.m3u"), 0);
  EXPECT_EQ(player::LoadPlaylist(player::Program().playlists.Current(), "9:\\unmapped.m3u"), 0);
  Write("empty.m3u", "");
  EXPECT_EQ(player::LoadPlaylist(player::Program().playlists.Current(), "0:\\empty.m3u"), 0);
  EXPECT_EQ(Lines(0), std::vector<std::string>{"0:\\keep.mp3"});

  // Unlike LoadPlaylist, OpenPlaylistFile empties the playlist and marks it as holding tracks even
  // when the file is missing, which leaves no line under the cursor.
  player::OpenPlaylistFile(player::Program().playlists.Current(), "0:\\none.m3u");
  EXPECT_EQ(Program().playlists.LineCount(0), 0);
  EXPECT_TRUE(Program().playlists.HoldsTracks(0));
  EXPECT_EQ(player::Program().playlists.CursorLine(), nullptr);
}

// An MP3 (or a picture, or a UTF-16 file) named like a playlist is no playlist: reading it adds
// nothing, loading it in place of a playlist leaves that playlist as it was, and a notice names
// the file. Text with foreign bytes (Windows-1251, UTF-8) still reads.
TEST_F(PhoneFixture, AFileThatIsNoTextIsNoPlaylistAndChangesNothing) {
  Add({"0:\\keep.mp3"});
  // The cursor is set explicitly so the test can show that neither call below moves it.
  Program().playlists.SetCursor(0, 1);
  // The length is given because the bytes contain NUL characters, which would end a C string
  // early.
  Write("song.m3u", std::string("ID3\x04\x00\x00\x00\x00\x01\x7F\xFF\xFB\r\n", 14));
  EXPECT_EQ(player::LoadPlaylist(0, "0:\\song.m3u"), 0);
  // Unlike a missing file, which empties the playlist, a file that is no text leaves the playlist
  // and its cursor as they were.
  player::OpenPlaylistFile(0, "0:\\song.m3u");
  EXPECT_EQ(Lines(0), std::vector<std::string>{"0:\\keep.mp3"});
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  ASSERT_FALSE(Popups().empty());
  // The notice names the file without its drive and folders.
  EXPECT_EQ(Popups().back(), "song.m3u is not a playlist: it is not text");

  // Both the file name and a lone byte above 0x7F inside the entry are accepted, so the text test
  // does not demand ASCII or valid UTF-8.
  Write("\xD0\x9C\xD1\x83\xD0\xB7.m3u", "0:\\\xC0.mp3\r\n");
  EXPECT_EQ(player::LoadPlaylist(0, "0:\\\xD0\x9C\xD1\x83\xD0\xB7.m3u"), 1);
}

// Playlist 2 gets two lines with its cursor and played line on 2, and playlist 0 gets a line of
// its own, so the open must reset the state of playlist 2 alone.
TEST_F(PhoneFixture, LoadingReplacesTheCurrentPlaylistOnly) {
  Program().playlists.SetCurrent(2);
  Add({"0:\\x.mp3", "0:\\y.mp3"});
  Program().playlists.SetCursor(2, 2);
  Program().playlists.MarkPlayed(2, 2);
  Program().playlists.SetCurrent(0);
  Add({"0:\\zero.mp3"});
  Program().playlists.SetCurrent(2);
  Write("l.m3u", "#EXTM3U\r\n0:\\a.mp3\r\n");
  // Opening replaces the lines, puts the cursor back on 1, clears the played line to 0 and sets
  // holds-tracks.
  player::OpenPlaylistFile(player::Program().playlists.Current(), "0:\\l.m3u");
  EXPECT_EQ(Lines(2), std::vector<std::string>{"0:\\a.mp3"});
  EXPECT_EQ(Program().playlists.Cursor(2), 1);
  EXPECT_EQ(Program().playlists.PlayedLine(2), 0);
  EXPECT_TRUE(Program().playlists.HoldsTracks(2));
  EXPECT_EQ(Lines(0), std::vector<std::string>{"0:\\zero.mp3"});
}

TEST_F(PhoneFixture, APlaylistFileLongerThanThePlaylistSaysHowManyLinesWereLoaded) {
  std::string text = "#EXTM3U\r\n";
  // Each track takes two file lines, so the file has 10,001 lines; the notice still says 5,000, so
  // it counts entries and not "#" lines.
  for (int i = 1; i <= 5000; i++) text += "#EXTINF:1,T\r\n0:\\t" + std::to_string(i) + ".mp3\r\n";
  Write("big.m3u", text);
  player::OpenPlaylistFile(0, "0:\\big.m3u");
  EXPECT_EQ(Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  const std::vector<std::string> popups = Popups();
  // The notice writes counts with thousands separators, and its 511 matches PLAYLIST_DEFAULT_LINES
  // as checked just above.
  EXPECT_NE(std::find(popups.begin(), popups.end(), "511 of 5,000 lines loaded"), popups.end());
}

// One value of the playlist_lines setting, with the lines and the notice it leaves after reading a
// 5,000-entry file.
struct LineLimitCase {
  const char* name;
  std::string settings;  // settings.txt
  int lines;             // the lines a 5,000-line file leaves in the playlist
  std::string popup;     // what is said of the cut, empty: nothing
};

void PrintTo(const LineLimitCase& c, std::ostream* os) {
  *os << c.name;
}

class LineLimit : public PhoneFixture, public ::testing::WithParamInterface<LineLimitCase> {};

// The file is opened, saved as a playlist file of its own and that file read back into another
// playlist: every step keeps as many lines as the setting playlist_lines lets a playlist take.
TEST_P(LineLimit, DecidesHowMuchOfABigPlaylistFileLoadsAndIsSavedAgain) {
  const LineLimitCase& c = GetParam();
  // The case's settings text is in force before the file is opened, so the limit applies to this
  // load.
  player::UseSettingsFile({c.settings, {}});
  std::string text = "#EXTM3U\r\n";
  for (int i = 1; i <= 5000; i++) text += "0:\\t" + std::to_string(i) + ".mp3\r\n";
  Write("big.m3u", text);
  player::OpenPlaylistFile(0, "0:\\big.m3u");
  ASSERT_EQ(Program().playlists.LineCount(0), c.lines);
  // The last kept line is entry number c.lines of the file: the cut keeps the head of the file and
  // drops its tail.
  EXPECT_EQ(Text(Program().playlists.Line(0, c.lines)), "0:\\t" + std::to_string(c.lines) + ".mp3");
  const std::vector<std::string> popups = Popups();
  // Only the first notice that mentions lines loaded is compared with the case.
  const auto cutSaid = std::find_if(popups.begin(), popups.end(), [](const std::string& popup) {
    return popup.find("lines loaded") != std::string::npos;
  });
  if (c.popup.empty()) {
    EXPECT_EQ(cutSaid, popups.end()) << *cutSaid;
  } else {
    ASSERT_NE(cutSaid, popups.end());
    EXPECT_EQ(*cutSaid, c.popup);
  }

  // WritePlaylist gets a name without an ending and fills written with the path of the file it
  // wrote; that path is what is read back.
  char written[fw::PathText::BYTES] = {};
  ASSERT_TRUE(player::WritePlaylist(0, "0:\\saved", written, sizeof written));
  // Reading into playlist 1 is held to the same limit, so exactly c.lines entries return, the same
  // as in playlist 0.
  EXPECT_EQ(player::LoadPlaylist(1, written), c.lines);
  EXPECT_EQ(Lines(1), Lines(0));
}

// At 4,000 the file is cut and the notice says so. At 5,000 the limit equals the file, so nothing
// is cut or said. At 100,000 the file, not the setting, limits the count to 5,000.
INSTANTIATE_TEST_SUITE_P(
    PlaylistLines, LineLimit,
    ::testing::Values(LineLimitCase{"Default", "", 511, "511 of 5,000 lines loaded"},
                      LineLimitCase{"RaisedBelowTheFile", "playlist_lines = 4000\n", 4000,
                                    "4,000 of 5,000 lines loaded"},
                      LineLimitCase{"RaisedToTheFile", "playlist_lines = 5000\n", 5000, ""},
                      LineLimitCase{"AtTheMost", "playlist_lines = 100000\n", 5000, ""}),
    [](const ::testing::TestParamInfo<LineLimitCase>& info) { return info.param.name; });

TEST_F(PhoneFixture, APlaylistFileThatFitsSaysNothingOfLinesLoaded) {
  Write("small.m3u", "0:\\a.mp3\r\n0:\\b.mp3\r\n");
  player::OpenPlaylistFile(0, "0:\\small.m3u");
  EXPECT_EQ(Program().playlists.LineCount(0), 2);
  // A file that fits produces no "lines loaded" notice at all.
  for (const std::string& popup : Popups())
    EXPECT_EQ(popup.find("lines loaded"), std::string::npos);
}

TEST_F(PhoneFixture, FullPlaylistRefusesFurtherLines) {
  std::string text;
  // 600 entries against the default 511: the first 511 are kept and the other 89 are dropped.
  for (int i = 1; i <= 600; i++) text += "0:\\t" + std::to_string(i) + ".mp3\r\n";
  Write("big.czl", text);
  EXPECT_EQ(player::LoadPlaylist(player::Program().playlists.Current(), "0:\\big.czl"),
            player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Text(Program().playlists.Line(0, 511)), "0:\\t511.mp3");
  EXPECT_EQ(Program().playlists.Line(0, 0), nullptr);

  player::WideString* w = fw::WideAlloc(256);
  fw::Utf8ToWide(w, "0:\\more.mp3", 256);
  // Add returns false when the playlist is full; the refused line neither lands in the playlist
  // nor moves its cursor.
  EXPECT_FALSE(player::Program().playlists.Add(player::Program().playlists.Current(), w, true));
  fw::WideFree(w);
  EXPECT_EQ(Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  // The other playlists are untouched by the overflow.
  EXPECT_EQ(Program().playlists.LineCount(1), 0);
  EXPECT_EQ(Program().playlists.Line(1, 0), nullptr);
}

TEST_F(PhoneFixture, AppendingToAPlaylistWithoutCursorPutsTheCursorOnLineOne) {
  // A fresh empty playlist has cursor 0, meaning no line.
  ASSERT_EQ(Program().playlists.Cursor(0), 0);
  Add({"0:\\a.mp3", "0:\\b.mp3"});
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  EXPECT_EQ(Text(player::Program().playlists.CursorLine()), "0:\\a.mp3");
  player::WideString* w = fw::WideAlloc(256);
  fw::Utf8ToWide(w, "0:\\c.mp3", 256);
  // Add with true returns true on success and, as the next check shows, moves the cursor onto the
  // new third line.
  EXPECT_TRUE(player::Program().playlists.Add(player::Program().playlists.Current(), w, true));
  fw::WideFree(w);
  EXPECT_EQ(Program().playlists.Cursor(0), 3);
}

// ext is the value given to the playlistEnding setting; file and bytes are the name and exact
// contents that the save must produce.
struct SaveCase {
  int ext;
  const char* file;
  std::string bytes;
};

void PrintTo(const SaveCase& c, std::ostream* os) {
  *os << c.file;
}

class SaveFile : public PhoneFixture, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveFile, WritesCrLfLinesAndReadsBackTheSame) {
  const SaveCase& c = GetParam();
  // Value 0 gives a .czl file and value 1 gives a .m3u file that starts with an #EXTM3U line.
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistEnding.value = c.ext; });
  // Host creates the parent folders of the path it is given, so this makes ZBin/Cadenzo/Playlists;
  // without that folder the save fails, as AFailedSaveIsNotReportedAsSaved shows.
  std::filesystem::create_directories(Host("ZBin\\Cadenzo\\Playlists\\x").parent_path());
  // A character outside the basic plane needs four UTF-8 bytes.
  std::vector<std::string> lines = {"0:\\Sounds\\a.mp3",
                                    "0:\\\xD0\x9C\xD1\x83\xD0\xB7 \xF0\x9F\x8E\xB5.mp3"};
  Add(lines);
  // The save goes into ZBin\Cadenzo\Playlists on drive 0 under the base name playlist, with the
  // ending chosen by the setting.
  player::SaveCurrentPlaylist();
  EXPECT_EQ(Read(std::string("ZBin/Cadenzo/Playlists/") + c.file), c.bytes);
  auto popups = fw::host::PopupHistory();
  // Exactly one success notice appears per save.
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "PlayList Saved!"), 1);

  Program().playlists.SetCurrent(1);
  EXPECT_EQ(player::LoadPlaylist(player::Program().playlists.Current(),
                                 (std::string("0:\\ZBin\\Cadenzo\\Playlists\\") + c.file).c_str()),
            2);
  // Reading back into playlist 1 gives both entries unchanged, including the one with the
  // four-byte character.
  EXPECT_EQ(Lines(1), lines);
}

// Every line ends in CR LF, and only the .m3u file has the header line.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SaveFile,
    ::testing::Values(SaveCase{0, "playlist.czl",
                               "0:\\Sounds\\a.mp3\r\n0:\\\xD0\x9C\xD1\x83\xD0\xB7 "
                               "\xF0\x9F\x8E\xB5.mp3\r\n"},
                      SaveCase{1, "playlist.m3u",
                               "#EXTM3U\r\n0:\\Sounds\\a.mp3\r\n0:\\\xD0\x9C\xD1\x83\xD0\xB7 "
                               "\xF0\x9F\x8E\xB5.mp3\r\n"}));

TEST_F(PhoneFixture, EverySaveIsANewFile) {
  // Writing a file into the playlists folder creates the folder, so the saves can succeed.
  Write("ZBin\\Cadenzo\\Playlists\\keep.txt", "x");
  Add({"0:\\a.mp3"});
  // Each save picks a name that is not taken yet (playlist, then playlist1, then playlist2), so
  // earlier files are never overwritten.
  for (int i = 0; i < 3; i++) player::SaveCurrentPlaylist();
  EXPECT_EQ(Read("ZBin/Cadenzo/Playlists/playlist.czl"), "0:\\a.mp3\r\n");
  EXPECT_EQ(Read("ZBin/Cadenzo/Playlists/playlist1.czl"), "0:\\a.mp3\r\n");
  EXPECT_EQ(Read("ZBin/Cadenzo/Playlists/playlist2.czl"), "0:\\a.mp3\r\n");
  // Three saves make three files and no more.
  EXPECT_FALSE(Exists("ZBin/Cadenzo/Playlists/playlist3.czl"));
}

TEST_F(PhoneFixture, SavingAnEmptyPlaylist) {
  Write("ZBin\\Cadenzo\\Playlists\\keep.txt", "x");
  // An empty playlist still writes a file: an empty .czl file, or for .m3u the header line alone.
  player::SaveCurrentPlaylist();
  EXPECT_TRUE(Exists("ZBin/Cadenzo/Playlists/playlist.czl"));
  EXPECT_EQ(Read("ZBin/Cadenzo/Playlists/playlist.czl"), "");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistEnding.value = 1; });
  player::SaveCurrentPlaylist();
  EXPECT_EQ(Read("ZBin/Cadenzo/Playlists/playlist.m3u"), "#EXTM3U\r\n");
  auto popups = fw::host::PopupHistory();
  // Both empty saves count as saved.
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "PlayList Saved!"), 2);
}

TEST_F(PhoneFixture, AFailedSaveIsNotReportedAsSaved) {
  Add({"0:\\a.mp3"});
  // The playlists folder does not exist, then the drive does not exist.
  player::SaveCurrentPlaylist();
  // Drive 7 is not mapped in the test phone.
  player::SavePlaylist(player::Program().playlists.Current(), "7:\\x\\playlist");
  auto popups = fw::host::PopupHistory();
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "PlayList Saved!"), 0);
  // Both failures name playlist.czl: the notice shows the file name, not its folder or drive.
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "Can't save playlist.czl!"), 2);
  EXPECT_FALSE(Exists("ZBin/Cadenzo/Playlists/playlist.czl"));
}

TEST_F(PhoneFixture, ANameLongerThanAPathIsRefusedNotCutIntoAnother) {
  Add({"0:\\a.mp3"});
  // With its ending the name is 257 characters: cut to fit, it would name another file.
  player::SavePlaylist(player::Program().playlists.Current(),
                       ("0:\\" + std::string(250, 'a')).c_str());
  auto popups = fw::host::PopupHistory();
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "PlayList Saved!"), 0);
  // rfind with position 0 checks that the last notice begins with "Can't save " followed by the
  // long name.
  EXPECT_EQ(popups.back().rfind("Can't save " + std::string(10, 'a'), 0), 0u) << popups.back();
  // No file in the root of drive 0 starts with ten letters a, so no file was saved under a
  // shortened name.
  for (const auto& entry : std::filesystem::directory_iterator(Host(""))) {
    EXPECT_NE(entry.path().filename().string().substr(0, 10), std::string(10, 'a'))
        << "no file saved under a cut name";
  }
}

// A save that the disk refuses says so, naming the file, and leaves nothing half-written: the
// playlists folder is a small disk of its own, full or read-only.
struct RefusedSaveCase {
  // Names the generated test.
  const char* name;
  // True makes the playlists disk read-only; false fills it instead.
  bool readOnly;
  // Written as the last line of the language pack, which decides the language of the notice.
  const char* languageCode;
  // The exact notice expected once, for the file the save picked.
  const char* popup;
};

void PrintTo(const RefusedSaveCase& c, std::ostream* os) {
  *os << c.name;
}

class RefusedSave : public PhoneFixture, public ::testing::WithParamInterface<RefusedSaveCase> {};

TEST_P(RefusedSave, SaysWhichFileAndLeavesNoCutFile) {
  const RefusedSaveCase& c = GetParam();
  // The pack's language code alone picks the text: a pack of the compiled-in texts with the
  // case's code.
  std::string pack;
  // The pack holds the compiled-in text of every TextId before LanguageCode, one per line, then
  // the case's code, so the code falls on the line that belongs to LanguageCode.
  for (int entry = 0; entry < static_cast<int>(player::TextId::LanguageCode); ++entry)
    pack += std::string(player::DefaultText(static_cast<player::TextId>(entry))) + "\r\n";
  WriteFile(player::Program().config.LanguageFile(), pack + c.languageCode + "\r\n");
  player::Program().lang.Load(player::Program().config.LanguageFile());
  ASSERT_STREQ(player::LangText(player::TextId::LanguageCode), c.languageCode);
  constexpr std::size_t kDiskBytes = 64 * 1024;
  // A small disk is mounted on the playlists folder, so filling it or making it read-only affects
  // that folder only.
  ScratchDisk disk(Host("ZBin\\Cadenzo\\Playlists\\x").parent_path().string(), kDiskBytes);
  // Because playlist.czl is taken, the save picks playlist1.czl, and the test can check that the
  // old file survives untouched.
  Write("ZBin\\Cadenzo\\Playlists\\playlist.czl", "0:\\old.mp3\r\n");
  if (c.readOnly) {
    // The test is skipped, not failed, where the host cannot make the folder read-only.
    if (!disk.MakeReadOnly()) GTEST_SKIP() << "no read-only folder here (root without mount)";
  } else {
    disk.Fill();
  }
  // Long lines, so the playlist does not fit in what a file-size limit leaves either.
  std::vector<std::string> lines;
  // Each entry is 113 characters, 115 bytes with CR LF, so 64 of them make 7,360 bytes.
  for (int i = 0; i < 64; i++) lines.push_back("0:\\Music\\" + std::string(100, 'a') + ".mp3");
  Add(lines);
  player::SaveCurrentPlaylist();
  auto popups = fw::host::PopupHistory();
  EXPECT_EQ(std::count(popups.begin(), popups.end(), c.popup), 1)
      << ::testing::PrintToString(popups);
  EXPECT_EQ(std::count(popups.begin(), popups.end(), "PlayList Saved!"), 0);
  EXPECT_EQ(Read("ZBin/Cadenzo/Playlists/playlist.czl"), "0:\\old.mp3\r\n");
  std::set<std::string> names;
  for (const auto& e :
       std::filesystem::directory_iterator(Host("ZBin/Cadenzo/Playlists/x").parent_path()))
    names.insert(e.path().filename().string());
  // The .filler name is left out of the comparison; any other name, such as a partly written
  // playlist1.czl, makes the test fail.
  names.erase(".filler");
  EXPECT_EQ(names, (std::set<std::string>{"playlist.czl"}));
}

// The Russian case gives its expected notice as raw UTF-8 bytes; it still ends with the name of
// the file that was refused.
INSTANTIATE_TEST_SUITE_P(
    Disks, RefusedSave,
    ::testing::Values(
        RefusedSaveCase{"FullDisk", false, "en", "Can't save playlist1.czl!"},
        RefusedSaveCase{"ReadOnlyFolder", true, "en", "Can't save playlist1.czl!"},
        RefusedSaveCase{"FullDiskInRussian", false, "ru",
                        "\xD0\x9D\xD0\xB5 \xD1\x83\xD0\xB4\xD0\xB0\xD0\xBB\xD0\xBE\xD1\x81\xD1\x8C "
                        "\xD1\x81\xD0\xBE\xD1\x85\xD1\x80\xD0\xB0\xD0\xBD\xD0\xB8\xD1\x82\xD1\x8C "
                        "playlist1.czl!"}),
    [](const ::testing::TestParamInfo<RefusedSaveCase>& info) { return info.param.name; });

TEST_F(PhoneFixture, ListingFindsPlaylistFilesInSubfolders) {
  Write("P\\A.M3U", "");
  Write("P\\b.CzL", "");
  Write("P\\xm3u", "");
  Write("P\\notes.txt", "");
  Write("P\\cz", "");
  Write("P\\Sub\\c.czl", "");
  Write("P\\Sub\\Deeper\\d.m3u", "");
  Write("P\\Sub\\e.mp3", "");
  // The walk goes through every subfolder of P.
  player::ListPlaylistFiles(player::Program().playlists.Current(), "0:\\P\\");
  std::vector<std::string> lines = Lines(0);
  std::set<std::string> got(lines.begin(), lines.end());
  // Endings .m3u and .czl are matched in any case, and xm3u, which has no dot, is listed as well;
  // cz, .txt and .mp3 files are not.
  EXPECT_EQ(got, (std::set<std::string>{"0:\\P\\A.M3U", "0:\\P\\b.CzL", "0:\\P\\xm3u",
                                        "0:\\P\\Sub\\c.czl", "0:\\P\\Sub\\Deeper\\d.m3u"}));
  // Equal sizes show that no file was listed twice.
  EXPECT_EQ(lines.size(), got.size());
  EXPECT_FALSE(Program().playlists.HoldsTracks(0));
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  // A subfolder's files follow one another: the walk is depth first.
  auto at = [&](const std::string& s) {
    return std::find(lines.begin(), lines.end(), s) - lines.begin();
  };
  EXPECT_EQ(std::abs(at("0:\\P\\Sub\\c.czl") - at("0:\\P\\Sub\\Deeper\\d.m3u")), 1);
}

TEST_F(PhoneFixture, ListingAnEmptyFolderLeavesThePlaylistEmpty) {
  std::filesystem::create_directories(Host("P\\x").parent_path());
  // The flag is set first so the test can show that listing clears it even when nothing is found.
  Program().playlists.SetHoldsTracks(0, true);
  player::ListPlaylistFiles(player::Program().playlists.Current(), "0:\\P\\");
  // A folder that does not exist adds nothing and does not fail.
  player::ListPlaylistFiles(player::Program().playlists.Current(), "0:\\Missing\\");
  EXPECT_EQ(Program().playlists.LineCount(0), 0);
  EXPECT_FALSE(Program().playlists.HoldsTracks(0));
}

// Two links of a folder to itself make an endless tree: the listing still ends, with the
// playlist file found at the top.
TEST_F(PhoneFixture, ListingEndsInAFolderLinkedIntoItself) {
  Write("P\\list.m3u", "");
  std::error_code ec;
  // The relative target "." resolves from the folder of the link, so P\x and P\y both lead back to
  // P.
  std::filesystem::create_directory_symlink(".", Host("P\\x"), ec);
  ASSERT_FALSE(ec);
  std::filesystem::create_directory_symlink(".", Host("P\\y"), ec);
  ASSERT_FALSE(ec);
  player::ListPlaylistFiles(player::Program().playlists.Current(), "0:\\P\\");
  ASSERT_GE(Program().playlists.LineCount(0), 1);
  // However deep the links lead, the playlist never grows past its line limit.
  EXPECT_LE(Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_EQ(Lines(0)[0], "0:\\P\\list.m3u");
}

TEST_F(PhoneFixture, CleaningThePlayedPlaylist) {
  Add({"0:\\a.mp3", "0:\\b.mp3", "0:\\c.mp3"});
  Program().playlists.SetCursor(0, 3);
  Program().playlists.MarkPlayed(0, 2);
  ASSERT_EQ(Text(player::Program().playlists.PlayedLineText()), "0:\\b.mp3");
  // Cleaning empties the playlist, puts the cursor on 1 and forgets the played line.
  player::CleanPlaylist(player::Program().playlists.Current());
  EXPECT_EQ(Program().playlists.LineCount(0), 0);
  EXPECT_EQ(Program().playlists.Cursor(0), 1);
  EXPECT_EQ(player::Program().playlists.PlayedLineText(), nullptr);
  EXPECT_EQ(Program().playlists.Line(0, 1), nullptr);
}

TEST_F(PhoneFixture, ClearingThePlaylistsEmptiesAllFiveAndKeepsTheCurrentOne) {
  for (int p = 0; p < player::PLAYLIST_COUNT; p++) {
    Program().playlists.SetCurrent(p);
    Add({"0:\\a.mp3", "0:\\b.mp3"});
  }
  Program().playlists.SetCurrent(3);
  // All five playlists are emptied, but the current index stays on 3.
  player::ClearPlaylists();
  EXPECT_EQ(Program().playlists.Current(), 3);
  for (int p = 0; p < player::PLAYLIST_COUNT; p++)
    EXPECT_EQ(Program().playlists.LineCount(p), 0) << p;
}

TEST_F(PhoneFixture, DefaultPlaylistLoadsFromTheSetting) {
  Write("Sounds\\Playlist.m3u", "#EXTM3U\r\n0:\\Sounds\\one.mp3\r\n");
  Add({"0:\\old.mp3"});
  // The test expects the setting for the default playlist to lead to Sounds\Playlist.m3u on drive
  // 0; loading it replaces the old line and marks the playlist as holding tracks.
  player::LoadDefaultPlaylist(player::Program().playlists.Current());
  EXPECT_EQ(Lines(0), std::vector<std::string>{"0:\\Sounds\\one.mp3"});
  EXPECT_TRUE(Program().playlists.HoldsTracks(0));
}

TEST_F(PhoneFixture, FixRemovesUnitSeparators) {
  // The literal is split into pieces because a hex escape goes on through every hex digit that
  // follows it: "\x1F0" would be read as one character.
  char path[256] =
      "\x1F"
      "0:\\a\x1F\x1F"
      "b.mp3\x1F";
  // Every 0x1F is removed in place, at the start, as a pair in the middle and at the end.
  player::fix(path);
  EXPECT_STREQ(path, "0:\\ab.mp3");
}

// filename is the expected name without its ending; file is the expected last part of the path
// with its ending.
struct NameCase {
  const char* path;
  const char* filename;
  const char* file;
};

TEST_F(PhoneFixture, DisplayNames) {
  // Only the last dot starts the ending, so "My.Song" keeps its first dot. A path that ends in a
  // backslash gives an empty name and the folder with its backslash. A name with no dot, or a path
  // with no folder, stays whole.
  const NameCase cases[] = {
      {"0:\\Music\\Song.mp3", "Song", "Song.mp3"},
      {"0:\\Music\\My.Song.mp3", "My.Song", "My.Song.mp3"},
      {"0:\\Music\\Rock\\", "", "Rock\\"},
      {"0:\\Music\\noext", "noext", "noext"},
      {"plain.mp3", "plain", "plain.mp3"},
      {"0:\\\xD0\x9C\xD1\x83\xD0\xB7\\\xF0\x9F\x8E\xB5 \xD0\xB6.ogg", "\xF0\x9F\x8E\xB5 \xD0\xB6",
       "\xF0\x9F\x8E\xB5 \xD0\xB6.ogg"},
  };
  // The same two buffers are reused for every case, and each call overwrites name.
  player::WideString* path = fw::WideAlloc(256);
  player::WideString* name = fw::WideAlloc(256);
  for (const NameCase& c : cases) {
    fw::Utf8ToWide(path, c.path, 256);
    player::FullpathToFilename(path, name);
    EXPECT_EQ(Text(name), c.filename) << c.path;
    player::FullpathToFile(path, name);
    EXPECT_EQ(Text(name), c.file) << c.path;
  }
  fw::WideFree(path);
  fw::WideFree(name);
}

// The listing of saved playlists shows every playlist file the player reads, M3U8 (other
// players' UTF-8 playlists) among them, and nothing else.
TEST_F(PhoneFixture, TheListingOfSavedPlaylistsHasEveryKindOfPlaylistFile) {
  std::filesystem::create_directories(Host("Lists"));
  // Only the endings .czl, .m3u and .m3u8 are listed, in any case; g.m3u8.bak ends in .bak and is
  // left out.
  for (const char* name : {"a.czl", "b.m3u", "C.M3U8", "d.m3u8", "e.txt", "f.mp3", "g.m3u8.bak"})
    Write(std::string("Lists/") + name, "0:\\a.mp3\r\n");
  player::ListPlaylistFiles(0, "0:\\Lists\\");
  std::vector<std::string> listed = Lines(0);
  // The listing order is not checked, so the result is sorted first; in byte order uppercase C
  // sorts before lowercase letters.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{"0:\\Lists\\C.M3U8", "0:\\Lists\\a.czl",
                                              "0:\\Lists\\b.m3u", "0:\\Lists\\d.m3u8"}));
}

TEST_F(PhoneFixture, SwitchingPlaylistsWrapsAndKeepsCursors) {
  Program().playlists.SetCurrent(4);
  Add({"0:\\a.mp3", "0:\\b.mp3"});
  Program().playlists.SetCursor(4, 2);
  // Next from playlist 4 wraps to 0, and Previous from 0 wraps back to 4, leaving the cursor of
  // playlist 4 as it was.
  player::NextPlaylist();
  EXPECT_EQ(Program().playlists.Current(), 0);
  player::PreviousPlaylist();
  EXPECT_EQ(Program().playlists.Current(), 4);
  EXPECT_EQ(Program().playlists.Cursor(4), 2);
  Program().playlists.SetCurrent(0);
  player::PreviousPlaylist();
  EXPECT_EQ(Program().playlists.Current(), 4);
}

}  // namespace
}  // namespace playlist_test
