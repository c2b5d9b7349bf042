// The image loader: runs once, deferred, after start. It looks at each of the skin's 39 PNG files
// in a fixed order, draws every present one once at the top-left corner (the splash picture only
// counted) so that its first decode happens behind the splash screen, counts the examined files
// in loadedCount for the splash progress bar, and asks for redraws along the way. When it is done
// it sets loadComplete, which replaces the splash screen by the player, and reports how many files
// are missing. It formats its paths in its own buffer (images.path), never in the redraw's sfname.
#include "player/player.h"

namespace player {

ImagesState images;

namespace {

struct LoaderState {
  int missing = 0;
};
LoaderState loader;

void Examine(const char* name, const char* suffix, bool draw) {
  fw::FormatText(images.path, sizeof(images.path), "%s%s%s%s", PIC_DIR, name, suffix, ".png");
  if (fw::FileStat(images.path) < 0) {
    ++loader.missing;
  } else if (draw) {
    fw::DrawImage(0, 0, images.path);
  }
  ++images.loadedCount;
}

void Plain(const char* name) {
  Examine(name, "", true);
}

}  // namespace

void LoadPng() {
  loader = LoaderState{};

  Examine("splash", "", false);
  Plain("background");
  Plain("cursor");
  Plain("volume");
  fw::RequestRedraw();

  Examine("volume", "1", true);

  static const char* const kMainMenu[] = {"setnexttrack", "showid3", "fm",  "setsmenu",
                                          "settings",     "about",   "exit"};
  for (const char* name : kMainMenu) {
    Plain(name);
    fw::RequestRedraw();
  }

  static const char* const kSettingsMenu[] = {"coordinates", "colours", "refresh"};
  for (const char* name : kSettingsMenu) {
    Plain(name);
    fw::RequestRedraw();
  }

  static const char* const kStatus[] = {"stop", "pause", "play"};
  for (const char* name : kStatus) {
    Plain(name);
    Examine(name, "_down", true);
    Examine(name, "_idle", true);
    fw::RequestRedraw();
  }

  static const char* const kModes[] = {"playall", "repeat", "random", "repeatone"};
  for (const char* name : kModes) {
    Plain(name);
    Examine(name, "_down", true);
    fw::RequestRedraw();
  }

  static const char* const kTrackButtons[] = {"next", "prev"};
  for (const char* name : kTrackButtons) {
    Examine(name, "_down", true);
    Plain(name);
    fw::RequestRedraw();
  }

  Plain("keylock");
  Plain("rewtb");
  Plain("rewte");

  images.loadComplete = 1;
  fw::RequestRedraw();

  if (loader.missing != 0) {
    fw::FormatText(images.path, sizeof(images.path), "%d%s", loader.missing,
                   lgp(TextId::PngFilesAbsent));
    if (SHOW_POPUP != 0) fw::ShowMessage(fw::MESSAGE_NOTICE, images.path);
  }
}

}  // namespace player
