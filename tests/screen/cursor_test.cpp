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
  // Animations are on, and fast scroll steps one line every 10 x 10 = 100 ticks; the switch and
  // open animations run at speed 10.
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
    // Null lines are enough here: the moves only count lines.
    for (int n = 1; n <= count; ++n) player::Program().playlists.Add(0, nullptr);
    player::Program().playlists.SetCursor(0, cursor);
  }
  static int Cursor() {
    return player::Program().playlists.Cursor(player::Program().playlists.Current());
  }
  static player::ViewAnimations& Animations() { return player::Program().screen.Animations(); }
  static const player::AnimationFrames& Frames() { return Animations().Frames(); }
  static player::MarqueeSnapshot Marquee() { return player::Program().screen.View().Marquee(); }

  // Playlists 0 and 1 hold `count` lines wider than the screen, playlist 0 is current with its
  // cursor on `cursor`, and the main screen shows it until the cursor row's marquee has moved.
  void ShowLongLines(int count, int cursor) {
    player::Program().config.Change(
        [&](player::ConfigBlock& block) { block.showEffects.value = 1; });
    // Each long line gets a marquee; ShowLongLines may run several times in one test, and the
    // store is cleared each time.
    player::Program().screen.Images().SetProgress(player::SkinImages::IMAGE_COUNT, true);
    ClearStore();
    for (int list : {0, 1}) SetLines(list, count, "A track name that runs far off the screen %d");
    player::Program().playlists.SetCurrent(0);
    player::Program().playlists.SetCursor(0, cursor);
    // The main screen is opened only once per test; later calls redraw the screen that is already
    // open.
    if (mainGui_ == nullptr) OpenMainScreen();
    fw::RequestRedraw();
    fw::host::RunUntilIdle();
    // 432 + 27 = 459 ticks is the rest before the marquee starts plus one step, so the marquee
    // must already be moving.
    fw::host::Advance(fw::Ticks{kMarqueeRestTicks + kMarqueeStepTicks});
    ASSERT_GT(Marquee().offset, 0);
    ASSERT_TRUE(Marquee().ticking);
  }
  static constexpr int kMarqueeRestTicks = 432;
  static constexpr int kMarqueeStepTicks = 27;
};

// move is a member of ViewAnimations called on the screen's animations; from and to are cursor
// lines in a playlist of count lines.
struct MoveCase {
  const char* name;
  void (player::ViewAnimations::*move)();
  int count;
  int from;
  int to;
};
class CursorMoveTest : public CursorTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(CursorMoveTest, MovesTheCursorOfTheCurrentPlaylist) {
  const MoveCase& m = GetParam();
  // Playlist 2 is filled before List makes playlist 0 current; its cursor on 9 must survive the
  // move.
  for (int n = 1; n <= 9; ++n) player::Program().playlists.Add(2, nullptr);
  player::Program().playlists.SetCursor(2, 9);  // another playlist's cursor stays
  List(m.count, m.from);
  (Animations().*m.move)();
  EXPECT_EQ(Cursor(), m.to) << m.name << " from " << m.from << " of " << m.count;
  EXPECT_EQ(player::Program().playlists.Cursor(2), 9);
}

