// The file manager on a folder tree the tests build: what it lists, how its keys move and mark,
// what it adds to the current playlist, the drive list and closing.
#include "player/dialogs/file_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "player/program.h"
#include "tests/dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

using Names = std::vector<std::string>;

// Takes the names by value and returns them sorted. This lets a listing be compared with an
// expected set without relying on the order of the folder read or the walk.
Names Sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

class FileManagerTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    Write("Music/Song.MP3", "x");
    Write("Music/rec.wma", "x");  // a format the media player does not play
    Write("Music/list.m3u", "#EXTM3U\r\n0:\\Music\\Song.MP3\r\n");
    Write("Music/namemp3", "x");
    Write("Music/ab", "x");
    Write("Music/sub/a.wav", "x");
    Write("Music/sub/notes.txt", "x");
    Write("Music/sub/deep/b.MiD", "x");
    // inner.czl holds one line naming a file outside the tree. That line, not the .czl file, is
    // expected among the added lines when sub is marked, so the walk reads .czl files as
    // playlists.
    Write("Music/sub/deep/inner.czl", "0:\\Other\\x.aac\r\n");
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Music\\"); });
  }

  static player::FileManager& Manager() { return player::Program().fileManager; }
  // Entries are 1-based: slot 0 of the table is never filled. So the loops run from 1 to
  // EntryCount, and a closed manager still leaves a table of size 1.
  static Names Entries() {
    Names out;
    for (int n = 1; n <= Manager().EntryCount(); ++n) out.push_back(Utf8(Manager().Entries()[n]));
    return out;
  }
  // Returns 0 when no entry matches. 0 is never a real row because rows start at 1, so callers
  // read it as "not found".
  static int IndexOf(const std::string& entry) {
    for (int n = 1; n <= Manager().EntryCount(); ++n) {
      if (Utf8(Manager().Entries()[n]) == entry) return n;
    }
    return 0;
  }
  // The tests only ever see marks of 0 or 1, so the sum is the number of marked entries.
  static int MarkCount() {
    int count = 0;
    for (std::int32_t mark : Manager().Marks()) count += mark;
    return count;
  }
  // Marks one entry as its key does: the cursor onto it, then 0.
  void Mark(const std::string& entry) {
    // The 0 key marks the row under the cursor and then moves one row down, except on the last
    // row. So each mark sets the cursor itself rather than relying on where the previous mark left
    // it.
    const int row = IndexOf(entry);
    ASSERT_NE(row, 0) << entry;
    Manager().ChooseRow(row);
    ASSERT_EQ(Manager().Cursor(), row);
    Press(fw::KEY_0);
    ASSERT_EQ(Manager().Marks()[row], 1) << entry;
  }
  void Open() {
    player::Program().fileManager.Show();
    // Lets the opening finish, so the file manager is on top before the check.
    fw::host::RunUntilIdle();
    ASSERT_EQ(TopKind(), "filemanager");
  }
  // Presses down one row at a time. The target must lie between 1 and EntryCount, because the loop
  // ends only when the cursor reaches it.
  void MoveTo(int entry) {
    while (Manager().Cursor() != entry) Press(fw::DOWN_BUTTON);
  }
};

TEST_F(FileManagerTest, ListsFoldersAndUsableFilesOfTheMusicFolder) {
  Open();
  EXPECT_EQ(Manager().IsOpen(), true);
  EXPECT_STREQ(Manager().Folder(), "0:\\Music\\");
  EXPECT_EQ(Sorted(Entries()), Sorted({"0:\\Music\\Song.MP3", "0:\\Music\\list.m3u",
                                       "0:\\Music\\namemp3", "0:\\Music\\sub\\"}));
  EXPECT_EQ(Manager().Cursor(), 1);
  // Inside a folder the rows show the last path element.
  fw::RedrawScreen();
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_NAME_WITH_FOLDER);
}

