// Cursor moves and the animations of the playlist view on the virtual clock.
#include <vector>

#include "player/program.h"
#include "tests/screen/screen_fixture.h"
#include "tests/support/case_names.h"

namespace screen_test {
namespace {

using casenames::PrintTo;

class CursorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.showAnimation.value = 1; });
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.showAllRows.value = 1; });
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.fastScrollSpeed.value = 10; });
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.fastScrollStep.value = 1; });
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.playlistSwitchSpeed.value = 10; });
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.playlistOpenSpeed.value = 10; });
  }
  // The current playlist holds `count` empty lines, the cursor on `cursor`.
  static void List(int count, int cursor) {
    player::Program().playlists.SetCurrent(0);
    player::Program().playlists.Clear(0);
    for (int n = 1; n <= count; ++n) player::Program().playlists.Add(0, nullptr);
    player::Program().playlists.SetCursor(0, cursor);
  }
  static int Cursor() {
    return player::Program().playlists.Cursor(player::Program().playlists.Current());
  }
};

struct MoveCase {
  const char* name;
  void (*move)();
  int count;
  int from;
  int to;
};
class CursorMoveTest : public CursorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMoveTest, MovesTheCursorOfTheCurrentPlaylist) {
  const MoveCase& m = GetParam();
  for (int n = 1; n <= 9; ++n) player::Program().playlists.Add(2, nullptr);
  player::Program().playlists.SetCursor(2, 9);  // another playlist's cursor stays
  List(m.count, m.from);
  m.move();
  EXPECT_EQ(Cursor(), m.to) << m.name << " from " << m.from << " of " << m.count;
  EXPECT_EQ(player::Program().playlists.Cursor(2), 9);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMoveTest,
    ::testing::Values(MoveCase{"DownFromTheLastLineWrapsToTheFirst", player::CursorDown, 10, 10, 1},
                      MoveCase{"DownMovesOneLine", player::CursorDown, 10, 4, 5},
                      MoveCase{"UpFromTheFirstLineWrapsToTheLast", player::CursorUp, 10, 1, 10},
                      MoveCase{"UpMovesOneLine", player::CursorUp, 10, 7, 6},
                      MoveCase{"DownInAnEmptyList", player::CursorDown, 0, 0, 1},
                      MoveCase{"UpInAnEmptyList", player::CursorUp, 0, 1, 0},
                      MoveCase{"SixDownStopsAtTheLastLine", player::CursorDownSix, 10, 7, 10},
                      MoveCase{"SixDownMovesSixLines", player::CursorDownSix, 10, 3, 9},
                      MoveCase{"SixUpStopsAtTheFirstLine", player::CursorUpSix, 10, 4, 1},
                      MoveCase{"SixUpMovesSixLines", player::CursorUpSix, 10, 9, 3},
                      MoveCase{"SixDownInAShortListGoesToTheLast", player::CursorDownSix, 5, 1, 5},
                      MoveCase{"SixUpInAShortListGoesToTheFirst", player::CursorUpSix, 5, 5, 1},
                      MoveCase{"SixDownInAnEmptyList", player::CursorDownSix, 0, 1, 0},
                      MoveCase{"SixUpInAnEmptyList", player::CursorUpSix, 0, 0, 1}),
    CaseName{});

TEST_F(CursorTest, MovesStopTheMarquee) {
  for (void (*move)() : {player::CursorDown, player::CursorUp, player::CursorDownSix,
                         player::CursorUpSix, player::FastScrollDown}) {
    List(20, 10);
    player::view.marqueeMaxOffset = 30;
    player::view.marqueeOffset = 15;
    fw::StartTimer(&player::view.marqueeTimer, 27, player::MarqueeStep);
    move();
    EXPECT_EQ(player::view.marqueeMaxOffset, 0);
    EXPECT_EQ(player::view.marqueeOffset, 0);
    EXPECT_FALSE(fw::IsTimerRunning(&player::view.marqueeTimer));
    player::StopFastScroll();
  }
}