// Single moves wrap at both ends, while six-line moves stop at the first or last line: 7 + 6 = 13
// stops at 10, and 4 − 6 = −2 stops at 1. The empty-list cases pin the cursors that a move leaves
// in a playlist with no lines.
INSTANTIATE_TEST_SUITE_P(
    Moves, CursorMoveTest,
    ::testing::Values(
        MoveCase{"DownFromTheLastLineWrapsToTheFirst", &player::ViewAnimations::MoveCursorDown, 10,
                 10, 1},
        MoveCase{"DownMovesOneLine", &player::ViewAnimations::MoveCursorDown, 10, 4, 5},
        MoveCase{"UpFromTheFirstLineWrapsToTheLast", &player::ViewAnimations::MoveCursorUp, 10, 1,
                 10},
        MoveCase{"UpMovesOneLine", &player::ViewAnimations::MoveCursorUp, 10, 7, 6},
        MoveCase{"DownInAnEmptyList", &player::ViewAnimations::MoveCursorDown, 0, 0, 1},
        MoveCase{"UpInAnEmptyList", &player::ViewAnimations::MoveCursorUp, 0, 1, 0},
        MoveCase{"SixDownStopsAtTheLastLine", &player::ViewAnimations::MoveCursorDownSix, 10, 7,
                 10},
        MoveCase{"SixDownMovesSixLines", &player::ViewAnimations::MoveCursorDownSix, 10, 3, 9},
        MoveCase{"SixUpStopsAtTheFirstLine", &player::ViewAnimations::MoveCursorUpSix, 10, 4, 1},
        MoveCase{"SixUpMovesSixLines", &player::ViewAnimations::MoveCursorUpSix, 10, 9, 3},
        MoveCase{"SixDownInAShortListGoesToTheLast", &player::ViewAnimations::MoveCursorDownSix, 5,
                 1, 5},
        MoveCase{"SixUpInAShortListGoesToTheFirst", &player::ViewAnimations::MoveCursorUpSix, 5, 5,
                 1},
        MoveCase{"SixDownInAnEmptyList", &player::ViewAnimations::MoveCursorDownSix, 0, 1, 0},
        MoveCase{"SixUpInAnEmptyList", &player::ViewAnimations::MoveCursorUpSix, 0, 0, 1}),
    CaseName{});

TEST_F(CursorTest, MovesStopTheMarquee) {
  using Moves = player::ViewAnimations;
  // Starting a fast scroll stops the marquee too; StopFastScroll ends its repeating steps before
  // the next move.
  for (void (Moves::*move)() :
       {&Moves::MoveCursorDown, &Moves::MoveCursorUp, &Moves::MoveCursorDownSix,
        &Moves::MoveCursorUpSix, &Moves::FastScrollDown}) {
    ShowLongLines(20, 10);
    (Animations().*move)();
    EXPECT_EQ(Marquee().maxOffset, 0);
    EXPECT_EQ(Marquee().offset, 0);
    EXPECT_FALSE(Marquee().ticking);
    Animations().StopFastScroll();
  }
}

// The start call makes the first step at once; each later step comes after one period of 10 x the
// fast scroll speed in ticks.
std::vector<int> FastScroll(void (player::ViewAnimations::*start)(), int steps) {
  std::vector<int> seen;
  (player::Program().screen.Animations().*start)();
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
  EXPECT_EQ(FastScroll(&player::ViewAnimations::FastScrollDown, 5),
            (std::vector<int>{1, 4, 7, 10, 1}));
  Animations().StopFastScroll();
  List(10, 2);
  EXPECT_EQ(FastScroll(&player::ViewAnimations::FastScrollUp, 3), (std::vector<int>{10, 7, 4}));
}

TEST_F(CursorTest, ReleaseStopsTheFastScrollAtOnce) {
  List(30, 1);
  Animations().FastScrollDown();
  fw::host::Advance(fw::Ticks{99});
  // The first step happens at once, from 1 to 2; 99 ticks fall short of the 100-tick period, so no
  // second step comes yet.
  EXPECT_EQ(Cursor(), 2);
  player::Program().screen.StopAnimations({player::Animation::FastScroll});
  fw::host::Advance(fw::Ticks{1000});
  EXPECT_EQ(Cursor(), 2);
  // Stopping through the screen counts as one stop of the fast scroll.
  EXPECT_EQ(Frames().fastScrollStopped, 1);
  Animations().StepFastScroll();  // a stray tick after the release does nothing
  EXPECT_EQ(Cursor(), 2);
}

