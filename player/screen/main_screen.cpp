// The player's one full-screen screen. Until the image loader has finished it shows the splash
// screen with a progress bar; from then on the skinned player: background, volume scale and knob,
// play-status, play-mode, next and previous buttons, the key-lock indicator, the progress bar, the
// elapsed time and the track length, and the playlist view on top. Everything is read at drawing
// time from its owners; the screen keeps only the state byte of its GUI record. Each image path is
// built where it is used; the texts use font 7 and no background.
#include "player/screen/main_screen.h"

#include "player/core/process.h"
#include "player/dialogs/skins_list.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr int kTextFont = 7;
constexpr int kVolumeSteps = 14;

// The two methods of the table that the platform never calls.
int AnswerZero() {
  return 0;
}

void DrawSkinImage(int x, int y, const char* name, const char* suffix) {
  fw::DrawImage(x, y, SkinImagePath(name, suffix).c_str());
}

// Until every skin image has been examined, fills a bar along the bottom edge whose right end
// grows with the examined share: for w=240 and a version text 40 wide, the end is
// 196*ExaminedCount/IMAGE_COUNT, reaching 196 inside the outer frame that ends at 198.
void DrawSplash(int w, int h) {
  fw::WideText version(16);
  fw::TextToWide(version, VERSION, 16);
  int v = fw::TextWidth(version, kTextFont);

  fw::DrawFrame(0, 0, w - 1, h - 1, 0, 0, 0, fw::PaletteColour(1), fw::PaletteColour(1));
  DrawSkinImage(0, 0, "splash", "");
  // The bar's outer frame stops short of the version text, which is drawn right-aligned in the
  // bottom-right corner.
  fw::DrawFrame(0, h - 6, w - v - 2, h, 4, 4, 0, fw::PaletteColour(1), fw::PaletteColour(0));
  unsigned fill = (static_cast<unsigned>(w - v - 4) * Program().screen.Images().ExaminedCount()) /
                  SkinImages::IMAGE_COUNT;
  fw::DrawFrame(2, h - 4, static_cast<int>(fill), h - 2, 4, 4, 0, nullptr, fw::PaletteColour(1));
  fw::DrawText(version, 0, h - fw::FontHeight(kTextFont), w - 2, h, kTextFont, fw::TEXT_ALIGNRIGHT,
               fw::PaletteColour(0), nullptr);
}

// Places the knob along the scale's longer side; VolumeStepAt in hit_areas.cpp inverts this, so
// both must change together.
void DrawVolume() {
  const Skin& skin = Program().screen.Skin();
  const fw::PathText scale = SkinImagePath("volume");
  fw::DrawImage(skin.Coord(SkinCoord::VolumeX), skin.Coord(SkinCoord::VolumeY), scale.c_str());
  int scaleW = fw::ImageWidth(scale.c_str());
  int scaleH = fw::ImageHeight(scale.c_str());
  const fw::PathText knob = SkinImagePath("volume", "1");
  int knobW = fw::ImageWidth(knob.c_str());
  int knobH = fw::ImageHeight(knob.c_str());
  int level = Program().playback.Volume();
  int x = 0;
  int y = 0;
  if (scaleH < scaleW) {
    // Horizontal scale: the knob moves right as the level rises, for example scaleW=100, knobW=10,
    // level 7 gives 7*88/14+1 = 45 pixels from the scale's left edge.
    auto offset = static_cast<std::uint16_t>((level * (scaleW - knobW - 2)) / kVolumeSteps + 1);
    x = skin.Coord(SkinCoord::VolumeX) + offset;
    y = skin.Coord(SkinCoord::VolumeY) + (3 * scaleH) / 5;
  } else {
    // Vertical scale: the level is reversed so 14 puts the knob at the top (offset 1) and 0 at the
    // bottom.
    auto offset = static_cast<std::uint16_t>(
        ((kVolumeSteps - level) * (scaleH - knobH - 2)) / kVolumeSteps + 1);
    x = skin.Coord(SkinCoord::VolumeX) + scaleW / 5;
    y = skin.Coord(SkinCoord::VolumeY) + offset;
  }
  fw::DrawImage(x, y, knob.c_str());
}

