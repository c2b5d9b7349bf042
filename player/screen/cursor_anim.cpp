// Cursor moves on the current playlist and the three animations of the playlist view.
//
// One-line moves wrap at the list's ends and start the cursor-move animation; six-line moves stop
// at the ends; the fast scroll steps by the fast-scroll step in lines every 10 x fast-scroll speed
// ticks while its key is held. Each animation is a chain of one-shot timers whose callback advances
// a frame counter, writes the offsets that the playlist view applies, asks for a redraw and arms
// itself again, until its last frame (or animation switched off) calls its end function, which
// resets its state. A period of 0 ticks simply fires on the loop's next pass; nothing here waits in
// place.
#include "player/player.h"
#include "player/program.h"
#include "player/screen/track_names.h"

namespace player {

AnimationState anim;

namespace {

constexpr int kCursorMoveTicks = 10;
constexpr int kCursorFrames = 4;
constexpr int kSwitchFrames = 8;
constexpr int kOpenFrames = 6;
constexpr int kRows = VIEW_ROWS;

int Cursor() {
  return Program().playlists.Cursor(Program().playlists.Current());
}
int Count() {
  return Program().playlists.LineCount(Program().playlists.Current());
}
void MoveCursorTo(int line) {
  Program().playlists.SetCursor(Program().playlists.Current(), line);
}

}  // namespace

void CursorDown() {
  StopMarquee();
  anim.cursorDirection = -1;
  anim.movingUp = 0;
  anim.movingDown = 1;
  CursorMoveFrame();
  MoveCursorTo(Cursor() < Count() ? Cursor() + 1 : 1);
}

void CursorUp() {
  StopMarquee();
  anim.cursorDirection = 1;
  anim.movingUp = 1;
  anim.movingDown = 0;
  CursorMoveFrame();
  MoveCursorTo(Cursor() >= 2 ? Cursor() - 1 : Count());
}

void CursorDownSix() {
  StopMarquee();
  const int cursor = Cursor();
  const int count = Count();
  if (count > kRows) {
    MoveCursorTo(cursor + kRows <= count ? cursor + kRows : count);
  } else {
    MoveCursorTo(count);
  }
}

void CursorUpSix() {
  StopMarquee();
  const int cursor = Cursor();
  const int count = Count();
  if (count > kRows) {
    MoveCursorTo(cursor - kRows >= 1 ? cursor - kRows : 1);
  } else {
    MoveCursorTo(1);
  }
}

void FastScrollDown() {
  anim.fastScrollStopped = 0;
  anim.fastScrollDirection = 1;
  FastScrollStep();
}

void FastScrollUp() {
  anim.fastScrollStopped = 0;
  anim.fastScrollDirection = -1;
  FastScrollStep();
}

void FastScrollStep() {
  StopMarquee();
  if (anim.fastScrollStopped != 0) return;
  {
    const int count = Count();
    // Settings come from a file that is loaded unchecked: the step is taken in 64 bits.
    std::int64_t next =
        static_cast<std::int64_t>(Cursor()) +
        static_cast<std::int64_t>(Program().config.FastScrollStep()) * anim.fastScrollDirection;
    if (next > 0 && next <= count) {
      MoveCursorTo(static_cast<int>(next));
    } else {
      MoveCursorTo(anim.fastScrollDirection < 1 ? count : 1);
    }
  }
  fw::RequestRedraw();
  std::int64_t period = 10 * static_cast<std::int64_t>(Program().config.FastScrollSpeed());
  if (period > INT32_MAX) period = INT32_MAX;
  fw::StartTimer(&anim.fastScrollTimer, static_cast<int>(period), FastScrollStep);
}

void StopFastScroll() {
  anim.fastScrollStopped = 1;
  fw::StopTimer(&anim.fastScrollTimer);
}

void CursorMoveFrame() {
  if (anim.cursorFrame < kCursorFrames && Program().config.ShowAnimation()) {
    int interval = Program().screen.Skin().Coord(SkinCoord::RowInterval);
    ++anim.cursorFrame;
    anim.rowOffset = static_cast<std::int16_t>(anim.rowOffset - interval / 4);
    anim.cursorImageOffset = anim.rowOffset;
    anim.rowTextOffset = anim.rowOffset;
    anim.cursorRowOffset = static_cast<std::int16_t>(anim.cursorRowOffset - interval / 2);
    anim.cursorTextOffset = anim.cursorRowOffset;
    fw::RequestRedraw();
    fw::StartTimer(&anim.cursorMoveTimer, kCursorMoveTicks, CursorMoveFrame);
  } else if (anim.cursorFrame != 0) {
    StopCursorMove();
  }
}

void StopCursorMove() {
  anim.cursorTextOffset = 0;
  anim.rowTextOffset = 0;
  anim.cursorImageOffset = 0;
  fw::RequestRedraw();
  fw::StopTimer(&anim.cursorMoveTimer);
  anim.cursorRowOffset = 0;
  anim.rowOffset = 0;
  anim.cursorFrame = 0;
}

void SwitchPlaylist(int direction) {
  StopMarquee();
  anim.switchDirection = static_cast<std::int16_t>(direction);
  Program().playlists.StepCurrent(direction);
  SwitchFrame();
  fw::RequestRedraw();
}

void SwitchFrame() {
  if (anim.switchFrame < kSwitchFrames && Program().config.ShowAnimation()) {
    int left = Program().screen.Skin().Coord(SkinCoord::PlaylistX);
    int rest = kSwitchFrames - anim.switchFrame;
    for (int row = 0; row < kRows; ++row) {
      auto shift = static_cast<std::int16_t>(anim.switchDirection *
                                             (15 * (row - (kRows - 1)) + 3 * rest * rest));
      bool atRest = anim.switchFrame == kSwitchFrames - 1 ||
                    (anim.switchDirection >= 0 && shift <= left) ||
                    (anim.switchDirection < 0 && shift >= left);
      anim.switchRowShift[row] = atRest ? 0 : shift;
    }
    ++anim.switchFrame;
    fw::RequestRedraw();
    fw::StartTimer(&anim.switchTimer, Program().config.PlaylistSwitchSpeed(), SwitchFrame);
  } else if (anim.switchFrame != 0) {
    StopSwitch();
  }
}

void StopSwitch() {
  fw::StopTimer(&anim.switchTimer);
  fw::RequestRedraw();
  anim.switchFrame = 0;
  // An animation cut short (animation switched off) must not leave the rows displaced.
  for (std::int16_t& shift : anim.switchRowShift) shift = 0;
}

void OpenAnim() {
  if (anim.openFrame < kOpenFrames && Program().config.ShowAnimation()) {
    ++anim.openFrame;
    ++anim.openProgress;
    fw::RequestRedraw();
    fw::StartTimer(&anim.openTimer, Program().config.PlaylistOpenSpeed(), OpenAnim);
  } else if (anim.openFrame != 0) {
    StopOpenAnim();
  }
}

void SetRestingRowOffsets(int pitch) {
  if (anim.rowOffset == 0) anim.rowOffset = static_cast<std::int16_t>(pitch);
  if (anim.cursorRowOffset == 0) anim.cursorRowOffset = static_cast<std::int16_t>(2 * pitch);
}

void StopOpenAnim() {
  fw::StopTimer(&anim.openTimer);
  anim.openProgress = 0;
  fw::RequestRedraw();
  anim.openFrame = 0;
}

void StopAnimations(int scroll, int rewind, int open, int plSwitch, int cursor, int fast) {
  if (scroll != 0) StopMarquee();
  if (rewind != 0) Program().playback.StopWinding();
  if (open != 0) StopOpenAnim();
  if (plSwitch != 0) StopSwitch();
  if (cursor != 0) StopCursorMove();
  if (fast != 0) StopFastScroll();
}

void ResetScreenState() {
  fw::StopTimer(&view.marqueeTimer);
  fw::StopTimer(&anim.fastScrollTimer);
  fw::StopTimer(&anim.cursorMoveTimer);
  fw::StopTimer(&anim.switchTimer);
  fw::StopTimer(&anim.openTimer);
  Program().screen.Reset();
  view = ViewState{};
  anim = AnimationState{};
}

}  // namespace player