TEST_F(CursorTest, HugeScrollSettingsNeitherOverflowNorSpeedUp) {
  // A damaged settings file may hold any 32-bit value: the period stays long, the step wraps.
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollSpeed.value = INT32_MAX / 5; });
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = 2; });
  List(10, 4);
  Animations().FastScrollDown();
  EXPECT_EQ(Cursor(), 6);
  fw::host::Advance(fw::Ticks{1000});
  EXPECT_EQ(Cursor(), 6) << "a period of 10 x player::Program().config.FastScrollSpeed() ticks "
                            "must not wrap to a short one";
  EXPECT_TRUE(Animations().Runs(player::Animation::FastScroll));
  Animations().StopFastScroll();

  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = INT32_MAX; });
  List(10, 4);
  Animations().FastScrollDown();
  EXPECT_EQ(Cursor(), 1);
  Animations().StopFastScroll();
  List(10, 4);
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollStep.value = INT32_MIN + 1; });
  Animations().FastScrollDown();
  EXPECT_EQ(Cursor(), 1);
  Animations().StopFastScroll();
}

TEST_F(CursorTest, ZeroPeriodsAdvanceOnTheClockWithoutHanging) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.fastScrollSpeed.value = 0; });
  List(5, 1);
  Animations().FastScrollDown();
  // A period of 0 does not step again while no time passes, so RunUntilIdle ends.
  fw::host::RunUntilIdle();
  EXPECT_EQ(Cursor(), 2) << "the next step waits for the clock";
  fw::host::Advance(fw::Ticks{3});
  // With a period of 0 the scroll takes one step per tick: 3 ticks move the cursor from 2 to 5.
  EXPECT_EQ(Cursor(), 5);
  Animations().StopFastScroll();

  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistSwitchSpeed.value = 0; });
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistOpenSpeed.value = 0; });
  Animations().SwitchPlaylist(1);
  Animations().StartOpening();
  // With speeds of 0 both animations are over after 20 ticks.
  fw::host::Advance(fw::Ticks{20});
  EXPECT_EQ(Frames().switchFrame, 0);
  EXPECT_EQ(Frames().openFrame, 0);
  EXPECT_EQ(Frames().openProgress, 0);
}

TEST_F(CursorTest, CursorMoveFrames) {
  // A row interval of 16 sets the distance the cursor slides.
  player::Program().screen.Skin().SetCoord(player::SkinCoord::RowInterval, 16);
  Animations().SetRestingRowOffsets(16);  // as the view leaves them with all rows shown
  List(10, 3);
  Animations().MoveCursorDown();
  EXPECT_EQ(Cursor(), 4);
  std::vector<std::pair<int, int>> frames;
  for (int k = 0; k < 4; ++k) {
    frames.emplace_back(Frames().cursorImageOffset, Frames().cursorTextOffset);
    EXPECT_EQ(Frames().rowTextOffset, Frames().cursorImageOffset);
    fw::host::Advance(fw::Ticks{10});
  }
  // The image offset falls from 12 to 0 in steps of 4, a quarter of the 16-pixel interval per 10
  // ticks, and the text offset is always twice the image offset.
  EXPECT_EQ(frames, (std::vector<std::pair<int, int>>{{12, 24}, {8, 16}, {4, 8}, {0, 0}}));
  EXPECT_EQ(Frames().cursorFrame, 0) << "the fifth call ends the animation";
  EXPECT_EQ(Frames().rowOffset, 0);
  EXPECT_EQ(Frames().cursorRowOffset, 0);
  EXPECT_FALSE(Animations().Runs(player::Animation::CursorMove));
  // A move down sets direction −1 and movingDown; a move up flips both.
  EXPECT_EQ(Frames().cursorDirection, -1);
  EXPECT_EQ(Frames().movingUp, 0);
  EXPECT_EQ(Frames().movingDown, 1);

  Animations().MoveCursorUp();
  EXPECT_EQ(Frames().cursorDirection, 1);
  EXPECT_EQ(Frames().movingUp, 1);
  EXPECT_EQ(Frames().movingDown, 0);
}