std::vector<int> FastScroll(void (*start)(), int steps) {
  std::vector<int> seen;
  start();
  seen.push_back(player::Program().playlists.Cursor(0));
  for (int k = 1; k < steps; ++k) {
    fw::host::Advance(fw::Ticks{10 * player::Program().config.FastScrollSpeed()});
    seen.push_back(player::Program().playlists.Cursor(0));
  }
  return seen;
}

TEST_F(CursorTest, FastScrollStepsAndWraps) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = 3; });
  List(10, 8);
  EXPECT_EQ(FastScroll(player::FastScrollDown, 5), (std::vector<int>{1, 4, 7, 10, 1}));
  player::StopFastScroll();
  List(10, 2);
  EXPECT_EQ(FastScroll(player::FastScrollUp, 3), (std::vector<int>{10, 7, 4}));
}

TEST_F(CursorTest, ReleaseStopsTheFastScrollAtOnce) {
  List(30, 1);
  player::FastScrollDown();
  fw::host::Advance(fw::Ticks{99});
  EXPECT_EQ(Cursor(), 2);
  player::StopAnimations(0, 0, 0, 0, 0, 1);
  fw::host::Advance(fw::Ticks{1000});
  EXPECT_EQ(Cursor(), 2);
  EXPECT_EQ(player::anim.fastScrollStopped, 1);
  player::FastScrollStep();  // a stray tick after the release does nothing
  EXPECT_EQ(Cursor(), 2);
}

TEST_F(CursorTest, HugeScrollSettingsNeitherOverflowNorSpeedUp) {
  // A damaged settings file may hold any 32-bit value: the period stays long, the step wraps.
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollSpeed.value = INT32_MAX / 5; });
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = 2; });
  List(10, 4);
  player::FastScrollDown();
  EXPECT_EQ(Cursor(), 6);
  fw::host::Advance(fw::Ticks{1000});
  EXPECT_EQ(Cursor(), 6) << "a period of 10 x player::Program().config.FastScrollSpeed() ticks "
                            "must not wrap to a short one";
  EXPECT_TRUE(fw::IsTimerRunning(&player::anim.fastScrollTimer));
  player::StopFastScroll();

  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = INT32_MAX; });
  List(10, 4);
  player::FastScrollDown();
  EXPECT_EQ(Cursor(), 1);
  player::StopFastScroll();
  List(10, 4);
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = INT32_MIN + 1; });
  player::FastScrollDown();
  EXPECT_EQ(Cursor(), 1);
  player::StopFastScroll();
}

TEST_F(CursorTest, ZeroPeriodsAdvanceOnTheClockWithoutHanging) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollSpeed.value = 0; });
  List(5, 1);
  player::FastScrollDown();
  fw::host::RunUntilIdle();
  EXPECT_EQ(Cursor(), 2) << "the next step waits for the clock";
  fw::host::Advance(fw::Ticks{3});
  EXPECT_EQ(Cursor(), 5);
  player::StopFastScroll();

  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistSwitchSpeed.value = 0; });
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistOpenSpeed.value = 0; });
  player::SwitchPlaylist(1);
  player::OpenAnim();
  fw::host::Advance(fw::Ticks{20});
  EXPECT_EQ(player::anim.switchFrame, 0);
  EXPECT_EQ(player::anim.openFrame, 0);
  EXPECT_EQ(player::anim.openProgress, 0);
}