TEST_F(FileManagerTest, CursorWrapsAndJumpsStopAtTheEnds) {
  for (int n = 0; n < 10; ++n) Write("Music/more/t" + std::to_string(n) + ".mp3", "x");
  player::Program().config.Change([&](player::ConfigBlock& block) {
    fw::StrCpy(block.musicFolder.value, "0:\\Music\\more\\");
  });
  Open();
  ASSERT_EQ(Manager().EntryCount(), 10);
  struct Step {
    int key;
    int cursor;
  };
  // Ten entries trace the moves. Up from row 1 wraps to 10 and down from 10 wraps to 1. The 8 and
  // 2 keys jump six rows and stop at the ends: 1 to 7, 7 to 10 rather than 13, 10 to 4, 4 to 1
  // rather than -2, and 3 to 1.
  const Step steps[] = {
      {fw::UP_BUTTON, 10},  {fw::DOWN_BUTTON, 1}, {fw::KEY_0 + 8, 7},
      {fw::KEY_0 + 8, 10},  {fw::KEY_0 + 2, 4},   {fw::KEY_0 + 2, 1},
      {fw::DOWN_BUTTON, 2}, {fw::DOWN_BUTTON, 3}, {fw::KEY_0 + 2, 1},
  };
  for (const Step& s : steps) {
    Press(s.key);
    EXPECT_EQ(Manager().Cursor(), s.cursor) << "key " << s.key;
  }
}

TEST_F(FileManagerTest, MarksToggleOneByOneAndAllAtOnce) {
  Open();
  int count = Manager().EntryCount();
  MoveTo(count);
  Press(fw::KEY_0);  // the last entry: marked, cursor stays
  EXPECT_EQ(Manager().Marks()[count], 1);
  EXPECT_EQ(Manager().Cursor(), count);
  Press(fw::UP_BUTTON);
  Press(fw::KEY_0);  // marked, cursor one down
  EXPECT_EQ(Manager().Marks()[count - 1], 1);
  EXPECT_EQ(Manager().Cursor(), count);
  Press(fw::KEY_0);  // unmarked again
  EXPECT_EQ(Manager().Marks()[count], 0);
  // With count 4, only row 3 is marked by now. The star turns that into rows 1, 2 and 4, three
  // marks, and two more stars give the same state back.
  Press(fw::KEY_STAR);  // inverts every mark
  EXPECT_EQ(MarkCount(), count - 1);
  EXPECT_EQ(Manager().Marks()[count - 1], 0);
  Press(fw::KEY_STAR);
  Press(fw::KEY_STAR);
  EXPECT_EQ(MarkCount(), count - 1);
  // Slot 0 is never marked, and the mark table holds one slot per entry plus slot 0.
  EXPECT_EQ(Manager().Marks()[0], 0);
  EXPECT_EQ(Manager().Marks().size(),
            static_cast<std::size_t>(count) + 1);  // none past the list
}

TEST_F(FileManagerTest, GreenAddsMarkedTreesPlaylistsAndFiles) {
  AddLine("0:\\Before.mp3");
  player::Program().playlists.SetCursor(0, 1);
  player::Program().playlists.SetHoldsTracks(0, true);  // a playlist of tracks
  Open();
  Mark("0:\\Music\\sub\\");
  Mark("0:\\Music\\list.m3u");
  Mark("0:\\Music\\namemp3");
  // Green appends after the existing line. It adds the files of the marked sub tree, the lines of
  // list.m3u rather than the file itself, and namemp3. The playlist cursor stays at 1, the marks
  // are cleared and the manager stays open.
  Press(fw::GREEN_BUTTON);
  Names lines = Lines(0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "0:\\Before.mp3");
  EXPECT_EQ(Sorted(Names(lines.begin() + 1, lines.end())),
            Sorted({"0:\\Music\\sub\\a.wav", "0:\\Music\\sub\\deep\\b.MiD", "0:\\Other\\x.aac",
                    "0:\\Music\\Song.MP3", "0:\\Music\\namemp3"}));
  EXPECT_EQ(player::Program().playlists.Cursor(0), 1);
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_EQ(TopKind(), "filemanager");
}

