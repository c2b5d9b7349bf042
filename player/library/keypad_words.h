// Words as the digit keys spell them. A keypad puts three or four letters on each of the keys 2 to
// 9 (2 = abc, 3 = def, ...; the Russian alphabet on the same keys as on Russian phones: 2 = абвг,
// 3 = дежз, ...), so a word typed with one press per letter is a string of digits. The library
// keeps that string for every word of a track's title, artist and album and finds tracks by its
// start. Letters with accents count as their base letter; digits stand for themselves; letters
// of scripts no keypad writes end a word and are left out.
#pragma once

#include <string>
#include <string_view>

namespace player::library {

// The digit strings of the words of `text` (UTF-8), separated by spaces ("Abba Gold" gives
// "2222 4653").
std::string KeypadWords(std::string_view text);

// True when `query` consists of the digits 2 to 9 and may be looked up as the start of a keypad
// word (0 and 1 carry no letters).
bool IsKeypadQuery(std::string_view query);

}  // namespace player::library