TEST_F(CursorTest, CursorMoveFrames) {
  player::Program().screen.Skin().SetCoord(player::SkinCoord::RowInterval, 16);
  player::anim.rowOffset = 16;  // as the view leaves them with all rows shown
  player::anim.cursorRowOffset = 32;
  List(10, 3);
  player::CursorDown();
  EXPECT_EQ(Cursor(), 4);
  std::vector<std::pair<int, int>> frames;
  for (int k = 0; k < 4; ++k) {
    frames.emplace_back(player::anim.cursorImageOffset, player::anim.cursorTextOffset);
    EXPECT_EQ(player::anim.rowTextOffset, player::anim.cursorImageOffset);
    fw::host::Advance(fw::Ticks{10});
  }
  EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{12, 24}, {8, 16}, {4, 8}, {0, 0}}));
  EXPECT_EQ(player::anim.cursorFrame, 0) << "the fifth call ends the animation";
  EXPECT_EQ(player::anim.rowOffset, 0);
  EXPECT_EQ(player::anim.cursorRowOffset, 0);
  EXPECT_FALSE(fw::IsTimerRunning(&player::anim.cursorMoveTimer));
  EXPECT_EQ(player::anim.cursorDirection, -1);
  EXPECT_EQ(player::anim.movingUp, 0);
  EXPECT_EQ(player::anim.movingDown, 1);

  player::CursorUp();
  EXPECT_EQ(player::anim.cursorDirection, 1);
  EXPECT_EQ(player::anim.movingUp, 1);
  EXPECT_EQ(player::anim.movingDown, 0);
}

TEST_F(CursorTest, NoAnimationWithoutShowAnimation) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.showAnimation.value = 0; });
  player::Program().screen.Skin().SetCoord(player::SkinCoord::RowInterval, 16);
  player::anim.rowOffset = 16;
  player::anim.cursorRowOffset = 32;
  List(10, 3);
  player::CursorDown();
  EXPECT_EQ(Cursor(), 4);
  EXPECT_EQ(player::anim.cursorImageOffset, 0);
  EXPECT_EQ(player::anim.cursorFrame, 0);

  player::SwitchPlaylist(1);
  EXPECT_EQ(player::Program().playlists.Current(), 1);
  EXPECT_EQ(player::anim.switchFrame, 0);
  for (auto shift : player::anim.switchRowShift) EXPECT_EQ(shift, 0);
}

TEST_F(CursorTest, SwitchWrapsAroundTheFivePlaylists) {
  struct Case {
    int from, mode, to;
  };
  for (Case c : {Case{4, 1, 0}, Case{0, -1, 4}, Case{2, 1, 3}, Case{2, -1, 1}}) {
    player::ResetScreenState();
    player::Program().playlists.SetCurrent(c.from);
    player::SwitchPlaylist(c.mode);
    EXPECT_EQ(player::Program().playlists.Current(), c.to) << c.from << " " << c.mode;
  }
}

TEST_F(CursorTest, SwitchFramesSlideTheRowsIn) {
  player::Program().screen.Skin().SetCoord(player::SkinCoord::PlaylistX, 0);
  player::SwitchPlaylist(1);
  std::vector<int> row5;
  std::vector<int> row0;
  for (int frame = 0; frame < 8; ++frame) {
    row5.push_back(player::anim.switchRowShift[5]);
    row0.push_back(player::anim.switchRowShift[0]);
    fw::host::Advance(fw::Ticks{10});
  }
  EXPECT_EQ(row5, (std::vector<int>{192, 147, 108, 75, 48, 27, 12, 0}));
  // Row 0 trails by 75 pixels; displacements at or left of "Playlist_x" become 0.
  EXPECT_EQ(row0, (std::vector<int>{117, 72, 33, 0, 0, 0, 0, 0}));
  EXPECT_EQ(player::anim.switchFrame, 0);
  EXPECT_FALSE(fw::IsTimerRunning(&player::anim.switchTimer));

  // From the left: the values negated, zero where they are at or right of "Playlist_x".
  player::Program().screen.Skin().SetCoord(player::SkinCoord::PlaylistX, 10);
  player::SwitchPlaylist(-1);
  EXPECT_EQ(player::anim.switchRowShift[5], -192);
  EXPECT_EQ(player::anim.switchRowShift[0], -117);
  fw::host::Advance(fw::Ticks{30});
  EXPECT_EQ(player::anim.switchRowShift[0], 0);  // frame 3: -(3 x 25 - 75)
  EXPECT_EQ(player::anim.switchRowShift[5], -75);
}

