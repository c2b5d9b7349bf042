// The mouse on the player: every hit area of the main screen, found from the loaded skin's own
// coordinates and picture sizes, does its key action; the key lock locks the mouse too; the file
// manager's rows answer clicks; media keys and dropped files take the player's own ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "host/host_app.h"
#include "platform/host_api.h"
#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/case_names.h"
#include "tests/support/test_phone.h"

using player::Program;

namespace {

using namespace std::chrono_literals;

using casenames::PrintTo;

using Slot = int;  // a position of the skin, named by player::SkinCoord
using player::SkinCoord;

// Every point below is computed from this value when it is called, so a skin reloaded during a
// test moves the points with it, as HitAreasFollowARefreshedSkin shows.
int SkinPosition(Slot slot) {
  return player::Program().screen.Skin().Coord(slot);
}

// The wheel test expects the cursor to stop on this last line when scrolled far past it.
constexpr int kLongPlaylistLines = 9;

struct Point {
  int x = 0;
  int y = 0;
};

// The graphics folder followed by the name and ".png", so "stop" becomes that folder's stop.png.
std::string Picture(const char* name) {
  return std::string(player::Program().config.GraphicsFolder()) + name + ".png";
}

// The centre of a picture drawn at a skin position.
Point CentreOf(Slot x, Slot y, const char* picture) {
  const std::string path = Picture(picture);
  // Half the picture's size is added to its top-left skin corner: a 20 by 10 picture placed at
  // (40, 100) gives (50, 105).
  return {SkinPosition(x) + fw::ImageWidth(path.c_str()) / 2,
          SkinPosition(y) + fw::ImageHeight(path.c_str()) / 2};
}

// A point of the progress bar at `fraction` of its inner width.
Point OnProgress(double fraction) {
  // One pixel is left out at each end of the bar: with left 10 and right 110 the inner width is
  // 99.
  const int inner =
      SkinPosition(SkinCoord::ProgressRight) - SkinPosition(SkinCoord::ProgressLeft) - 1;
  // x starts one pixel inside the left edge, so 0.75 of 99 gives 10 + 1 + 74 = 85, because the
  // cast truncates 74.25; y is the bar's vertical middle.
  return {SkinPosition(SkinCoord::ProgressLeft) + 1 + static_cast<int>(fraction * inner),
          (SkinPosition(SkinCoord::ProgressTop) + SkinPosition(SkinCoord::ProgressBottom)) / 2};
}

// The volume scale's two ends along its longer side (low end first).
std::pair<Point, Point> VolumeEnds() {
  const std::string path = Picture("volume");
  const int w = fw::ImageWidth(path.c_str());
  const int h = fw::ImageHeight(path.c_str());
  const int x = SkinPosition(SkinCoord::VolumeX);
  const int y = SkinPosition(SkinCoord::VolumeY);
  // A picture wider than it is tall is a horizontal scale with its low end on the left, one pixel
  // inside the left edge and two inside the right: width 60 at x 100 gives ends at 101 and 158.
  if (h < w) return {{x + 1, y + h / 2}, {x + w - 2, y + h / 2}};
  // Otherwise the scale stands upright with its low end at the bottom: the first point is two
  // pixels above the bottom edge, the second one pixel below the top.
  return {{x + w / 2, y + h - 2}, {x + w / 2, y + 1}};
}

// The first row of the playlist view (its first line while the cursor is on line 1).
Point FirstRow() {
  // Ten pixels into the list and two below its top edge, inside the first line's box.
  return {SkinPosition(SkinCoord::PlaylistX) + 10, SkinPosition(SkinCoord::PlaylistY) + 2};
}
// Row `row` (0-based) below the cursor row on line 1: the cursor row is two line heights tall.
Point RowBelowCursor(int row) {
  // Skips the cursor row's two line heights, then `row - 1` more lines. With PlaylistY 50 and
  // interval 12, row 3 gives y = 50 + 24 + 24 + 2 = 100. The tests expect row n to land on line n
  // + 1.
  return {SkinPosition(SkinCoord::PlaylistX) + 10,
          SkinPosition(SkinCoord::PlaylistY) + 2 * SkinPosition(SkinCoord::RowInterval) +
              (row - 1) * SkinPosition(SkinCoord::RowInterval) + 2};
}

// Each test starts with the player on top, showing a nine-line playlist. Tests drive it with
// pointer events delivered through the host and read the results back from the program.
class PlayerPointer : public TestPhone {
 public:
  void SetUp() override {
    TestPhone::SetUp();
    FillDriveZero();
    std::string lines = "#EXTM3U\n";
    const char* names[] = {"Evening Lights", "Little Waltz", "Morning Walk"};
    for (int i = 0; i < kLongPlaylistLines; ++i) {
      lines += std::string("0:\\Sounds\\") + names[i % 3] + ".mp3\n";
    }
    WriteFile("0:\\Sounds\\Long.m3u", lines);
    StartPlayer("0:\\Sounds\\Long.m3u");
    // Stops before any click if the main screen is not on top, since every hit point assumes it
    // is.
    ASSERT_EQ(TopKind(), "player");
  }