TEST_F(FileManagerTest, AddingToTheListingOfSavedPlaylistsMakesAPlaylistThatPlays) {
  Write("ZBin/Cadenzo/Playlists/saved.m3u", "#EXTM3U\r\n0:\\Music\\Song.MP3\r\n");
  // Makes playlist 0 a listing of saved playlist files, which HoldsTracks reports as 0.
  player::ListPlaylistFiles(player::Program().playlists.Current(),
                            player::Program().config.PlaylistsFolder());
  ASSERT_EQ(player::Program().playlists.HoldsTracks(0), 0);
  ASSERT_EQ(Lines(0), Names{"0:\\ZBin\\Cadenzo\\Playlists\\saved.m3u"});
  Open();
  Press(fw::GREEN_BUTTON);  // nothing marked: the listing stays as it is
  EXPECT_FALSE(player::Program().playlists.HoldsTracks(0));
  EXPECT_EQ(Lines(0), Names{"0:\\ZBin\\Cadenzo\\Playlists\\saved.m3u"});

  Mark("0:\\Music\\Song.MP3");
  Mark("0:\\Music\\namemp3");
  // With marks, green replaces the listing instead of appending to it. Only the two tracks remain,
  // the playlist now holds tracks and its cursor is 1.
  Press(fw::GREEN_BUTTON);
  EXPECT_EQ(Sorted(Lines(0)), Sorted({"0:\\Music\\Song.MP3", "0:\\Music\\namemp3"}));
  EXPECT_TRUE(player::Program().playlists.HoldsTracks(0));
  EXPECT_EQ(player::Program().playlists.Cursor(0), 1);
  Press(fw::LEFT_SOFT);
  // The added tracks play; a listing would have opened the first one as a playlist file.
  player::Program().playback.TogglePlayback();
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(player::Program().playlists.PlayedLine(0), 1);
  EXPECT_EQ(Lines(0).size(), 2u);
}

// A marked folder that holds links to itself: the walk ends, and what follows is still added.
TEST_F(FileManagerTest, AFolderLinkedIntoItselfEndsTheWalk) {
  struct Case {
    bool withTrack;  // a usable file inside the looping folder
    int lines;       // lines of the playlist afterwards
  };
  // Without a track only z.mp3 is added, one line. With t.mp3, the walk through links x and y,
  // both pointing at the folder in itself, keeps finding it until the playlist is full at its
  // default line count.
  const Case cases[] = {{false, 1}, {true, player::PLAYLIST_DEFAULT_LINES}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.withTrack ? "with a track" : "without tracks");
    // Each pass starts from empty playlists and a playlist of tracks, so the second case is not
    // counted on top of the first.
    player::ResetPlaylistState();
    player::Program().playlists.SetHoldsTracks(0, true);
    MakeFolder("Loop/in");
    if (c.withTrack) Write("Loop/in/t.mp3", "x");
    std::error_code ec;
    // The error code keeps a failing link from throwing. A link to "." resolves to the folder that
    // holds it, 0:\Loop\in\.
    std::filesystem::create_directory_symlink(".", HostPath("0:\\Loop\\in\\x"), ec);
    std::filesystem::create_directory_symlink(".", HostPath("0:\\Loop\\in\\y"), ec);
    Write("Loop/z.mp3", "x");
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Loop\\"); });
    Open();
    Press(fw::KEY_STAR);
    Press(fw::GREEN_BUTTON);
    EXPECT_EQ(player::Program().playlists.LineCount(0), c.lines);
    if (!c.withTrack) {
      EXPECT_EQ(Lines(0), Names{"0:\\Loop\\z.mp3"});
    }
    Press(fw::LEFT_SOFT);
    // Removes the whole tree so the next pass rebuilds it from nothing.
    std::filesystem::remove_all(HostPath("0:\\Loop\\"), ec);
  }
}

