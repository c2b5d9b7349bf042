// The library screen: the library's lists in the platform's list style (a title bar, rows with the
// selection and marks, the soft-key bar). It opens on its own menu of ways in: Artists (then an
// artist's albums, then an album's tracks), Albums A-Z with their years, Genres, Years, Recently
// added, Most played, Never played and Search. Each list is read from the library a page at a
// time around the selection, so a list of 100,000 rows costs what a screenful costs.
//
// Keys are data: a table of (key, press kind) -> screen action for the search, chaining to the
// table of the lists. Enter opens a row (a track: its list goes after the current playlist's lines
// and the track plays), `0` marks a row, `*` marks all, the green key adds the marked rows (an
// artist or album with all its tracks in album order) to the current playlist, the right soft key
// goes back. In the search the digits 2-9 spell words as on a keypad, `*` clears and `0` marks;
// the results follow every key. The pointer selects rows and opens them, never through keys.
#pragma once

#include <string>
#include <vector>

namespace player::library {

// Opens the library screen on its menu, or straight on the search.
enum class LibraryEntry { Menu, Search };
void OpenLibraryScreen(LibraryEntry entry);
// What the state document shows while the screen is on top.
struct LibraryScreenState {
  bool onTop = false;
  std::string view;
  std::string query;
  std::vector<std::string> rows;  // the rows shown now
};
LibraryScreenState LibraryScreenNow();
// The library changed under the screen (a scan ended): its lists are read again.
void RefreshLibraryScreen();
// The text of the main menu's row that opens the screen (UTF-8).
const char* LibraryMenuRowText();
// Closes the screen and forgets it (the player ends or is reset).
void ResetLibraryScreen();

}  // namespace player::library