TEST_F(CursorTest, NoAnimationWithoutShowAnimation) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.showAnimation.value = 0; });
  player::Program().screen.Skin().SetCoord(player::SkinCoord::RowInterval, 16);
  Animations().SetRestingRowOffsets(16);
  List(10, 3);
  // Without showAnimation the move still happens but leaves no frame.
  Animations().MoveCursorDown();
  EXPECT_EQ(Cursor(), 4);
  EXPECT_EQ(Frames().cursorImageOffset, 0);
  EXPECT_EQ(Frames().cursorFrame, 0);

  // Without showAnimation the switch also happens at once, with no frame and no row shift.
  Animations().SwitchPlaylist(1);
  EXPECT_EQ(player::Program().playlists.Current(), 1);
  EXPECT_EQ(Frames().switchFrame, 0);
  for (auto shift : Frames().switchRowShift) EXPECT_EQ(shift, 0);
}

TEST_F(CursorTest, SwitchWrapsAroundTheFivePlaylists) {
  struct Case {
    int from, mode, to;
  };
  for (Case c : {Case{4, 1, 0}, Case{0, -1, 4}, Case{2, 1, 3}, Case{2, -1, 1}}) {
    // Resetting between cases stops any switch that is still running from the last case.
    player::ResetScreenState();
    player::Program().playlists.SetCurrent(c.from);
    Animations().SwitchPlaylist(c.mode);
    EXPECT_EQ(player::Program().playlists.Current(), c.to) << c.from << " " << c.mode;
  }
}

TEST_F(CursorTest, SwitchFramesSlideTheRowsIn) {
  // With PlaylistX at 0, a shift is cleared once it reaches 0.
  player::Program().screen.Skin().SetCoord(player::SkinCoord::PlaylistX, 0);
  Animations().SwitchPlaylist(1);
  std::vector<int> row5;
  std::vector<int> row0;
  for (int frame = 0; frame < 8; ++frame) {
    row5.push_back(Frames().switchRowShift[5]);
    row0.push_back(Frames().switchRowShift[0]);
    fw::host::Advance(fw::Ticks{10});
  }
  // The first seven samples of row 5 are 3 × (8 − k)² for k from 0 to 6: 192 = 3 × 64 down to 12 =
  // 3 × 4. Row 0 takes the same values minus 75.
  EXPECT_EQ(row5, (std::vector<int>{192, 147, 108, 75, 48, 27, 12, 0}));
  // Row 0 trails by 75 pixels; displacements at or left of "Playlist_x" become 0.
  EXPECT_EQ(row0, (std::vector<int>{117, 72, 33, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Frames().switchFrame, 0);
  EXPECT_FALSE(Animations().Runs(player::Animation::PlaylistSwitch));

  // From the left: the values negated, zero where they are at or right of "Playlist_x".
  player::Program().screen.Skin().SetCoord(player::SkinCoord::PlaylistX, 10);
  Animations().SwitchPlaylist(-1);
  EXPECT_EQ(Frames().switchRowShift[5], -192);
  EXPECT_EQ(Frames().switchRowShift[0], -117);
  // Three 10-tick steps reach frame 3.
  fw::host::Advance(fw::Ticks{30});
  EXPECT_EQ(Frames().switchRowShift[0], 0);  // frame 3: -(3 x 25 - 75)
  EXPECT_EQ(Frames().switchRowShift[5], -75);
}

TEST_F(CursorTest, SwitchCutShortLeavesNoDisplacement) {
  Animations().SwitchPlaylist(1);
  fw::host::Advance(fw::Ticks{10});
  ASSERT_NE(Frames().switchRowShift[5], 0);
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.showAnimation.value = 0; });
  // Turning showAnimation off during a switch clears the frame and every row shift at the next
  // tick.
  fw::host::Advance(fw::Ticks{10});
  EXPECT_EQ(Frames().switchFrame, 0);
  for (auto shift : Frames().switchRowShift) EXPECT_EQ(shift, 0);
}

