// The screen's operations that span its parts, and its reset (screen.h).
#include "player/screen/screen.h"

#include "player/player.h"
#include "player/program.h"

namespace player {

// Each flag is checked on its own, so any mix can be stopped in one call; winding lives in
// playback, not in the screen, and is stopped there.
void Screen::StopAnimations(AnimationSet which) {
  if (which.Has(Animation::Marquee)) view_.StopMarquee();
  if (which.Has(Animation::Winding)) Program().playback.StopWinding();
  if (which.Has(Animation::Opening)) animations_.StopOpening();
  if (which.Has(Animation::PlaylistSwitch)) animations_.StopSwitch();
  if (which.Has(Animation::CursorMove)) animations_.StopCursorMove();
  if (which.Has(Animation::FastScroll)) animations_.StopFastScroll();
}

void Screen::StopViewTimers() {
  view_.StopMarqueeTimer();
  animations_.StopTimers();
}

// The view, the animations and the names stop their own timers in their resets; the skin tables
// and the image progress have none and are simply replaced by fresh values.
void Screen::Reset() {
  view_.Reset();
  animations_.Reset();
  skin_ = player::Skin{};
  images_ = SkinImages{};
  names_.Reset();
}

// Resets the screen held by Program(), for callers that have no Screen at hand.
void ResetScreenState() {
  Program().screen.Reset();
}

}  // namespace player