  // Delivers one fully filled event and then runs the host until idle, so the player has finished
  // reacting when the call returns; wheelSteps stays 0 except for wheel events.
  static void Send(fw::PointerAction action, fw::PointerButton button, Point at, int steps = 0) {
    fw::PointerEvent event;
    event.action = action;
    event.button = button;
    event.x = at.x;
    event.y = at.y;
    event.wheelSteps = steps;
    fw::host::Pointer(event);
    fw::host::RunUntilIdle();
  }
  void Click(Point at, fw::PointerButton button = fw::PointerButton::Left) {
    Send(fw::PointerAction::Press, button, at);
    Send(fw::PointerAction::Release, button, at);
  }
  // The single click comes first and is followed by the DoubleClick action and its release; the
  // row cases expect the cursor to move and that line to play.
  void DoubleClick(Point at) {
    Click(at);
    Send(fw::PointerAction::DoubleClick, fw::PointerButton::Left, at);
    Send(fw::PointerAction::Release, fw::PointerButton::Left, at);
  }
  // Wheel events carry no button. The wheel test shows that negative steps move the cursor down
  // the list.
  void Wheel(Point at, int steps) {
    Send(fw::PointerAction::Wheel, fw::PointerButton::None, at, steps);
  }

  using TestPhone::Hold;
  using TestPhone::MapDrive;
  using TestPhone::Popups;
  using TestPhone::Press;
  using TestPhone::ReadFile;
  using TestPhone::Root;
  using TestPhone::TopKind;
  using TestPhone::Wait;
  using TestPhone::WriteFile;
  // Sets the cursor of playlist 0 to `line` and plays it. The half-second wait lets playback start
  // before the click under test.
  void PlayLine(int line) {
    Program().playlists.SetCursor(0, line);
    Program().playback.PlayCursorLine();
    Wait(500ms);
  }
  // The line number of what is playing, within the playlist being played.
  int Played() const { return Program().playlists.PlayedLine(Program().playlists.Played()); }
  // The cursor line of the playlist on screen, which need not be the playlist that is playing.
  int Cursor() const { return Program().playlists.Cursor(Program().playlists.Current()); }
};

// ---- The table: a hit area of the skin, what is set up before, what the click must do ----------

struct HitCase {
  const char* name;
  // Runs before the click; nullptr means there is no setup step.
  std::function<void(PlayerPointer*)> before;
  // Called at click time rather than when the table is built, so it reads the skin that this
  // test's SetUp loaded.
  std::function<Point()> where;
  bool doubleClick;
  // Assertions on the player's state after the click.
  std::function<void(PlayerPointer*)> check;
};

class HitAreas : public PlayerPointer, public ::testing::WithParamInterface<HitCase> {
 public:
  void Run() {
    const HitCase& c = GetParam();
    // The setup runs before where() is called, so a setup step could move what the point depends
    // on.
    if (c.before) c.before(this);
    if (c.doubleClick) {
      DoubleClick(c.where());
    } else {
      Click(c.where());
    }
    c.check(this);
  }
};

TEST_P(HitAreas, DoTheirKeyAction) {
  Run();
}

const HitCase kHitCases[] = {
    {"StatusImageStartsPlayback", nullptr,
     [] { return CentreOf(SkinCoord::StatusX, SkinCoord::StatusY, "stop"); }, false,
     [](PlayerPointer*) { EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing); }},
    {"StatusImagePausesWhatPlays", [](PlayerPointer* t) { t->PlayLine(1); },
     [] { return CentreOf(SkinCoord::StatusX, SkinCoord::StatusY, "play"); }, false,
     [](PlayerPointer*) { EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Paused); }},
    {"NextImagePlaysTheNextLine", [](PlayerPointer* t) { t->PlayLine(1); },
     [] { return CentreOf(SkinCoord::NextTrackX, SkinCoord::NextTrackY, "next"); }, false,
     [](PlayerPointer* t) { EXPECT_EQ(t->Played(), 2); }},
    {"PreviousImagePlaysThePreviousLine", [](PlayerPointer* t) { t->PlayLine(3); },
     [] { return CentreOf(SkinCoord::PreviousTrackX, SkinCoord::PreviousTrackY, "prev"); }, false,
     [](PlayerPointer* t) { EXPECT_EQ(t->Played(), 2); }},
    {"PlayModeImageStepsTheMode", nullptr,
     [] { return CentreOf(SkinCoord::PlayModeX, SkinCoord::PlayModeY, "playall"); }, false,
     [](PlayerPointer*) { EXPECT_EQ(player::PlaybackNow().playmode, 1); }},
    {"ProgressBarSeeksThePlayingTrack", [](PlayerPointer* t) { t->PlayLine(1); },
     [] { return OnProgress(0.75); }, false,
     [](PlayerPointer*) {
       // The track must be longer than 8. With integer division, a length of 20 expects an elapsed
       // time of 15, give or take 1.
       ASSERT_GT(player::PlaybackNow().length, 8);
       EXPECT_NEAR(player::PlaybackNow().elapsed, player::PlaybackNow().length * 3 / 4, 1);
       // Seeking keeps the track playing.
       EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
     }},
    {"VolumeScaleLowEndIsStepZero", nullptr, [] { return VolumeEnds().first; }, false,
     [](PlayerPointer*) { EXPECT_EQ(player::PlaybackNow().volume, 0); }},
    {"VolumeScaleHighEndIsTheTopStep", nullptr, [] { return VolumeEnds().second; }, false,
     [](PlayerPointer*) { EXPECT_EQ(player::PlaybackNow().volume, 14); }},
    {"RowClickPutsTheCursorThere", nullptr, [] { return RowBelowCursor(3); }, false,
     [](PlayerPointer* t) {
       EXPECT_EQ(t->Cursor(), 4);
       EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
     }},
    {"RowDoubleClickPlaysThatLine", nullptr, [] { return RowBelowCursor(2); }, true,
     [](PlayerPointer* t) {
       EXPECT_EQ(t->Cursor(), 3);
       EXPECT_EQ(t->Played(), 3);
     }},
    {"ABlankPartOfTheSkinDoesNothing", nullptr,
     [] {
       // Near the bottom-left corner, where the checks expect no hit area; every value must stay
       // at its start value.
       return Point{1, fw::ScreenHeight() - 2};
     },
     false,
     [](PlayerPointer* t) {
       EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
       EXPECT_EQ(t->Cursor(), 1);
       EXPECT_EQ(player::PlaybackNow().volume, 6);
       EXPECT_EQ(player::PlaybackNow().playmode, 0);
     }},
};