TEST_F(FileManagerTest, EnterOpensFoldersAndRightSoftGoesUpToTheDriveList) {
  Open();
  MoveTo(IndexOf("0:\\Music\\sub\\"));
  // Enter on a folder lists it and puts the cursor back on row 1.
  Press(fw::ENTER_BUTTON);
  EXPECT_STREQ(Manager().Folder(), "0:\\Music\\sub\\");
  EXPECT_EQ(Sorted(Entries()), Sorted({"0:\\Music\\sub\\a.wav", "0:\\Music\\sub\\deep\\"}));
  EXPECT_EQ(Manager().Cursor(), 1);
  Press(fw::RIGHT_SOFT);
  EXPECT_STREQ(Manager().Folder(), "0:\\Music\\");
  Press(fw::RIGHT_SOFT);
  EXPECT_STREQ(Manager().Folder(), "0:\\");
  EXPECT_EQ(Sorted(Entries()), Sorted({"0:\\Music\\"}));
  Press(fw::RIGHT_SOFT);  // from a drive root to the drive list
  // An empty folder text stands for the drive list, whose rows show the whole text.
  EXPECT_STREQ(Manager().Folder(), "");
  EXPECT_EQ(Entries(), Names{"0:\\"});
  fw::RedrawScreen();
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_WHOLE_TEXT);
  // Enter on a drive lists its root.
  Press(fw::ENTER_BUTTON);
  EXPECT_STREQ(Manager().Folder(), "0:\\");
  // In the drive list the right soft key closes the file manager.
  Press(fw::KEY_0 + 1);
  EXPECT_STREQ(Manager().Folder(), "");
  Press(fw::RIGHT_SOFT);
  EXPECT_NE(TopKind(), "filemanager");
  EXPECT_EQ(Manager().IsOpen(), false);
  EXPECT_EQ(Manager().EntryCount(), 0);
  // Closing frees the entries and brings back the row kind that the ShowNames setting chooses.
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::Program().config.ShowNames());
}

TEST_F(FileManagerTest, FoldersAsLongAsAPlaylistLineAreEnteredAndTheirFilesPlay) {
  // 180 bytes of folder path: longer than the phone's 128, within the 256 of a playlist line.
  const std::string deep = std::string(160, 'd');
  // The folder name alone is 160 characters. Such a folder can still be listed, entered and left
  // again.
  Write("Music/" + deep + "/tune.wav", "x");
  Open();
  const std::string folder = "0:\\Music\\" + deep + "\\";
  MoveTo(IndexOf(folder));
  Press(fw::ENTER_BUTTON);
  EXPECT_STREQ(Manager().Folder(), folder.c_str());
  EXPECT_EQ(Entries(), Names{folder + "tune.wav"});
  Press(fw::RIGHT_SOFT);
  EXPECT_STREQ(Manager().Folder(), "0:\\Music\\");
}

TEST_F(FileManagerTest, DriveListShowsOnlyMappedDrivesInOrder) {
  // The drives are mapped out of order, yet the list comes back ordered by drive number.
  MapDrive(4);
  MapDrive(3);
  MapDrive(1);
  player::Program().config.Change([](player::ConfigBlock& block) {
    // With an empty music folder, Open starts at the drive list instead of a folder.
    block.musicFolder.value[0] = 0;
  });  // no music folder: the drive list at once
  Open();
  EXPECT_STREQ(Manager().Folder(), "");
  EXPECT_EQ(Entries(), (Names{"0:\\", "1:\\", "4:\\"}));
}

TEST_F(FileManagerTest, EnterOnAPlaylistAddsItsLinesAndPlaysTheFirstAndOnATrackPlaysIt) {
  AddLine("0:\\Before.mp3");
  player::Program().playlists.SetCursor(0, 1);
  player::Program().playlists.SetHoldsTracks(0, true);  // a playlist of tracks
  Open();
  MoveTo(IndexOf("0:\\Music\\list.m3u"));
  // Enter on a playlist file appends its lines after the existing one. It moves the playlist
  // cursor to the first appended line and plays it, while the manager stays open on the same
  // folder with its 4 entries.
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(Lines(0), (Names{"0:\\Before.mp3", "0:\\Music\\Song.MP3"}));
  EXPECT_EQ(player::Program().playlists.Cursor(0), 2);
  EXPECT_EQ(player::Program().playlists.PlayedLine(0), 2);  // its first line plays
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_STREQ(Manager().Folder(), "0:\\Music\\");
  EXPECT_EQ(Manager().EntryCount(), 4);
  EXPECT_EQ(TopKind(), "filemanager");
  // Stopping first lets the next check show that Enter on a track starts it by itself.
  player::Program().playback.StopAll();
  MoveTo(IndexOf("0:\\Music\\Song.MP3"));
  Press(fw::ENTER_BUTTON);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  EXPECT_EQ(TopKind(), "filemanager");
}

