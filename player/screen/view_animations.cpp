// Cursor moves on the current playlist and the three animations of the playlist view
// (view_animations.h). A period of 0 ticks simply fires on the loop's next pass; nothing here
// waits in place.
#include "player/player.h"
#include "player/program.h"
#include "player/screen/view_animations.h"

namespace player {

namespace {

// Ticks between two frames of a cursor move.
constexpr int kCursorMoveTicks = 10;
constexpr int kCursorFrames = 4;
constexpr int kSwitchFrames = 8;
constexpr int kOpenFrames = 6;
// Rows the playlist view shows, and the jump of the six-line moves.
constexpr int kRows = VIEW_ROWS;

// These helpers act on the current playlist; its lines are numbered from 1.
int Cursor() {
  return Program().playlists.Cursor(Program().playlists.Current());
}
int Count() {
  return Program().playlists.LineCount(Program().playlists.Current());
}
void MoveCursorTo(int line) {
  Program().playlists.SetCursor(Program().playlists.Current(), line);
}
void StopMarquee() {
  Program().screen.View().StopMarquee();
}

}  // namespace

void ViewAnimations::MoveCursorDown() {
  StopMarquee();
  frames_.cursorDirection = -1;
  frames_.movingUp = 0;
  frames_.movingDown = 1;
  CursorMoveFrame();
  MoveCursorTo(Cursor() < Count() ? Cursor() + 1 : 1);
}

void ViewAnimations::MoveCursorUp() {
  StopMarquee();
  frames_.cursorDirection = 1;
  frames_.movingUp = 1;
  frames_.movingDown = 0;
  CursorMoveFrame();
  MoveCursorTo(Cursor() >= 2 ? Cursor() - 1 : Count());
}

// Does not wrap: a list no longer than kRows goes to its last line, a longer one jumps kRows lines
// and stops at the last.
void ViewAnimations::MoveCursorDownSix() {
  StopMarquee();
  const int cursor = Cursor();
  const int count = Count();
  if (count > kRows) {
    MoveCursorTo(cursor + kRows <= count ? cursor + kRows : count);
  } else {
    MoveCursorTo(count);
  }
}

void ViewAnimations::MoveCursorUpSix() {
  StopMarquee();
  const int cursor = Cursor();
  const int count = Count();
  if (count > kRows) {
    MoveCursorTo(cursor - kRows >= 1 ? cursor - kRows : 1);
  } else {
    MoveCursorTo(1);
  }
}

void ViewAnimations::FastScrollDown() {
  frames_.fastScrollStopped = 0;
  frames_.fastScrollDirection = 1;
  StepFastScroll();
}

void ViewAnimations::FastScrollUp() {
  frames_.fastScrollStopped = 0;
  frames_.fastScrollDirection = -1;
  StepFastScroll();
}

// The timer re-arms this step until StopFastScroll sets the stopped flag, which is checked first
// so a tick already queued moves nothing.
void ViewAnimations::StepFastScroll() {
  StopMarquee();
  if (frames_.fastScrollStopped != 0) return;
  {
    const int count = Count();
    // Settings come from a file that is loaded unchecked: the step is taken in 64 bits.
    std::int64_t next =
        static_cast<std::int64_t>(Cursor()) +
        static_cast<std::int64_t>(Program().config.FastScrollStep()) * frames_.fastScrollDirection;
    if (next > 0 && next <= count) {
      MoveCursorTo(static_cast<int>(next));
    } else {
      MoveCursorTo(frames_.fastScrollDirection < 1 ? count : 1);
    }
  }
  fw::RequestRedraw();
  // The speed setting is in tens of ticks: 3 gives 30; the product is capped so the int conversion
  // cannot overflow.
  std::int64_t period = 10 * static_cast<std::int64_t>(Program().config.FastScrollSpeed());
  if (period > INT32_MAX) period = INT32_MAX;
  fw::StartTimer(&fastScrollTimer_, static_cast<int>(period),
                 [] { Program().screen.Animations().StepFastScroll(); });
}

void ViewAnimations::StopFastScroll() {
  frames_.fastScrollStopped = 1;
  fw::StopTimer(&fastScrollTimer_);
}

// Each frame lifts the row offsets by a quarter of the row interval and the cursor offsets by a
// half; with an interval of 20 and resting offsets 20 and 40, four frames bring both to 0.
void ViewAnimations::CursorMoveFrame() {
  if (frames_.cursorFrame < kCursorFrames && Program().config.ShowAnimation()) {
    int interval = Program().screen.Skin().Coord(SkinCoord::RowInterval);
    ++frames_.cursorFrame;
    frames_.rowOffset = static_cast<std::int16_t>(frames_.rowOffset - interval / 4);
    frames_.cursorImageOffset = frames_.rowOffset;
    frames_.rowTextOffset = frames_.rowOffset;
    frames_.cursorRowOffset = static_cast<std::int16_t>(frames_.cursorRowOffset - interval / 2);
    frames_.cursorTextOffset = frames_.cursorRowOffset;
    fw::RequestRedraw();
    fw::StartTimer(&cursorMoveTimer_, kCursorMoveTicks,
                   [] { Program().screen.Animations().CursorMoveFrame(); });
  } else if (frames_.cursorFrame != 0) {
    StopCursorMove();
  }
}

void ViewAnimations::StopCursorMove() {
  frames_.cursorTextOffset = 0;
  frames_.rowTextOffset = 0;
  frames_.cursorImageOffset = 0;
  fw::RequestRedraw();
  fw::StopTimer(&cursorMoveTimer_);
  frames_.cursorRowOffset = 0;
  frames_.rowOffset = 0;
  frames_.cursorFrame = 0;
}

// The current playlist changes before the first frame, so the animation draws the new list sliding
// in.
void ViewAnimations::SwitchPlaylist(int direction) {
  StopMarquee();
  frames_.switchDirection = static_cast<std::int16_t>(direction);
  Program().playlists.StepCurrent(direction);
  SwitchFrame();
  fw::RequestRedraw();
}

void ViewAnimations::SwitchFrame() {
  if (frames_.switchFrame < kSwitchFrames && Program().config.ShowAnimation()) {
    int left = Program().screen.Skin().Coord(SkinCoord::PlaylistX);
    // Frames left including this one: 8 on the first frame, down to 1.
    int rest = kSwitchFrames - frames_.switchFrame;
    for (int row = 0; row < kRows; ++row) {
      // Lower rows start further out: with direction 1 on frame 6 (rest 2) the last row gets 12
      // and the row above it -3.
      auto shift = static_cast<std::int16_t>(frames_.switchDirection *
                                             (15 * (row - (kRows - 1)) + 3 * rest * rest));
      // A row whose shift has passed the playlist's left edge is drawn at rest, and the last frame
      // puts every row at rest.
      bool atRest = frames_.switchFrame == kSwitchFrames - 1 ||
                    (frames_.switchDirection >= 0 && shift <= left) ||
                    (frames_.switchDirection < 0 && shift >= left);
      frames_.switchRowShift[row] = atRest ? 0 : shift;
    }
    ++frames_.switchFrame;
    fw::RequestRedraw();
    fw::StartTimer(&switchTimer_, Program().config.PlaylistSwitchSpeed(),
                   [] { Program().screen.Animations().SwitchFrame(); });
  } else if (frames_.switchFrame != 0) {
    StopSwitch();
  }
}

void ViewAnimations::StopSwitch() {
  fw::StopTimer(&switchTimer_);
  fw::RequestRedraw();
  frames_.switchFrame = 0;
  // An animation cut short (animation switched off) must not leave the rows displaced.
  for (std::int16_t& shift : frames_.switchRowShift) shift = 0;
}

// Frames continue from the current count, so a second start during an opening does not restart it.
void ViewAnimations::StartOpening() {
  OpeningFrame();
}

void ViewAnimations::OpeningFrame() {
  if (frames_.openFrame < kOpenFrames && Program().config.ShowAnimation()) {
    ++frames_.openFrame;
    // The progress counts up with the frame and goes back to 0 when the opening stops.
    ++frames_.openProgress;
    fw::RequestRedraw();
    fw::StartTimer(&openTimer_, Program().config.PlaylistOpenSpeed(),
                   [] { Program().screen.Animations().OpeningFrame(); });
  } else if (frames_.openFrame != 0) {
    StopOpening();
  }
}

void ViewAnimations::StopOpening() {
  fw::StopTimer(&openTimer_);
  frames_.openProgress = 0;
  fw::RequestRedraw();
  frames_.openFrame = 0;
}

// Only offsets at 0 are set, so a cursor move in progress keeps its offsets; the cursor offsets
// rest at twice the row pitch.
void ViewAnimations::SetRestingRowOffsets(int pitch) {
  if (frames_.rowOffset == 0) frames_.rowOffset = static_cast<std::int16_t>(pitch);
  if (frames_.cursorRowOffset == 0) frames_.cursorRowOffset = static_cast<std::int16_t>(2 * pitch);
}

// The marquee and winding have no timer here, so they always report false.
bool ViewAnimations::Runs(Animation animation) const {
  switch (animation) {
    case Animation::Opening:
      return fw::IsTimerRunning(&openTimer_) != 0;
    case Animation::PlaylistSwitch:
      return fw::IsTimerRunning(&switchTimer_) != 0;
    case Animation::CursorMove:
      return fw::IsTimerRunning(&cursorMoveTimer_) != 0;
    case Animation::FastScroll:
      return fw::IsTimerRunning(&fastScrollTimer_) != 0;
    case Animation::Marquee:
    case Animation::Winding:
      break;
  }
  return false;
}

void ViewAnimations::StopTimers() {
  fw::StopTimer(&fastScrollTimer_);
  fw::StopTimer(&cursorMoveTimer_);
  fw::StopTimer(&switchTimer_);
  fw::StopTimer(&openTimer_);
}

// Each timer is stopped through its own object before that object is replaced, and every frame
// counter and offset goes back to 0.
void ViewAnimations::Reset() {
  StopTimers();
  frames_ = AnimationFrames{};
  fastScrollTimer_ = fw::Timer{};
  cursorMoveTimer_ = fw::Timer{};
  switchTimer_ = fw::Timer{};
  openTimer_ = fw::Timer{};
}

}  // namespace player
