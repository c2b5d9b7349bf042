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

#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "player/library/library_store.h"

namespace player::library {

// Opens the library screen on its menu, or straight on the search.
enum class LibraryEntry { Menu, Search };
// What the state document shows while the screen is on top.
struct LibraryScreenState {
  bool onTop = false;
  std::string view;
  std::string query;
  std::vector<std::string> rows;  // the rows shown now
};
// The text of the main menu's row that opens the screen (UTF-8).
const char* LibraryMenuRowText();

enum class ListKind { Menu, Groups, Tracks, Search };

// One list on the screen's stack: what it lists, where its selection is, what is marked.
struct Level {
  ListKind kind = ListKind::Menu;
  GroupKind groups = GroupKind::Artists;
  TrackOrder order = TrackOrder::AlbumOrder;
  TrackFilter filter;
  std::string title;  // UTF-8
  std::string view;   // the state document's name of the list
  int selected = 0;
  int top = 0;  // the first row shown
  std::set<int> marks;
};

// The rows read from the library: [first, first + count).
struct Page {
  int first = 0;
  std::vector<std::string> texts;
  std::vector<GroupRow> groups;
  std::vector<TrackRow> tracks;
  bool valid = false;
};

// What a key or the pointer asks of the screen (library_screen.cpp).
enum class ScreenAction;

// The screen: its stack of lists, the search's query, the page of rows read, and its GUI while it
// is open. Part of the library (Program().library.Screen()).
class LibraryScreen {
 public:
  void Open(LibraryEntry entry);
  // Closes the screen and forgets it (the player ends or is reset).
  void Reset();
  // The library changed under the screen (a scan ended): its lists are read again.
  void Refresh();
  LibraryScreenState State();

  // The GUI's methods.
  void Redraw();
  int Key(const fw::GuiMessage* message);
  int Pointer(const fw::PointerEvent* event);
  int Type(const char* utf8);
  void Closed() { guiId_ = 0; }

 private:
  Level& Current() { return levels_.back(); }
  void Push(Level level);
  void Perform(ScreenAction action, int key);
  void Select(int row);
  void OpenRow();
  void Back();
  void Close();
  void AddMarked();
  void PlayFromList();
  void Search();

  int RowCount();
  void EnsurePage(int first, int count);
  std::string RowText(int row);
  std::vector<TrackRow> TracksOfRow(int row, int limit);
  int VisibleRows() const;
  int RowHeight() const;
  void KeepSelectionShown();

  std::vector<Level> levels_;
  std::string query_;
  Page page_;
  int rowCount_ = -1;  // -1: to be counted
  int guiId_ = 0;
  fw::Rect canvas_{};
};

}  // namespace player::library