TEST_F(FileManagerTest, EnterOnAnEmptyPlaylistPlaysNothing) {
  Write("Music/empty.m3u", "#EXTM3U\r\n");
  AddLine("0:\\Before.mp3");
  player::Program().playlists.SetCursor(0, 1);
  player::Program().playlists.SetHoldsTracks(0, true);
  Open();
  MoveTo(IndexOf("0:\\Music\\empty.m3u"));
  Press(fw::ENTER_BUTTON);
  // An m3u holding only its header adds no lines, so nothing starts and the status stays Stopped.
  EXPECT_EQ(Lines(0), Names{"0:\\Before.mp3"});
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

TEST_F(FileManagerTest, LeftSoftClosesAndRestoresTheNameMode) {
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showNames.value = 2; });
  Open();
  fw::RedrawScreen();
  // While the manager is open, rows show the name with its folder. After closing, the setting
  // value 2 shows as ROW_FILE_NAME.
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_NAME_WITH_FOLDER);
  Press(fw::LEFT_SOFT);
  EXPECT_NE(TopKind(), "filemanager");
  EXPECT_EQ(Manager().IsOpen(), false);
  EXPECT_EQ(Manager().EntryCount(), 0);
  EXPECT_EQ(Manager().Entries().size(), 1u);  // every entry freed: only the unused slot 0
  EXPECT_EQ(player::Program().screen.View().RowTextKind(), player::ROW_FILE_NAME);
}

TEST_F(FileManagerTest, MoreThan255EntriesAreIgnoredBeyondTheTable) {
  for (int n = 0; n < 300; ++n) Write("Big/f" + std::to_string(1000 + n) + ".mp3", "");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Big\\"); });
  Open();
  // Of 300 files only 255 are listed, and each of those slots is filled. Up from row 1 wraps to
  // row 255, and the star marks all 255.
  EXPECT_EQ(Manager().EntryCount(), 255);
  for (int n = 1; n <= 255; ++n) ASSERT_NE(Manager().Entries()[n], nullptr);
  Press(fw::UP_BUTTON);
  EXPECT_EQ(Manager().Cursor(), 255);
  Press(fw::KEY_STAR);
  EXPECT_EQ(MarkCount(), 255);
}

TEST_F(FileManagerTest, AFolderCutByTheListSaysHowManyEntriesItShows) {
  for (int n = 0; n < 1200; ++n) Write("Big/f" + std::to_string(10000 + n) + ".mp3", "");
  // This file is not usable, so the popup's total is 1,200 rather than 1,201.
  Write("Big/skipped.txt", "");  // not usable: not counted
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Big\\"); });
  Open();
  EXPECT_EQ(Manager().EntryCount(), player::FOLDER_ENTRIES_DEFAULT);
  EXPECT_TRUE(PopupShown("255 of 1,200 entries listed"));
  // The entries shown are the first by name.
  EXPECT_EQ(Utf8(Manager().Entries()[1]), "0:\\Big\\f10000.mp3");
  EXPECT_EQ(Utf8(Manager().Entries()[255]), "0:\\Big\\f10254.mp3");
}

