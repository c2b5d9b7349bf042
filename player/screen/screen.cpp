// The screen's reset (screen.h).
#include "player/screen/screen.h"

namespace player {

void Screen::Reset() {
  skin_ = player::Skin{};
  images_ = SkinImages{};
  names_.Reset();
}

}  // namespace player