TEST_F(CursorTest, OpeningSteps) {
  player::Program().config.Change(
      [&](player::ConfigBlock& block) { block.playlistOpenSpeed.value = 7; });
  // At speed 7 the progress counts from 1 to 6, one step every 7 ticks, and is 0 at the seventh
  // sample, when the opening has ended.
  Animations().StartOpening();
  std::vector<int> steps;
  for (int k = 0; k < 7; ++k) {
    steps.push_back(Frames().openProgress);
    EXPECT_EQ(Frames().openFrame, Frames().openProgress);
    fw::host::Advance(fw::Ticks{7});
  }
  EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 5, 6, 0}));
  EXPECT_FALSE(Animations().Runs(player::Animation::Opening));
}

// Every animation runs, the marquee too: the moves stop it, and the redraw of the long cursor row
// that follows them starts it again.
void StartEveryAnimation() {
  player::ViewAnimations& animations = player::Program().screen.Animations();
  animations.StartOpening();
  animations.SwitchPlaylist(1);
  animations.MoveCursorDown();
  animations.FastScrollDown();
  // RunUntilIdle runs the redraw that starts the marquee of the long cursor row again after the
  // moves stopped it.
  fw::host::RunUntilIdle();
}

TEST_F(CursorTest, StoppingAnimationsStopsOnlyThoseNamed) {
  player::Program().screen.Skin().SetCoord(player::SkinCoord::RowInterval, 16);
  ShowLongLines(20, 5);
  StartEveryAnimation();
  ASSERT_TRUE(Marquee().ticking);

  // Stopping the fast scroll alone leaves the marquee, the opening, the switch and the cursor move
  // running.
  player::Program().screen.StopAnimations({player::Animation::FastScroll});
  EXPECT_EQ(Frames().fastScrollStopped, 1);
  EXPECT_TRUE(Marquee().ticking);
  EXPECT_NE(Frames().openFrame, 0);
  EXPECT_NE(Frames().switchFrame, 0);
  EXPECT_NE(Frames().cursorFrame, 0);

  // Stopping the other four clears their frames and offsets, and the marquee stops ticking.
  player::Program().screen.StopAnimations({player::Animation::Marquee, player::Animation::Opening,
                                           player::Animation::PlaylistSwitch,
                                           player::Animation::CursorMove});
  EXPECT_EQ(Marquee().maxOffset, 0);
  EXPECT_EQ(Frames().openFrame, 0);
  EXPECT_EQ(Frames().openProgress, 0);
  EXPECT_EQ(Frames().switchFrame, 0);
  EXPECT_EQ(Frames().cursorFrame, 0);
  EXPECT_EQ(Frames().cursorImageOffset, 0);
  EXPECT_FALSE(Marquee().ticking);
  for (player::Animation animation :
       {player::Animation::FastScroll, player::Animation::CursorMove,
        player::Animation::PlaylistSwitch, player::Animation::Opening}) {
    EXPECT_FALSE(Animations().Runs(animation));
  }
}

TEST_F(CursorTest, ResetStopsEveryTimer) {
  ShowLongLines(20, 5);
  StartEveryAnimation();
  ASSERT_TRUE(Marquee().ticking);
  player::Program().screen.Skin().SetCoord(player::SkinCoord::BandRollWidth, 9);
  player::Program().screen.Images().SetProgress(5, false);
  // Besides stopping every timer, the reset puts BandRollWidth back to 0 and forgets the skin
  // images already examined.
  player::ResetScreenState();
  const int cursor = Cursor();
  fw::host::Advance(fw::Ticks{1000});
  // 1000 ticks bring no further fast-scroll step, so the scroll timer is really stopped.
  EXPECT_EQ(Cursor(), cursor);
  EXPECT_EQ(Frames().openProgress, 0);
  EXPECT_EQ(Frames().switchFrame, 0);
  EXPECT_EQ(Frames().fastScrollStopped, 1);
  EXPECT_EQ(Marquee().offset, 0);
  EXPECT_EQ(Marquee().maxOffset, 0);
  EXPECT_FALSE(Marquee().ticking);
  EXPECT_EQ(player::Program().screen.Skin().Coord(player::SkinCoord::BandRollWidth), 0);
  EXPECT_EQ(player::Program().screen.Images().ExaminedCount(), 0);
}

}  // namespace
}  // namespace screen_test