TEST_F(CursorTest, SwitchCutShortLeavesNoDisplacement) {
  player::SwitchPlaylist(1);
  fw::host::Advance(fw::Ticks{10});
  ASSERT_NE(player::anim.switchRowShift[5], 0);
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.showAnimation.value = 0; });
  fw::host::Advance(fw::Ticks{10});
  EXPECT_EQ(player::anim.switchFrame, 0);
  for (auto shift : player::anim.switchRowShift) EXPECT_EQ(shift, 0);
}

TEST_F(CursorTest, OpeningSteps) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistOpenSpeed.value = 7; });
  player::OpenAnim();
  std::vector<int> steps;
  for (int k = 0; k < 7; ++k) {
    steps.push_back(player::anim.openProgress);
    EXPECT_EQ(player::anim.openFrame, player::anim.openProgress);
    fw::host::Advance(fw::Ticks{7});
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_FALSE(fw::IsTimerRunning(&player::anim.openTimer));
}

TEST_F(CursorTest, DisableAnStopsWhatItsFlagsName) {
  List(20, 5);
  player::OpenAnim();
  player::SwitchPlaylist(1);
  player::Program().screen.Skin().SetCoord(player::SkinCoord::RowInterval, 16);
  player::CursorDown();
  player::FastScrollDown();
  player::view.marqueeMaxOffset = 20;
  fw::StartTimer(&player::view.marqueeTimer, 27, player::MarqueeStep);

  player::StopAnimations(0, 0, 0, 0, 0, 1);
  EXPECT_EQ(player::anim.fastScrollStopped, 1);
  EXPECT_TRUE(fw::IsTimerRunning(&player::view.marqueeTimer));
  EXPECT_NE(player::anim.openFrame, 0);
  EXPECT_NE(player::anim.switchFrame, 0);
  EXPECT_NE(player::anim.cursorFrame, 0);

  player::StopAnimations(1, 0, 1, 1, 1, 0);
  EXPECT_EQ(player::view.marqueeMaxOffset, 0);
  EXPECT_EQ(player::anim.openFrame, 0);
  EXPECT_EQ(player::anim.openProgress, 0);
  EXPECT_EQ(player::anim.switchFrame, 0);
  EXPECT_EQ(player::anim.cursorFrame, 0);
  EXPECT_EQ(player::anim.cursorImageOffset, 0);
  for (const fw::Timer* t :
       {&player::view.marqueeTimer, &player::anim.fastScrollTimer, &player::anim.cursorMoveTimer,
        &player::anim.switchTimer, &player::anim.openTimer}) {
    EXPECT_FALSE(fw::IsTimerRunning(t));
  }
}

TEST_F(CursorTest, ResetStopsEveryTimer) {
  List(20, 5);
  player::view.marqueeMaxOffset = 20;
  fw::StartTimer(&player::view.marqueeTimer, 27, player::MarqueeStep);
  player::OpenAnim();
  player::SwitchPlaylist(1);
  player::CursorDown();
  player::FastScrollDown();
  player::Program().screen.Skin().SetCoord(player::SkinCoord::BandRollWidth, 9);
  player::Program().screen.Images().SetProgress(5, false);
  player::ResetScreenState();
  const int cursor = Cursor();
  fw::host::Advance(fw::Ticks{1000});
  EXPECT_EQ(Cursor(), cursor);
  EXPECT_EQ(player::anim.openProgress, 0);
  EXPECT_EQ(player::anim.switchFrame, 0);
  EXPECT_EQ(player::anim.fastScrollStopped, 1);
  EXPECT_EQ(player::Program().screen.Skin().Coord(player::SkinCoord::BandRollWidth), 0);
  EXPECT_EQ(player::Program().screen.Images().ExaminedCount(), 0);
}

}  // namespace
}  // namespace screen_test