// CaseName turns each HitCase's name into the suffix of the parameterized test.
INSTANTIATE_TEST_SUITE_P(MainScreen, HitAreas, ::testing::ValuesIn(kHitCases), CaseName{});

TEST_F(PlayerPointer, TheKeyLockLocksTheMouseUntilUnlocked) {
  Hold(fw::KEY_HASH, 1s);  // the long press of # locks the keys
  ASSERT_TRUE(player::Program().input.KeysLocked());
  // Read while locked, so the check compares against the mode at lock time rather than a fixed
  // number.
  const int modeWhenLocked = player::PlaybackNow().playmode;
  // Each of these actions would change the state if the keys were unlocked: start playback, step
  // the mode, set the volume to 14, move the cursor, scroll, and open the menu.
  Click(CentreOf(SkinCoord::StatusX, SkinCoord::StatusY, "stop"));
  Click(CentreOf(SkinCoord::PlayModeX, SkinCoord::PlayModeY, "playall"));
  Click(VolumeEnds().second);
  Click(RowBelowCursor(2));
  Wheel(FirstRow(), -2);
  Click(FirstRow(), fw::PointerButton::Right);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  EXPECT_EQ(player::PlaybackNow().playmode, modeWhenLocked);
  EXPECT_EQ(player::PlaybackNow().volume, 6);
  EXPECT_EQ(Cursor(), 1);
  EXPECT_EQ(TopKind(), "player");

  // Holding # a second time unlocks the keys; the same status click must now start playback.
  Hold(fw::KEY_HASH, 1s);
  ASSERT_FALSE(player::Program().input.KeysLocked());
  Click(CentreOf(SkinCoord::StatusX, SkinCoord::StatusY, "stop"));
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
}

