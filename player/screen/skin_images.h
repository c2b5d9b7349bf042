// The skin's images: where each one is, and the loader that runs once, deferred, after start. The
// loader looks at each of the skin's 39 PNG files in a fixed order, draws every present one once at
// the top-left corner (the splash picture only counted) so that its first decode happens behind
// the splash screen, counts the examined files for the splash progress bar, and asks for redraws
// along the way. When it is done the images are ready, which replaces the splash screen by the
// player, and it reports how many files are missing.
#pragma once

#include "platform/path_text.h"

namespace player {

// The skin image: graphics folder, `name`, `suffix` ".png" ("volume", "1": the volume knob).
fw::PathText SkinImagePath(const char* name, const char* suffix = "");

class SkinImages {
 public:
  // The images the loader looks at.
  static constexpr int IMAGE_COUNT = 39;

  // Looks at every image, as said above; a missing one counts, and their number is shown while
  // popups are on.
  void Preload();
  // How many images the loader has looked at so far (0 to IMAGE_COUNT).
  int ExaminedCount() const { return examined_; }
  // True once every image has been looked at: the player replaces the splash screen.
  bool Ready() const { return ready_; }
  // The loader's progress set at once, for a screen shown without running the loader.
  void SetProgress(int examined, bool ready);

 private:
  void Examine(const char* name, const char* suffix, bool draw);
  void ExamineAndDraw(const char* name) { Examine(name, "", true); }

  int examined_ = 0;
  bool ready_ = false;
  int missing_ = 0;  // during Preload
};

}  // namespace player
