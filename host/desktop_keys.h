// The desktop keyboard: what a keyboard key (an SDL key code with its modifiers) does. The window
// hands it every key it gets and a key script's `keyboard KEYS` line does the same, so the two
// meet the programs through one path: the phone keys as the phone's key presses, desktop shortcuts
// (Ctrl+Z, Ctrl+Y, Ctrl+Shift+Z) as the platform's shortcut keys, letters as typed text, the media
// keys, the help key and Home to the host's handlers.
#pragma once

#include <SDL.h>

#include <map>
#include <string>

#include "host/desktop_window.h"

namespace host {

class DesktopKeyboard {
 public:
  explicit DesktopKeyboard(WindowHandlers handlers) : handlers_(std::move(handlers)) {}

  // A keyboard key went down. `physicalKey` names the key itself (the window's scan code), so
  // that its release releases what its press gave, whatever the modifiers do in between.
  void Down(int physicalKey, SDL_Keycode key, Uint16 modifiers);
  void Up(int physicalKey);
  // Lets go of every key held (the window lost the focus and will not hear their releases).
  void ReleaseAll();

 private:
  WindowHandlers handlers_;
  std::map<int, int> held_;  // physical key -> the phone key its press gave
};

// A `keyboard` line's keys: modifiers and one key joined by "+" ("ctrl+z", "shift+ctrl+z",
// "f10", "escape", "?"), any case. False when a name is unknown or no key (or two) is named.
bool ParseKeyboardKeys(const std::string& text, SDL_Keycode* key, Uint16* modifiers);

// The handlers the player's window uses (media keys, drops and the help key go to the player).
WindowHandlers PlayerWindowHandlers();

}  // namespace host