void DrawButtons() {
  const Skin& skin = Program().screen.Skin();
  // These arrays are indexed directly by the playback status and mode enum values, so their order
  // must follow those enums.
  static const char* const kStatusNames[] = {"stop", "pause", "play"};
  static const char* const kModeNames[] = {"playall", "repeat", "random", "repeatone"};

  const Input& input = Program().input;
  // Gives the "_down" suffix that selects a button's pressed picture, or an empty suffix for its
  // normal one.
  auto pressed = [&input](SkinButton button) {
    return input.LookOf(button) == ButtonLook::Pressed ? "_down" : "";
  };
  const int status = static_cast<int>(Program().playback.Status());
  DrawSkinImage(skin.Coord(SkinCoord::StatusX), skin.Coord(SkinCoord::StatusY),
                kStatusNames[status], pressed(SkinButton::Status));

  int mode = static_cast<int>(Program().playback.Mode());
  // Only four mode pictures exist, so any larger mode value falls back to the first.
  if (mode > 3) mode = 0;
  DrawSkinImage(skin.Coord(SkinCoord::PlayModeX), skin.Coord(SkinCoord::PlayModeY),
                kModeNames[mode], pressed(SkinButton::Mode));

  // While a button is winding, its winding picture replaces it and no pressed suffix applies.
  if (input.LookOf(SkinButton::Next) == ButtonLook::Winding) {
    DrawSkinImage(skin.Coord(SkinCoord::NextTrackX), skin.Coord(SkinCoord::NextTrackY), "rewte",
                  "");
  } else {
    DrawSkinImage(skin.Coord(SkinCoord::NextTrackX), skin.Coord(SkinCoord::NextTrackY), "next",
                  pressed(SkinButton::Next));
  }
  if (input.LookOf(SkinButton::Previous) == ButtonLook::Winding) {
    DrawSkinImage(skin.Coord(SkinCoord::PreviousTrackX), skin.Coord(SkinCoord::PreviousTrackY),
                  "rewtb", "");
  } else {
    DrawSkinImage(skin.Coord(SkinCoord::PreviousTrackX), skin.Coord(SkinCoord::PreviousTrackY),
                  "prev", pressed(SkinButton::Previous));
  }

  if (input.KeysLocked())
    DrawSkinImage(skin.Coord(SkinCoord::KeyLockX), skin.Coord(SkinCoord::KeyLockY), "keylock", "");
}

void DrawProgress() {
  const Skin& skin = Program().screen.Skin();
  fw::DrawFrame(skin.Coord(SkinCoord::ProgressLeft), skin.Coord(SkinCoord::ProgressTop),
                skin.Coord(SkinCoord::ProgressRight), skin.Coord(SkinCoord::ProgressBottom), 2, 2,
                0, skin.Colour(SkinColourSlot::ProgressBackgroundFrame),
                skin.Colour(SkinColourSlot::ProgressBackground));
  // With a zero length nothing is filled, which also keeps the division from running.
  std::int64_t elapsed = 0;
  const Playback& playback = Program().playback;
  if (playback.LengthSeconds() != 0) {
    // The fill's width is the elapsed share of the inner width, taken in 64 bits: left 10, right
    // 110, 50 of 200 seconds gives 50*99/200 = 24, a fill from x=11 to 34.
    elapsed = (static_cast<std::int64_t>(playback.ElapsedSeconds()) *
               (skin.Coord(SkinCoord::ProgressRight) - skin.Coord(SkinCoord::ProgressLeft) - 1)) /
              playback.LengthSeconds();
  }
  auto part = static_cast<std::int32_t>(elapsed);
  // A zero width would still draw a frame, so the fill is skipped.
  if (part != 0) {
    fw::DrawFrame(skin.Coord(SkinCoord::ProgressLeft) + 1, skin.Coord(SkinCoord::ProgressTop),
                  skin.Coord(SkinCoord::ProgressLeft) + part, skin.Coord(SkinCoord::ProgressBottom),
                  2, 2, 0, skin.Colour(SkinColourSlot::ProgressMainFrame),
                  skin.Colour(SkinColourSlot::ProgressMain));
  }
}

