// Cursor moves and the animations of the playlist view on the virtual clock.
#include <vector>

#include "tests/screen/screen_fixture.h"

namespace screen_test {
namespace {

class CursorTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    player::GrafOn1 = 1;
    player::ALLTRACK = 1;
    player::SCROLL_MULT = 10;
    player::STEP_SCROLL_MULT = 1;
    player::SPEED_MOVE = 10;
    player::SPEED_OPEN_MOVE = 10;
  }
  static void List(int count, int cursor) {
    player::store.CurrentPL = 0;
    player::store.TC[0] = count;
    player::store.CurrentTrack[0] = cursor;
  }
  static int Cursor() { return player::store.CurrentTrack[player::store.CurrentPL]; }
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
  player::store.CurrentTrack[2] = 99;  // another playlist's cursor stays
  List(m.count, m.from);
  m.move();
  EXPECT_EQ(Cursor(), m.to) << m.name << " from " << m.from << " of " << m.count;
  EXPECT_EQ(player::store.CurrentTrack[2], 99);
}

INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMoveTest,
    ::testing::Values(
        MoveCase{"down", player::CTDown, 10, 10, 1}, MoveCase{"down", player::CTDown, 10, 4, 5},
        MoveCase{"up", player::CTUp, 10, 1, 10}, MoveCase{"up", player::CTUp, 10, 7, 6},
        MoveCase{"down", player::CTDown, 0, 0, 1}, MoveCase{"up", player::CTUp, 0, 1, 0},
        MoveCase{"6down", player::CTDownSix, 10, 7, 10},
        MoveCase{"6down", player::CTDownSix, 10, 3, 9}, MoveCase{"6up", player::CTUpSix, 10, 4, 1},
        MoveCase{"6up", player::CTUpSix, 10, 9, 3}, MoveCase{"6down", player::CTDownSix, 5, 1, 5},
        MoveCase{"6up", player::CTUpSix, 5, 5, 1}, MoveCase{"6down", player::CTDownSix, 0, 1, 0},
        MoveCase{"6up", player::CTUpSix, 0, 0, 1}));

TEST_F(CursorTest, MovesStopTheMarquee) {
  for (void (*move)() :
       {player::CTDown, player::CTUp, player::CTDownSix, player::CTUpSix, player::CTDownSpeed}) {
    List(20, 10);
    player::view.max_scroll_disp = 30;
    player::view.scroll_disp = 15;
    fw::StartTimer(&player::view.tmr_scroll, 27, player::scroll_timer_proc);
    move();
    EXPECT_EQ(player::view.max_scroll_disp, 0);
    EXPECT_EQ(player::view.scroll_disp, 0);
    EXPECT_FALSE(fw::IsTimerRunning(&player::view.tmr_scroll));
    player::Disable_CTSpeed();
  }
}

std::vector<int> FastScroll(void (*start)(), int steps) {
  std::vector<int> seen;
  start();
  seen.push_back(player::store.CurrentTrack[0]);
  for (int k = 1; k < steps; ++k) {
    fw::host::Advance(10 * player::SCROLL_MULT);
    seen.push_back(player::store.CurrentTrack[0]);
  }
  return seen;
}

TEST_F(CursorTest, FastScrollStepsAndWraps) {
  player::STEP_SCROLL_MULT = 3;
  List(10, 8);
  EXPECT_EQ(FastScroll(player::CTDownSpeed, 5), (std::vector<int>{1, 4, 7, 10, 1}));
  player::Disable_CTSpeed();
  List(10, 2);
  EXPECT_EQ(FastScroll(player::CTUpSpeed, 3), (std::vector<int>{10, 7, 4}));
}

TEST_F(CursorTest, ReleaseStopsTheFastScrollAtOnce) {
  List(30, 1);
  player::CTDownSpeed();
  fw::host::Advance(99);
  EXPECT_EQ(Cursor(), 2);
  player::Disable_An(0, 0, 0, 0, 0, 1);
  fw::host::Advance(1000);
  EXPECT_EQ(Cursor(), 2);
  EXPECT_EQ(player::anim.stop, 1);
  player::CTSpeed();  // a stray tick after the release does nothing
  EXPECT_EQ(Cursor(), 2);
}

