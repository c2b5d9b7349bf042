// The desktop host's window: an SDL2 window that shows the phone's screen zoomed with
// nearest-neighbour scaling and turns the keyboard into the phone's keys.
#pragma once

#include <string>

namespace host {

// Opens the window and installs it as the platform's screen output and event source. Returns
// false (and installs nothing) when no display can be used.
bool OpenDesktopWindow(int scale);
// The key mapping, one line per key, for --help and the README.
std::string KeyboardHelp();

}  // namespace host