// Minutes are not wrapped into hours: 3725 seconds shows as "62:05".
void DrawTime(std::int32_t seconds, int x, int y) {
  fw::WideText text(32);
  fw::WideFormat(text, "%02i:%02i", seconds / 60, seconds % 60);
  fw::DrawText(text, x, y, x + fw::TextWidth(text, kTextFont), y + fw::FontHeight(kTextFont),
               kTextFont, 0, Program().screen.Skin().Colour(SkinColourSlot::Line), nullptr);
}

// Drawing order sets layering: the background colour and picture first, then the cover, volume,
// buttons, progress bar and times, and the playlist view last so it lies on top.
void DrawPlayer(int w, int h) {
  const Skin& skin = Program().screen.Skin();
  fw::DrawFrame(0, 0, w - 1, h - 1, 0, 0, 0, fw::PaletteColour(1),
                skin.Colour(SkinColourSlot::Background));
  DrawSkinImage(0, 0, "background", "");
  DrawCoverBox();
  DrawVolume();
  DrawButtons();
  DrawProgress();
  DrawTime(Program().playback.ElapsedSeconds(), skin.Coord(SkinCoord::ElapsedX),
           skin.Coord(SkinCoord::ElapsedY));
  DrawTime(Program().playback.LengthSeconds(), skin.Coord(SkinCoord::LengthX),
           skin.Coord(SkinCoord::LengthY));

  const int list = Program().playlists.Current();
  // No marks are passed here (the main screen has none) and no row text kind, so the view keeps
  // its current one.
  Program().screen.View().DrawList(Program().playlists.Rows(list), Program().playlists.Cursors(),
                                   Program().playlists.PlayedLines(), nullptr,
                                   Program().playlists.Counts(), list,
                                   Program().playlists.Played());
}

}  // namespace

void OnRedraw(fw::Gui* /*gui*/) {
  // Drawing happens only while the player's screen is the top GUI, so nothing paints over another
  // screen.
  if (!fw::IsGuiOnTop(static_cast<int>(Program().process.ScreenGuiId()))) return;
  int w = fw::ScreenWidth();
  int h = fw::ScreenHeight();
  if (!Program().screen.Images().Ready()) {
    DrawSplash(w, h);
  } else {
    // The skins folder is checked before each player redraw, so a change there is seen before the
    // skin's pictures are drawn.
    Program().skinsList.CheckFolder();
    DrawPlayer(w, h);
  }
}

void onCreate(fw::Gui* gui) {
  gui->state = fw::GUI_CREATED;
}

void onClose(fw::Gui* gui) {
  gui->state = fw::GUI_CLOSED;
}

void onFocus(fw::Gui* gui) {
  gui->state = fw::GUI_FOCUSED;
  fw::DisableIdleTimer();
}

void onUnfocus(fw::Gui* gui) {
  // Only a focused screen drops back to created; a closed or merely created state is left as it
  // is.
  if (gui->state != fw::GUI_FOCUSED) return;
  gui->state = fw::GUI_CREATED;
  fw::DisableIdleTimer();
}

// The methods are bound by position, so the order of these entries must follow the field order of
// fw::GuiMethods.
extern const fw::GuiMethods gui_methods = {
    OnRedraw, onCreate, onClose,    onFocus,    onUnfocus, OnKey,
    nullptr,  FreeWith, AnswerZero, AnswerZero, nullptr,
};

}  // namespace player
