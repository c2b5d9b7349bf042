// The desktop host's window: an SDL2 window that shows the phone's screen zoomed with
// nearest-neighbour scaling and turns the keyboard and the mouse into the phone's input.
#pragma once

#include <functional>
#include <string>

#include "player/entry.h"

namespace host {

// What the window hands on besides keys and pointer events; each runs on the loop thread.
struct WindowHandlers {
  // A media key (play/pause, stop, next, previous, mute, volume up/down) was pressed.
  std::function<void(player::MediaKey key)> mediaKey;
  // A file or folder (its UTF-8 host path) was dropped on the window.
  std::function<void(const std::string& hostPath)> drop;
  // The help key (F10 or "?") was pressed.
  std::function<void()> help;
};

// Opens the window and installs it as the platform's screen output and event source. Returns
// false (and installs nothing) when no display can be used.
bool OpenDesktopWindow(int scale, WindowHandlers handlers = {});
// True when the display the window opened on is one a user sees (not SDL's offscreen or dummy
// driver).
bool DesktopDisplayIsReal();
// True when the environment names a display at all (DISPLAY or WAYLAND_DISPLAY, or SDL_VIDEODRIVER
// picks one explicitly).
bool DisplayNamedInEnvironment();
// The keyboard's keys, one line each, by what they do in the player (`forPlayer`) or in the skin
// editor, for --help.
std::string KeyboardHelp(bool forPlayer);

}  // namespace host
