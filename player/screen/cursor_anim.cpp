// Cursor moves on the current playlist and the three animations of the playlist view.
//
// One-line moves wrap at the list's ends and start the cursor-move animation; six-line moves stop
// at the ends; the fast scroll steps by STEP_SCROLL_MULT lines every 10 x SCROLL_MULT ticks while
// its key is held. Each animation is a chain of one-shot timers whose callback advances a frame
// counter, writes the offsets that the playlist view applies, asks for a redraw and arms itself
// again, until its last frame (or GrafOn1 off) calls its end function, which resets its state.
// A period of 0 ticks simply fires on the loop's next pass; nothing here waits in place.
#include "player/player.h"
#include "player/screen/track_names.h"

namespace player {

AnimationState anim;

namespace {

constexpr int kCursorMoveTicks = 10;
constexpr int kCursorFrames = 4;
constexpr int kSwitchFrames = 8;
constexpr int kOpenFrames = 6;
constexpr int kLastPlaylist = PLAYLIST_COUNT - 1;

std::int32_t& Cursor() {
  return store.CurrentTrack[store.CurrentPL];
}
std::int32_t Count() {
  return store.TC[store.CurrentPL];
}

bool CurrentListValid() {
  return store.CurrentPL >= 0 && store.CurrentPL < PLAYLIST_COUNT;
}

}  // namespace

void CTDown() {
  DisableScroll();
  anim.v = -1;
  anim.v1 = 0;
  anim.v2 = 1;
  PL();
  if (!CurrentListValid()) return;
  std::int32_t& k = Cursor();
  k = k < Count() ? k + 1 : 1;
}

void CTUp() {
  DisableScroll();
  anim.v = 1;
  anim.v1 = 1;
  anim.v2 = 0;
  PL();
  if (!CurrentListValid()) return;
  std::int32_t& k = Cursor();
  k = k >= 2 ? k - 1 : Count();
}

void CTDownSix() {
  DisableScroll();
  if (!CurrentListValid()) return;
  std::int32_t& k = Cursor();
  std::int32_t N = Count();
  if (N >= 7) {
    k = k + 6 <= N ? k + 6 : N;
  } else {
    k = N;
  }
}

void CTUpSix() {
  DisableScroll();
  if (!CurrentListValid()) return;
  std::int32_t& k = Cursor();
  std::int32_t N = Count();
  if (N >= 7) {
    k = k - 6 >= 1 ? k - 6 : 1;
  } else {
    k = 1;
  }
}

void CTDownSpeed() {
  anim.stop = 0;
  anim.SpeedMove = 1;
  CTSpeed();
}

void CTUpSpeed() {
  anim.stop = 0;
  anim.SpeedMove = -1;
  CTSpeed();
}

void CTSpeed() {
  DisableScroll();
  if (anim.stop != 0) return;
  if (CurrentListValid()) {
    std::int32_t& k = Cursor();
    std::int32_t N = Count();
    // Settings come from a file that is loaded unchecked: the step is taken in 64 bits.
    std::int64_t next =
        static_cast<std::int64_t>(k) + static_cast<std::int64_t>(STEP_SCROLL_MULT) * anim.SpeedMove;
    if (next > 0 && next <= N) {
      k = static_cast<std::int32_t>(next);
    } else {
      k = anim.SpeedMove < 1 ? N : 1;
    }
  }
  fw::RequestRedraw();
  std::int64_t period = 10 * static_cast<std::int64_t>(SCROLL_MULT);
  if (period > INT32_MAX) period = INT32_MAX;
  fw::StartTimer(&anim.tmr_displacement, static_cast<int>(period), CTSpeed);
}

void Disable_CTSpeed() {
  anim.stop = 1;
  fw::StopTimer(&anim.tmr_displacement);
}

void PL() {
  if (anim.i < kCursorFrames && GrafOn1 != 0) {
    int interval = skin.coord[SkinCoord::RowInterval];
    ++anim.i;
    anim.n = static_cast<std::int16_t>(anim.n - interval / 4);
    anim.p = anim.n;
    anim.p3 = anim.n;
    anim.d = static_cast<std::int16_t>(anim.d - interval / 2);
    anim.p1 = anim.d;
    fw::RequestRedraw();
    fw::StartTimer(&anim.tmr_cursor_move, kCursorMoveTicks, PL);
  } else if (anim.i != 0) {
    Disable_PL();
  }
}

void Disable_PL() {
  anim.p1 = 0;
  anim.p3 = 0;
  anim.p = 0;
  fw::RequestRedraw();
  fw::StopTimer(&anim.tmr_cursor_move);
  anim.d = 0;
  anim.n = 0;
  anim.i = 0;
}

void MovePL() {
  DisableScroll();
  int next = store.CurrentPL + anim.ModeMove;
  if (next < 0 || next > kLastPlaylist) next = anim.ModeMove >= 1 ? 0 : kLastPlaylist;
  store.CurrentPL = next;
  PL_mp();
  fw::RequestRedraw();
}

void PL_mp() {
  if (anim.imove < kSwitchFrames && GrafOn1 != 0) {
    int left = skin.coord[SkinCoord::PlaylistX];
    int rest = kSwitchFrames - anim.imove;
    for (int r = 0; r < 6; ++r) {
      auto D = static_cast<std::int16_t>(anim.ModeMove * (15 * (r - 5) + 3 * rest * rest));
      bool zero = anim.imove == kSwitchFrames - 1 || (anim.ModeMove >= 0 && D <= left) ||
                  (anim.ModeMove < 0 && D >= left);
      anim.PL_move_L[r] = zero ? 0 : D;
    }
    ++anim.imove;
    fw::RequestRedraw();
    fw::StartTimer(&anim.tmr_pl_move, SPEED_MOVE, PL_mp);
  } else if (anim.imove != 0) {
    Disable_PL_mp();
  }
}

void Disable_PL_mp() {
  fw::StopTimer(&anim.tmr_pl_move);
  fw::RequestRedraw();
  anim.imove = 0;
  // An animation cut short (GrafOn1 switched off) must not leave the rows displaced.
  for (std::int16_t& shift : anim.PL_move_L) shift = 0;
}

void OpenAnim() {
  if (anim.op < kOpenFrames && GrafOn1 != 0) {
    ++anim.op;
    ++anim.s;
    fw::RequestRedraw();
    fw::StartTimer(&anim.tmr_opan, SPEED_OPEN_MOVE, OpenAnim);
  } else if (anim.op != 0) {
    Disable_OpenAnim();
  }
}

void Disable_OpenAnim() {
  fw::StopTimer(&anim.tmr_opan);
  anim.s = 0;
  fw::RequestRedraw();
  anim.op = 0;
}

void Disable_An(int scroll, int rewind, int open, int plSwitch, int cursor, int fast) {
  if (scroll != 0) DisableScroll();
  if (rewind != 0) StopRewind();
  if (open != 0) Disable_OpenAnim();
  if (plSwitch != 0) Disable_PL_mp();
  if (cursor != 0) Disable_PL();
  if (fast != 0) Disable_CTSpeed();
}

void ResetScreenState() {
  fw::StopTimer(&view.tmr_scroll);
  fw::StopTimer(&anim.tmr_displacement);
  fw::StopTimer(&anim.tmr_cursor_move);
  fw::StopTimer(&anim.tmr_pl_move);
  fw::StopTimer(&anim.tmr_opan);
  skin = SkinState{};
  images = ImagesState{};
  view = ViewState{};
  anim = AnimationState{};
  ResetTrackNamesState();
}

}  // namespace player
