// The player's one full-screen screen (main_screen.cpp): its GUI methods, which the platform calls,
// and the album cover of the skin's cover box, which the track information dialog draws too.
#pragma once

#include <string>

#include "platform/platform.h"

namespace player {

// Draws the played line's album cover in the skin's cover box, when the skin has one.
void DrawCoverBox();
// The cover of the track at `trackPath` (a phone path, UTF-8) in the skin's cover box, as the main
// screen draws the played track's; nothing without a box.
void DrawCoverBoxOf(const std::string& trackPath);

extern const fw::GuiMethods gui_methods;
void OnRedraw(fw::Gui* gui);
void onCreate(fw::Gui* gui);
void onClose(fw::Gui* gui);
void onFocus(fw::Gui* gui);
void onUnfocus(fw::Gui* gui);

}  // namespace player