TEST_F(PlayerPointer, RightClickIsTheLeftSoftKey) {
  Click(FirstRow(), fw::PointerButton::Right);
  EXPECT_EQ(TopKind(), "menu");
}

TEST_F(PlayerPointer, TheWheelMovesTheCursorAndStopsAtTheEnds) {
  Wheel(FirstRow(), -3);
  EXPECT_EQ(Cursor(), 4);
  Wheel(FirstRow(), 10);
  EXPECT_EQ(Cursor(), 1);
  // A hundred steps down stop at the last line.
  Wheel(FirstRow(), -100);
  EXPECT_EQ(Cursor(), kLongPlaylistLines);
}

TEST_F(PlayerPointer, TheWheelOverTheVolumeScaleStepsTheVolume) {
  const auto [low, high] = VolumeEnds();
  const Point middle{(low.x + high.x) / 2, (low.y + high.y) / 2};
  // Over the scale, each wheel step changes the volume by one from 6: +2 gives 8, then -5 gives 3,
  // and the playlist cursor stays put.
  Wheel(middle, 2);
  EXPECT_EQ(player::PlaybackNow().volume, 8);
  Wheel(middle, -5);
  EXPECT_EQ(player::PlaybackNow().volume, 3);
  EXPECT_EQ(Cursor(), 1);
}

TEST_F(PlayerPointer, DraggingOnTheVolumeScaleFollowsThePointer) {
  const auto [low, high] = VolumeEnds();
  Send(fw::PointerAction::Press, fw::PointerButton::Left, low);
  EXPECT_EQ(player::PlaybackNow().volume, 0);
  // Midway along the scale, the volume is expected strictly between 3 and 11, so the drag must
  // follow the pointer without fixing an exact step.
  Send(fw::PointerAction::Drag, fw::PointerButton::Left,
       {(low.x + high.x) / 2, (low.y + high.y) / 2});
  EXPECT_GT(player::PlaybackNow().volume, 3);
  EXPECT_LT(player::PlaybackNow().volume, 11);
  Send(fw::PointerAction::Drag, fw::PointerButton::Left, high);
  Send(fw::PointerAction::Release, fw::PointerButton::Left, high);
  // Releasing at the high end leaves the top step, 14.
  EXPECT_EQ(player::PlaybackNow().volume, 14);
}

TEST_F(PlayerPointer, HitAreasFollowARefreshedSkin) {
  // Move the next button to where the previous one was: the old place now plays backwards.
  PlayLine(3);
  // Both centres are taken before the skin file changes.
  const Point oldNext = CentreOf(SkinCoord::NextTrackX, SkinCoord::NextTrackY, "next");
  const Point oldPrev = CentreOf(SkinCoord::PreviousTrackX, SkinCoord::PreviousTrackY, "prev");
  const std::string skinFile = std::string(player::Program().config.GraphicsFolder()) + "skin.cfg";
  std::string bytes = ReadFile(skinFile);
  // The swap touches bytes 30 to 35, so the file must be longer than that; 48 bytes is required.
  ASSERT_GE(bytes.size(), 48u);
  // Slots 9 + 3 * i hold x, 10 + 3 * i and 11 + 3 * i the two parts of y; next is pair 6, prev 7.
  constexpr int kNextSlot = 3 + 9 + 3 * 6;
  // 3 + 9 + 3 * 6 = 30 and 3 + 9 + 3 * 7 = 33: the two three-byte groups being exchanged.
  constexpr int kPrevSlot = 3 + 9 + 3 * 7;
  // Exchanging the groups byte by byte moves the next picture to the previous picture's place and
  // the previous picture to the next one's.
  for (int k = 0; k < 3; ++k) std::swap(bytes[kNextSlot + k], bytes[kPrevSlot + k]);
  WriteFile(skinFile, bytes);
  // Reloads the skin in place, after which CentreOf reads the new coordinates.
  player::Program().screen.Skin().ReadFiles();  // what "Refresh" does
  EXPECT_EQ(CentreOf(SkinCoord::NextTrackX, SkinCoord::NextTrackY, "next").x, oldPrev.x);
  Click(oldNext);
  Wait(500ms);
  EXPECT_EQ(Played(), 2);
}