TEST_F(CursorTest, HugeScrollSettingsNeitherOverflowNorSpeedUp) {
  // A damaged settings file may hold any 32-bit value: the period stays long, the step wraps.
  player::SCROLL_MULT = INT32_MAX / 5;
  player::STEP_SCROLL_MULT = 2;
  List(10, 4);
  player::CTDownSpeed();
  EXPECT_EQ(Cursor(), 6);
  fw::host::Advance(1000);
  EXPECT_EQ(Cursor(), 6) << "a period of 10 x SCROLL_MULT ticks must not wrap to a short one";
  EXPECT_TRUE(fw::IsTimerRunning(&player::anim.tmr_displacement));
  player::Disable_CTSpeed();

  player::STEP_SCROLL_MULT = INT32_MAX;
  List(10, 4);
  player::CTDownSpeed();
  EXPECT_EQ(Cursor(), 1);
  player::Disable_CTSpeed();
  List(10, 4);
  player::STEP_SCROLL_MULT = INT32_MIN + 1;
  player::CTDownSpeed();
  EXPECT_EQ(Cursor(), 1);
  player::Disable_CTSpeed();
}

TEST_F(CursorTest, ZeroPeriodsAdvanceOnTheClockWithoutHanging) {
  player::SCROLL_MULT = 0;
  List(5, 1);
  player::CTDownSpeed();
  fw::host::RunUntilIdle();
  EXPECT_EQ(Cursor(), 2) << "the next step waits for the clock";
  fw::host::Advance(3);
  EXPECT_EQ(Cursor(), 5);
  player::Disable_CTSpeed();

  player::SPEED_MOVE = 0;
  player::SPEED_OPEN_MOVE = 0;
  player::anim.ModeMove = 1;
  player::MovePL();
  player::OpenAnim();
  fw::host::Advance(20);
  EXPECT_EQ(player::anim.imove, 0);
  EXPECT_EQ(player::anim.op, 0);
  EXPECT_EQ(player::anim.s, 0);
}

TEST_F(CursorTest, CursorMoveFrames) {
  player::skin.coord[player::SkinCoord::RowInterval] = 16;
  player::anim.n = 16;  // as the view leaves them with all rows shown
  player::anim.d = 32;
  List(10, 3);
  player::CTDown();
  EXPECT_EQ(Cursor(), 4);
  std::vector<std::pair<int, int>> frames;
  for (int k = 0; k < 4; ++k) {
    frames.emplace_back(player::anim.p, player::anim.p1);
    EXPECT_EQ(player::anim.p3, player::anim.p);
    fw::host::Advance(10);
  }
  EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{12, 24}, {8, 16}, {4, 8}, {0, 0}}));
  EXPECT_EQ(player::anim.i, 0) << "the fifth call ends the animation";
  EXPECT_EQ(player::anim.n, 0);
  EXPECT_EQ(player::anim.d, 0);
  EXPECT_FALSE(fw::IsTimerRunning(&player::anim.tmr_cursor_move));
  EXPECT_EQ(player::anim.v, -1);
  EXPECT_EQ(player::anim.v1, 0);
  EXPECT_EQ(player::anim.v2, 1);

  player::CTUp();
  EXPECT_EQ(player::anim.v, 1);
  EXPECT_EQ(player::anim.v1, 1);
  EXPECT_EQ(player::anim.v2, 0);
}

TEST_F(CursorTest, NoAnimationWithoutGrafOn1) {
  player::GrafOn1 = 0;
  player::skin.coord[player::SkinCoord::RowInterval] = 16;
  player::anim.n = 16;
  player::anim.d = 32;
  List(10, 3);
  player::CTDown();
  EXPECT_EQ(Cursor(), 4);
  EXPECT_EQ(player::anim.p, 0);
  EXPECT_EQ(player::anim.i, 0);

  player::anim.ModeMove = 1;
  player::MovePL();
  EXPECT_EQ(player::store.CurrentPL, 1);
  EXPECT_EQ(player::anim.imove, 0);
  for (auto shift : player::anim.PL_move_L) EXPECT_EQ(shift, 0);
}

TEST_F(CursorTest, SwitchWrapsAroundTheFivePlaylists) {
  struct Case {
    int from, mode, to;
  };
  for (Case c : {Case{4, 1, 0}, Case{0, -1, 4}, Case{2, 1, 3}, Case{2, -1, 1}}) {
    player::ResetScreenState();
    player::store.CurrentPL = c.from;
    player::anim.ModeMove = static_cast<std::int16_t>(c.mode);
    player::MovePL();
    EXPECT_EQ(player::store.CurrentPL, c.to) << c.from << " " << c.mode;
  }
}