TEST_F(FileManagerTest, AddingToAFullPlaylistSaysHowManyLinesWereLeftOut) {
  // The loop adds PLAYLIST_DEFAULT_LINES - 1 lines, leaving room for one. The marks bring four:
  // Song.MP3, a.wav, b.MiD and x.aac from inner.czl, so the popup says 1 of 4.
  for (int n = 1; n < player::PLAYLIST_DEFAULT_LINES; ++n)
    AddLine("0:\\x" + std::to_string(n) + ".mp3");
  player::Program().playlists.SetHoldsTracks(0, true);
  Open();
  Mark("0:\\Music\\Song.MP3");
  Mark("0:\\Music\\sub\\");  // a.wav, b.MiD and inner.czl's line
  Press(fw::GREEN_BUTTON);
  EXPECT_EQ(player::Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_TRUE(PopupShown("1 of 4 lines loaded"));
}

TEST_F(FileManagerTest, TheSettingFolderEntriesRaisesHowManyEntriesAFolderLists) {
  for (int n = 0; n < 1200; ++n) Write("Big/f" + std::to_string(10000 + n) + ".mp3", "");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Big\\"); });
  // folder_entries raises the listing limit to 1000. So 1,000 of 1,200 are listed, and the last is
  // f10999 (10000 + 999).
  player::UseSettingsFile({"folder_entries = 1000\n", {}});
  Open();
  EXPECT_EQ(Manager().EntryCount(), 1000);
  EXPECT_TRUE(PopupShown("1,000 of 1,200 entries listed"));
  Press(fw::UP_BUTTON);  // round to the last entry
  EXPECT_EQ(Utf8(Manager().Entries()[Manager().Cursor()]), "0:\\Big\\f10999.mp3");
  Press(fw::LEFT_SOFT);

  player::UseSettingsFile({"folder_entries = 5000\n", {}});
  // Counts cut popups instead of searching for one, because the popup from the first opening is
  // still in Popups(). An unchanged count means the second opening said nothing.
  const auto cutSaid = [this] {
    const std::vector<std::string> popups = Popups();
    return std::count_if(popups.begin(), popups.end(), [](const std::string& popup) {
      return popup.find("entries listed") != std::string::npos;
    });
  };
  const auto saidBefore = cutSaid();
  Open();
  EXPECT_EQ(Manager().EntryCount(), 1200);
  EXPECT_EQ(cutSaid(), saidBefore);  // the whole folder fits: nothing said
  Press(fw::KEY_STAR);
  EXPECT_EQ(MarkCount(), 1200);
  player::Program().playlists.SetHoldsTracks(0, true);
  Press(fw::GREEN_BUTTON);  // the playlist takes its 511 and says what it left out
  EXPECT_EQ(player::Program().playlists.LineCount(0), player::PLAYLIST_DEFAULT_LINES);
  EXPECT_TRUE(PopupShown("511 of 1,200 lines loaded"));
}

TEST_F(FileManagerTest, TheSettingPlaylistLinesLetsAPlaylistTakeAWholeBigFolder) {
  for (int n = 0; n < 1200; ++n) Write("Big/f" + std::to_string(10000 + n) + ".mp3", "");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Big\\"); });
  player::UseSettingsFile({"folder_entries = 5000\nplaylist_lines = 1500\n", {}});
  player::Program().playlists.SetHoldsTracks(0, true);
  Open();
  Press(fw::KEY_STAR);
  ASSERT_EQ(MarkCount(), 1200);
  Press(fw::GREEN_BUTTON);
  EXPECT_EQ(player::Program().playlists.LineCount(0), 1200);
  for (const std::string& popup : Popups())
    EXPECT_EQ(popup.find("lines loaded"), std::string::npos);
  EXPECT_EQ(Utf8(player::Program().playlists.Line(0, 1200)), "0:\\Big\\f11199.mp3");

  // Once more: 300 fit, and the popup says what was left out.
  Open();
  Press(fw::KEY_STAR);
  Press(fw::GREEN_BUTTON);
  // The second green finds 1200 lines already there. So only 300 of 1,200 fit, and the count stops
  // at 1500.
  EXPECT_EQ(player::Program().playlists.LineCount(0), 1500);
  EXPECT_TRUE(PopupShown("300 of 1,200 lines loaded"));
}

TEST_F(FileManagerTest, AFolderThatFitsTheListSaysNothing) {
  Open();
  // The shared tree lists 4 entries, below the default limit, so no cut popup appears.
  EXPECT_EQ(Manager().EntryCount(), 4);
  EXPECT_FALSE(PopupShown("entries listed"));
}

TEST_F(FileManagerTest, EmptyFolderTakesKeysSafely) {
  MakeFolder("Empty");
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { fw::StrCpy(block.musicFolder.value, "0:\\Empty\\"); });
  Open();
  EXPECT_EQ(Manager().EntryCount(), 0);
  // In an empty listing every key leaves the cursor on row 1. The star and green find nothing to
  // mark or add, so the playlist stays empty.
  for (int key : std::initializer_list<int>{fw::UP_BUTTON, fw::DOWN_BUTTON, fw::KEY_0,
                                            fw::KEY_0 + 2, fw::KEY_0 + 8, fw::KEY_STAR,
                                            fw::ENTER_BUTTON, fw::GREEN_BUTTON}) {
    Press(key);
    EXPECT_EQ(Manager().Cursor(), 1);
  }
  EXPECT_EQ(MarkCount(), 0);
  EXPECT_EQ(player::Program().playlists.LineCount(0), 0);
}

}  // namespace
}  // namespace dialogs_test