TEST_F(PlayerPointer, FileManagerRowsAnswerClicks) {
  // The 9 key opens the file manager.
  Press('9');
  ASSERT_EQ(TopKind(), "filemanager");
  const int entries = player::Program().fileManager.EntryCount();
  // At least two entries are needed for a row below the cursor to exist.
  ASSERT_GE(entries, 2);
  // The first row below the cursor is entry 2; one wheel step up then returns the cursor to 1.
  Click(RowBelowCursor(1));
  EXPECT_EQ(player::Program().fileManager.Cursor(), 2);
  Wheel(FirstRow(), 1);
  EXPECT_EQ(player::Program().fileManager.Cursor(), 1);
  // The right button leaves the file manager and brings the player back on top.
  Click(FirstRow(), fw::PointerButton::Right);
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(PlayerPointer, MediaKeysDoThePlayersActions) {
  player::PressMediaKey(player::MediaKey::PlayPause);
  Wait(500ms);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Playing);
  player::PressMediaKey(player::MediaKey::Next);
  Wait(500ms);
  EXPECT_EQ(Played(), 2);
  player::PressMediaKey(player::MediaKey::Previous);
  Wait(500ms);
  EXPECT_EQ(Played(), 1);
  player::PressMediaKey(player::MediaKey::VolumeUp);
  // Each volume key steps by one from the start value of 6.
  EXPECT_EQ(player::PlaybackNow().volume, 7);
  player::PressMediaKey(player::MediaKey::VolumeDown);
  player::PressMediaKey(player::MediaKey::VolumeDown);
  EXPECT_EQ(player::PlaybackNow().volume, 5);
  player::PressMediaKey(player::MediaKey::Mute);
  EXPECT_EQ(player::PlaybackNow().volume, 0);
  // The second Mute restores the level from before the first one, 5.
  player::PressMediaKey(player::MediaKey::Mute);
  EXPECT_EQ(player::PlaybackNow().volume, 5);
  player::PressMediaKey(player::MediaKey::Stop);
  Wait(200ms);
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
  // After all these actions, neither the next nor the previous skin button is left drawn pressed.
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Next), player::ButtonLook::Up);
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Previous), player::ButtonLook::Up);
}

// ---- Drops
// ---------------------------------------------------------------------------------------

class Drops : public PlayerPointer {};

TEST_F(Drops, AFolderInsideADriveIsAddedAsATree) {
  const std::string music = MapDrive(1);
  // Three playable files in nested folders and one text file. The drop must add exactly three
  // lines, so the tree is walked and notes.txt is skipped.
  for (const char* name : {"a.mp3", "sub/b.mp3", "sub/deeper/c.wav", "notes.txt"}) {
    std::filesystem::create_directories(
        std::filesystem::path(music + "/album/" + name).parent_path());
    std::ofstream(music + "/album/" + name) << "x";
  }
  const int before = Program().playlists.LineCount(Program().playlists.Current());
  EXPECT_TRUE(host::DropOnWindow(music + "/album"));
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before + 3);
  // Passes if there is no popup at all, or if the last popup does not mention "outside".
  EXPECT_TRUE(Popups().empty() || Popups().back().find("outside") == std::string::npos);
}

TEST_F(Drops, APlaylistFileAddsItsLinesAndAPlainFileOneLine) {
  const std::string music = MapDrive(1);
  std::ofstream(music + "/one.mp3") << "x";
  // The playlist names one.mp3 twice and both lines are added (before + 2), so repeats are kept.
  std::ofstream(music + "/list.m3u") << "#EXTM3U\n1:\\one.mp3\n1:\\one.mp3\n";
  const int before = Program().playlists.LineCount(Program().playlists.Current());
  EXPECT_TRUE(host::DropOnWindow(music + "/list.m3u"));
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before + 2);
  EXPECT_TRUE(host::DropOnWindow(music + "/one.mp3"));
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before + 3);
  // Line numbers here are 1-based: before + 3 is the third line added, the plainly dropped file.
  EXPECT_EQ(
      fw::Utf16ToUtf8(Program().playlists.Line(Program().playlists.Current(), before + 3)->text),
      "1:\\one.mp3");
  // A .txt name is nothing the player plays, so the drop returns false.
  EXPECT_FALSE(host::DropOnWindow(music + "/list.txt"));  // nothing the player plays
}

