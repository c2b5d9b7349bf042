// The skin's images and their loader (see skin_images.h). Each image path is formatted where it is
// used, never in a buffer another part draws with.
#include "player/screen/skin_images.h"

#include "player/core/lang.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

// Joins the graphics folder, name, suffix and ".png" with nothing between them: "play" with
// "_down" gives the folder followed by "play_down.png".
fw::PathText SkinImagePath(const char* name, const char* suffix) {
  fw::PathText path;
  path.Format("%s%s%s%s", Program().config.GraphicsFolder(), name, suffix, ".png");
  return path;
}

// Every call counts as examined, present or missing, so the splash progress still reaches
// IMAGE_COUNT when files are absent; a missing file is only counted, never drawn.
void SkinImages::Examine(const char* name, const char* suffix, bool draw) {
  const fw::PathText path = SkinImagePath(name, suffix);
  if (fw::FileStat(path.c_str()) < 0) {
    ++missing_;
  } else if (draw) {
    fw::DrawImage(0, 0, path.c_str());
  }
  ++examined_;
}

void SkinImages::Preload() {
  // Only the missing count starts again here; it is what the closing message reports.
  missing_ = 0;

  Examine("splash", "", false);
  ExamineAndDraw("background");
  ExamineAndDraw("cursor");
  ExamineAndDraw("volume");
  // The first redraw comes after the background, cursor and volume images, so the progress bar
  // moves before the menus are looked at.
  fw::RequestRedraw();

  Examine("volume", "1", true);

  static const char* const kMainMenu[] = {"setnexttrack", "showid3", "fm",  "setsmenu",
                                          "settings",     "about",   "exit"};
  for (const char* name : kMainMenu) {
    ExamineAndDraw(name);
    fw::RequestRedraw();
  }

  static const char* const kSettingsMenu[] = {"coordinates", "colours", "refresh"};
  for (const char* name : kSettingsMenu) {
    ExamineAndDraw(name);
    fw::RequestRedraw();
  }

  // Each status button has three images (plain, "_down", "_idle") and each mode two, so these
  // loops examine 9 and 8 files.
  static const char* const kStatus[] = {"stop", "pause", "play"};
  for (const char* name : kStatus) {
    ExamineAndDraw(name);
    Examine(name, "_down", true);
    Examine(name, "_idle", true);
    fw::RequestRedraw();
  }

  static const char* const kModes[] = {"playall", "repeat", "random", "repeatone"};
  for (const char* name : kModes) {
    ExamineAndDraw(name);
    Examine(name, "_down", true);
    fw::RequestRedraw();
  }

  // For the track buttons the pressed "_down" image is looked at before the plain one.
  static const char* const kTrackButtons[] = {"next", "prev"};
  for (const char* name : kTrackButtons) {
    Examine(name, "_down", true);
    ExamineAndDraw(name);
    fw::RequestRedraw();
  }

  ExamineAndDraw("keylock");
  ExamineAndDraw("rewtb");
  ExamineAndDraw("rewte");

  // Ready is set before the last redraw, so that redraw shows the player instead of the splash
  // screen.
  ready_ = true;
  fw::RequestRedraw();

  // The message is the count followed by the language pack's text; no message when nothing is
  // missing.
  if (missing_ != 0) {
    char text[256];
    fw::FormatText(text, sizeof text, "%d%s", missing_, LangText(TextId::PngFilesAbsent));
    if (Program().config.ShowPopups()) fw::ShowMessage(fw::MESSAGE_NOTICE, text);
  }
}

// Leaves the missing count alone.
void SkinImages::SetProgress(int examined, bool ready) {
  examined_ = examined;
  ready_ = ready;
}

}  // namespace player