TEST_F(CursorTest, SwitchFramesSlideTheRowsIn) {
  player::skin.coord[player::SkinCoord::PlaylistX] = 0;
  player::anim.ModeMove = 1;
  player::MovePL();
  std::vector<int> row5;
  std::vector<int> row0;
  for (int frame = 0; frame < 8; ++frame) {
    row5.push_back(player::anim.PL_move_L[5]);
    row0.push_back(player::anim.PL_move_L[0]);
    fw::host::Advance(10);
  }
  EXPECT_EQ(row5, (std::vector<int>{192, 147, 108, 75, 48, 27, 12, 0}));
  // Row 0 trails by 75 pixels; displacements at or left of "Playlist_x" become 0.
  EXPECT_EQ(row0, (std::vector<int>{117, 72, 33, 0, 0, 0, 0, 0}));
  EXPECT_EQ(player::anim.imove, 0);
  EXPECT_FALSE(fw::IsTimerRunning(&player::anim.tmr_pl_move));

  // From the left: the values negated, zero where they are at or right of "Playlist_x".
  player::skin.coord[player::SkinCoord::PlaylistX] = 10;
  player::anim.ModeMove = -1;
  player::MovePL();
  EXPECT_EQ(player::anim.PL_move_L[5], -192);
  EXPECT_EQ(player::anim.PL_move_L[0], -117);
  fw::host::Advance(30);
  EXPECT_EQ(player::anim.PL_move_L[0], 0);  // frame 3: -(3 x 25 - 75)
  EXPECT_EQ(player::anim.PL_move_L[5], -75);
}

TEST_F(CursorTest, SwitchCutShortLeavesNoDisplacement) {
  player::anim.ModeMove = 1;
  player::MovePL();
  fw::host::Advance(10);
  ASSERT_NE(player::anim.PL_move_L[5], 0);
  player::GrafOn1 = 0;
  fw::host::Advance(10);
  EXPECT_EQ(player::anim.imove, 0);
  for (auto shift : player::anim.PL_move_L) EXPECT_EQ(shift, 0);
}

TEST_F(CursorTest, OpeningSteps) {
  player::SPEED_OPEN_MOVE = 7;
  player::OpenAnim();
  std::vector<int> steps;
  for (int k = 0; k < 7; ++k) {
    steps.push_back(player::anim.s);
    EXPECT_EQ(player::anim.op, player::anim.s);
    fw::host::Advance(7);
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_FALSE(fw::IsTimerRunning(&player::anim.tmr_opan));
}

TEST_F(CursorTest, DisableAnStopsWhatItsFlagsName) {
  List(20, 5);
  player::OpenAnim();
  player::anim.ModeMove = 1;
  player::MovePL();
  player::skin.coord[player::SkinCoord::RowInterval] = 16;
  player::CTDown();
  player::CTDownSpeed();
  player::view.max_scroll_disp = 20;
  fw::StartTimer(&player::view.tmr_scroll, 27, player::scroll_timer_proc);

  player::Disable_An(0, 0, 0, 0, 0, 1);
  EXPECT_EQ(player::anim.stop, 1);
  EXPECT_TRUE(fw::IsTimerRunning(&player::view.tmr_scroll));
  EXPECT_NE(player::anim.op, 0);
  EXPECT_NE(player::anim.imove, 0);
  EXPECT_NE(player::anim.i, 0);

  player::Disable_An(1, 0, 1, 1, 1, 0);
  EXPECT_EQ(player::view.max_scroll_disp, 0);
  EXPECT_EQ(player::anim.op, 0);
  EXPECT_EQ(player::anim.s, 0);
  EXPECT_EQ(player::anim.imove, 0);
  EXPECT_EQ(player::anim.i, 0);
  EXPECT_EQ(player::anim.p, 0);
  for (const fw::Timer* t :
       {&player::view.tmr_scroll, &player::anim.tmr_displacement, &player::anim.tmr_cursor_move,
        &player::anim.tmr_pl_move, &player::anim.tmr_opan}) {
    EXPECT_FALSE(fw::IsTimerRunning(t));
  }
}

TEST_F(CursorTest, ResetStopsEveryTimer) {
  List(20, 5);
  player::view.max_scroll_disp = 20;
  fw::StartTimer(&player::view.tmr_scroll, 27, player::scroll_timer_proc);
  player::OpenAnim();
  player::anim.ModeMove = 1;
  player::MovePL();
  player::CTDown();
  player::CTDownSpeed();
  player::skin.coord[player::SkinCoord::BandRollWidth] = 9;
  player::images.Npng = 5;
  player::ResetScreenState();
  const int cursor = Cursor();
  fw::host::Advance(1000);
  EXPECT_EQ(Cursor(), cursor);
  EXPECT_EQ(player::anim.s, 0);
  EXPECT_EQ(player::anim.imove, 0);
  EXPECT_EQ(player::anim.stop, 1);
  EXPECT_EQ(player::skin.coord[player::SkinCoord::BandRollWidth], 0);
  EXPECT_EQ(player::images.Npng, 0);
}

}  // namespace
}  // namespace screen_test