TEST_F(Drops, APathOutsideEveryDriveSaysHowToMapItsFolder) {
  const std::string outside = Root() + "-outside";
  std::filesystem::create_directories(outside);
  std::ofstream(outside + "/song.mp3") << "x";
  const int before = Program().playlists.LineCount(Program().playlists.Current());
  // A refused drop adds no lines and explains itself in a popup.
  EXPECT_FALSE(host::DropOnWindow(outside + "/song.mp3"));
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before);
  ASSERT_FALSE(Popups().empty());
  // The popup must contain a --drive 1= option naming the file's folder.
  EXPECT_NE(Popups().back().find("--drive 1=" + outside), std::string::npos) << Popups().back();
  std::filesystem::remove_all(outside);
}

TEST_F(Drops, AFolderOutsideEveryDriveIsNamedWithoutItsFinalSlash) {
  const std::string outside = Root() + "-outside/album";
  std::filesystem::create_directories(outside);
  // The trailing slash is on the dropped path; the popup must start with the folder's bare name.
  EXPECT_FALSE(host::DropOnWindow(outside + "/"));
  ASSERT_FALSE(Popups().empty());
  EXPECT_EQ(Popups().back().rfind("album is outside every drive", 0), 0u) << Popups().back();
  EXPECT_NE(Popups().back().find("--drive 1=" + outside), std::string::npos) << Popups().back();
  std::filesystem::remove_all(Root() + "-outside");
}

// The hosts map the whole file system as a drive of its own: a drop from anywhere is added by its
// full path, a drop inside a user's drive keeps that drive's path, and ".." never leads out of a
// path's own folders.
TEST_F(Drops, WithTheFileSystemDriveAPathOutsideTheUsersDrivesIsAddedByItsFullPath) {
  // Maps the host's root as the file-system drive. The checks below expect it to appear as drive
  // 9.
  fw::host::MapDrive(fw::host::FILE_SYSTEM_DRIVE, "/");
  const std::string music = MapDrive(1);
  std::ofstream(music + "/one.mp3") << "x";
  const std::string outside = Root() + "-outside";
  std::filesystem::create_directories(outside + "/album");
  std::ofstream(outside + "/album/song.mp3") << "x";
  const int list = Program().playlists.Current();
  const int before = Program().playlists.LineCount(list);
  EXPECT_TRUE(host::DropOnWindow(outside + "/album/song.mp3"));
  EXPECT_TRUE(host::DropOnWindow(music + "/one.mp3"));
  ASSERT_EQ(Program().playlists.LineCount(list), before + 2);
  // "9:" is put before the absolute host path and the slashes are turned into backslashes, so
  // /a/album/song.mp3 becomes 9:\a\album\song.mp3.
  std::string phone = "9:" + outside + "/album/song.mp3";
  std::replace(phone.begin(), phone.end(), '/', '\\');
  EXPECT_EQ(fw::Utf16ToUtf8(Program().playlists.Line(list, before + 1)->text), phone);
  EXPECT_EQ(fw::Utf16ToUtf8(Program().playlists.Line(list, before + 2)->text), "1:\\one.mp3");
  EXPECT_EQ(fw::host::HostPath(phone.c_str()), outside + "/album/song.mp3");
  EXPECT_EQ(fw::host::HostPath("9:\\"), "/");
  std::string stepOut = "9:" + outside + "/album/../album/song.mp3";
  std::replace(stepOut.begin(), stepOut.end(), '/', '\\');
  // A path containing ".." gets an empty host path, even though this one would resolve back into
  // album.
  EXPECT_EQ(fw::host::HostPath(stepOut.c_str()), "");
  std::filesystem::remove_all(outside);
}

TEST_F(Drops, TheKeyLockRefusesDrops) {
  const std::string music = MapDrive(1);
  std::ofstream(music + "/one.mp3") << "x";
  // Holding # locks the keys. A drop is then refused and the line count is unchanged.
  Hold(fw::KEY_HASH, 1s);
  const int before = Program().playlists.LineCount(Program().playlists.Current());
  EXPECT_FALSE(host::DropOnWindow(music + "/one.mp3"));
  EXPECT_EQ(Program().playlists.LineCount(Program().playlists.Current()), before);
}

}  // namespace
