// The key help: a screen of its own that lists what each key does on the screen that was on top
// when it was asked for (ShowKeyHelp in entry.h opens it over whatever is on top).
#pragma once

#include <string>
#include <vector>

namespace player {

// The key help of the player's screen, whatever is on top.
void ShowPlayerKeyHelp();
// The entries of the key help on top ("KEY: what it does", UTF-8); empty when it is not on top.
std::vector<std::string> KeyHelpLines();
// The main menu's key-help row, in the language pack's language (the phone's code page).
const char* KeyHelpMenuRowText();

}  // namespace player
