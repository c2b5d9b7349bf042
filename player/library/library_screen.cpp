/*
 * Shows the library as a full-screen list GUI built on a stack of levels: the menu, lists of
 * groups (artists, albums, genres, years), lists of tracks and a search. Open pushes the menu
 * level and creates the GUI, whose callbacks all reach the one screen owned by Program().library.
 * Key, Pointer and Type turn input into ScreenActions, and Perform moves the selection, pushes or
 * pops levels, or adds tracks to the current playlist. Row texts are read from the loop's store a
 * page at a time into page_, and the row count is cached in rowCount_. Refresh drops both, so any
 * change of level, query or library data must go through it.
 */
#include "player/library/library_screen.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <span>

#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/dialogs/file_manager.h"
#include "player/input/actions.h"
#include "player/library/keypad_words.h"
#include "player/library/library.h"
#include "player/player.h"
#include "player/program.h"

namespace player::library {

// What a key or the pointer asks of the screen.
enum class ScreenAction {
  // ActionOf gives None when no table row matches; Perform then returns without asking for a
  // redraw.
  None,
  Up,
  Down,
  // SixUp and SixDown are clamped at the list's ends by Select, unlike Up and Down, which wrap
  // round.
  SixUp,
  SixDown,
  Open,
  Back,
  Close,
  Mark,
  MarkAll,
  AddMarked,
  // Perform appends the pressed key's code, cast to a char, to the query.
  TypeDigit,
  EraseDigit,
  ClearQuery,
};

namespace {

using enum fw::KeyCode;

// ---- What the screen shows ----------------------------------------------------------------------

// The rows of the screen's own menu, in their order.
enum class MenuRow {
  // The order must match kMenuTexts and OpenRow's switch, which casts the selected row index
  // straight to a MenuRow. Count stays last so that it gives the number of rows.
  Artists,
  Albums,
  Genres,
  Years,
  RecentlyAdded,
  MostPlayed,
  NeverPlayed,
  Search,
  Count,
};
constexpr int kMenuRowCount = static_cast<int>(MenuRow::Count);

// The screen's texts in the two languages of the packs: English, Russian.
struct ScreenText {
  const char* english;
  const char* russian;
};
// Indexed by MenuRow. OpenRow uses the literal indices 0 to 6, so adding or moving a row means
// changing both places.
constexpr ScreenText kMenuTexts[kMenuRowCount] = {
    {"Artists", "Исполнители"},
    {"Albums", "Альбомы"},
    {"Genres", "Жанры"},
    {"Years", "Годы"},
    {"Recently added", "Недавно добавленные"},
    {"Most played", "Часто слушаемые"},
    {"Never played", "Ни разу не слушали"},
    {"Search", "Поиск"},
};
constexpr ScreenText kTitle = {"Library", "Библиотека"};
constexpr ScreenText kUnknown = {"(unknown)", "(неизвестно)"};
constexpr ScreenText kSearchTitle = {"Search: ", "Поиск: "};
constexpr const char* kRussianCode = "ru";

// The most rows a search shows.
constexpr int kSearchRowLimit = 200;
// Rows read from the library at once, around the rows shown.
constexpr int kPageRows = 64;
constexpr int kSixRows = 6;
constexpr int kListFont = 7;
constexpr int kRowPadding = 2;
// Also a lower bound for the row height, so that a mark box always fits in a row.
constexpr int kMarkBoxSize = 9;

constexpr std::uint8_t kHeaderBack[4] = {32, 56, 104, 100};
constexpr std::uint8_t kHeaderText[4] = {255, 255, 255, 100};
constexpr std::uint8_t kBodyBack[4] = {248, 248, 244, 100};
constexpr std::uint8_t kBodyText[4] = {16, 16, 16, 100};
constexpr std::uint8_t kSelectBack[4] = {64, 112, 200, 100};
constexpr std::uint8_t kSelectText[4] = {255, 255, 255, 100};
constexpr std::uint8_t kFrame[4] = {40, 40, 48, 100};
constexpr std::uint8_t kSoftBack[4] = {220, 224, 232, 100};
constexpr std::uint8_t kWhite[4] = {255, 255, 255, 100};

// Russian only when the language pack's code is exactly "ru"; a pack without the code gives
// English.
bool Russian() {
  const char* code = LangText(TextId::LanguageCode);
  return code != nullptr && std::strcmp(code, kRussianCode) == 0;
}

const char* Say(const ScreenText& text) {
  return Russian() ? text.russian : text.english;
}

// ---- Keys and the pointer as actions -----------------------------------------------------------

struct ScreenKeyRow {
  int key;
  PressKind kind;
  ScreenAction action;
};

// In the lists, keys 2 and 8 jump six rows and star marks every row. In a search the search table
// is tried first, so there those keys type digits or clear the query.
constexpr ScreenKeyRow kListRows[] = {
    {UP_BUTTON, PressKind::Press, ScreenAction::Up},
    {UP_BUTTON, PressKind::Long, ScreenAction::SixUp},
    {DOWN_BUTTON, PressKind::Press, ScreenAction::Down},
    {DOWN_BUTTON, PressKind::Long, ScreenAction::SixDown},
    {KEY_2, PressKind::Press, ScreenAction::SixUp},
    {KEY_8, PressKind::Press, ScreenAction::SixDown},
    {ENTER_BUTTON, PressKind::Press, ScreenAction::Open},
    {LEFT_SOFT, PressKind::Press, ScreenAction::Open},
    {RIGHT_SOFT, PressKind::Press, ScreenAction::Back},
    {RED_BUTTON, PressKind::Press, ScreenAction::Close},
    {KEY_0, PressKind::Press, ScreenAction::Mark},
    {KEY_STAR, PressKind::Press, ScreenAction::MarkAll},
    {GREEN_BUTTON, PressKind::Press, ScreenAction::AddMarked},
};

// The search's own keys; everything else as in the lists.
constexpr ScreenKeyRow kSearchRows[] = {
    {KEY_2, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_3, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_4, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_5, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_6, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_7, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_8, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_9, PressKind::Press, ScreenAction::TypeDigit},
    {KEY_HASH, PressKind::Press, ScreenAction::EraseDigit},
    {KEY_STAR, PressKind::Press, ScreenAction::ClearQuery},
};

// The tables form a chain that ActionOf walks: Search falls back to List, and List ends it.
enum class KeyTable { Search, List, End };

struct KeyTableRows {
  std::span<const ScreenKeyRow> rows;
  KeyTable next;
};

KeyTableRows RowsOf(KeyTable table) {
  switch (table) {
    case KeyTable::Search:
      return {kSearchRows, KeyTable::List};
    case KeyTable::List:
      return {kListRows, KeyTable::End};
    case KeyTable::End:
      break;
  }
  return {{}, KeyTable::End};
}

// The first matching row along the chain wins. For example, key 8 pressed in a search gives
// TypeDigit from kSearchRows before List's SixDown is reached. A release matches no row in either
// table.
ScreenAction ActionOf(KeyTable table, int key, PressKind kind) {
  for (; table != KeyTable::End; table = RowsOf(table).next) {
    for (const ScreenKeyRow& row : RowsOf(table).rows) {
      if (row.key == key && row.kind == kind) return row.action;
    }
  }
  return ScreenAction::None;
}

// Draws only while the screen has the focus.
void OnRedraw(fw::Gui* gui) {
  if (gui->state == fw::GUI_FOCUSED) Program().library.Screen().Redraw();
}
void OnCreate(fw::Gui* gui) {
  gui->state = fw::GUI_CREATED;
}
void OnClose(fw::Gui* gui) {
  gui->state = fw::GUI_CLOSED;
  Program().library.Screen().Closed();
}
void OnFocus(fw::Gui* gui) {
  fw::DisableIdleTimer();
  gui->state = fw::GUI_FOCUSED;
}
// Falls back to the created state only from focused, so a closed screen stays closed.
void OnUnfocus(fw::Gui* gui) {
  if (gui->state == fw::GUI_FOCUSED) gui->state = fw::GUI_CREATED;
}
int OnKey(fw::Gui*, fw::GuiMessage* message) {
  return Program().library.Screen().Key(message);
}
int OnPointer(fw::Gui*, const fw::PointerEvent* event) {
  return Program().library.Screen().Pointer(event);
}
int OnText(fw::Gui*, const char* utf8) {
  return Program().library.Screen().Type(utf8);
}
int NoMethod() {
  return 0;
}

// Every callback works on Program().library's screen rather than on the Gui passed in.
const fw::GuiMethods kMethods = {
    OnRedraw, OnCreate, OnClose,  OnFocus,  OnUnfocus, OnKey,
    nullptr,  FreeWith, NoMethod, NoMethod, nullptr,
};

int ListFont() {
  return kListFont;
}

// Tries fonts 9 down to 1 and takes the first whose height is known and fits the header less two
// pixels; otherwise it uses the list font.
int TitleFont() {
  for (int font = 9; font > 0; --font) {
    if (fw::FontHeight(font) > 0 && fw::FontHeight(font) <= fw::HeaderHeight() - 2) return font;
  }
  return kListFont;
}

// An empty or inverted box draws nothing. The wide buffer has one slot per byte plus one, enough
// because UTF-8 never has more characters than bytes.
void DrawUtf8(const std::string& text, int x1, int y1, int x2, int y2, int font, int flags,
              fw::Colour pen) {
  if (x2 < x1 || y2 < y1) return;
  fw::WideText wide(static_cast<int>(text.size()) + 1);
  fw::Utf8ToWide(wide, text.c_str(), static_cast<int>(text.size()));
  fw::DrawText(wide, x1, y1, x2, y2, font, flags, pen, nullptr);
}

// A language-pack text (8-bit) as UTF-8.
std::string PackText(TextId id) {
  // Pack texts may be 8-bit: anything that is not valid UTF-8 is read as Windows-1251.
  const char* text = LangText(id);
  if (text == nullptr) return {};
  return fw::IsValidUtf8(text) ? std::string(text) : fw::Cp1251ToUtf8(text);
}

Level MenuLevel() {
  Level level;
  level.kind = ListKind::Menu;
  level.title = Say(kTitle);
  // The view names are what State reports as the level shown.
  level.view = "menu";
  return level;
}

Level GroupLevel(GroupKind kind, TrackFilter filter, std::string title) {
  // Indexed by GroupKind, so the names must follow that enum's order.
  static constexpr const char* kViews[] = {"artists", "albums", "genres", "years"};
  Level level;
  level.kind = ListKind::Groups;
  level.groups = kind;
  level.filter = std::move(filter);
  level.title = std::move(title);
  level.view = kViews[static_cast<int>(kind)];
  return level;
}

Level TrackLevel(TrackOrder order, TrackFilter filter, std::string title, std::string view) {
  Level level;
  level.kind = ListKind::Tracks;
  level.order = order;
  level.filter = std::move(filter);
  level.title = std::move(title);
  level.view = std::move(view);
  return level;
}

Level SearchLevel() {
  Level level;
  level.kind = ListKind::Search;
  level.title = Say(kMenuTexts[static_cast<int>(MenuRow::Search)]);
  level.view = "search";
  return level;
}

}  // namespace

// Does nothing when the library is not running or when another GUI covers this one. Otherwise it
// always starts again from the menu. A search entry puts the search on top of the menu, so Back
// leads to the menu.
void LibraryScreen::Open(LibraryEntry entry) {
  if (!Program().library.Running()) return;
  if (guiId_ != 0 && fw::IsGuiOnTop(guiId_) == 0) return;  // another screen covers it
  levels_.clear();
  query_.clear();
  Push(MenuLevel());
  if (entry == LibraryEntry::Search) Push(SearchLevel());
  // An open screen only needs its new levels drawn.
  if (guiId_ != 0) {
    fw::RequestRedraw();
    return;
  }
  // A zeroed Gui with a full-screen canvas, freed through the function fw::MemFreeAddress gives. A
  // nonzero guiId_ is what marks the screen as open.
  auto* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  fw::SetRect(&canvas_, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  gui->canvas = &canvas_;
  gui->methods = &kMethods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = fw::GUI_FLAG2_STANDARD;
  gui->kind = "library";
  gui->pointer = OnPointer;
  gui->text = OnText;
  guiId_ = fw::CreateGui(gui);
}

// A rowCount_ of -1 means "not known", so RowCount reads it again.
void LibraryScreen::Reset() {
  if (guiId_ != 0) fw::CloseGui(guiId_);
  guiId_ = 0;
  levels_.clear();
  query_.clear();
  page_ = Page{};
  rowCount_ = -1;
}

// Also reached from the scanner's posted call after each scan, so open lists show the new library
// data.
void LibraryScreen::Refresh() {
  page_.valid = false;
  rowCount_ = -1;
  if (guiId_ != 0) fw::RequestRedraw();
}

// Entering a search level clears the query; Type relies on this order by pushing first and
// appending after.
void LibraryScreen::Push(Level level) {
  levels_.push_back(std::move(level));
  if (Current().kind == ListKind::Search) query_.clear();
  Refresh();
}

// Cached until Refresh. With no store, group and track lists count 0. A search's count is the
// number of rows its one page holds.
int LibraryScreen::RowCount() {
  if (rowCount_ >= 0) return rowCount_;
  LibraryStore* store = Program().library.Store();
  const Level& level = Current();
  switch (level.kind) {
    case ListKind::Menu:
      rowCount_ = kMenuRowCount;
      break;
    case ListKind::Groups:
      rowCount_ =
          store == nullptr ? 0 : static_cast<int>(store->GroupCount(level.groups, level.filter));
      break;
    case ListKind::Tracks:
      rowCount_ =
          store == nullptr ? 0 : static_cast<int>(store->TrackCount(level.filter, level.order));
      break;
    case ListKind::Search:
      EnsurePage(0, kSearchRowLimit);
      rowCount_ = static_cast<int>(page_.texts.size());
      break;
  }
  return rowCount_;
}

// A list's filter narrowed to one of its groups (an artist, one artist's album, a genre, a year).
namespace {

// Adds one condition and keeps those already there. Opening an artist and then one of its albums
// filters by both, and albumOwner tells apart albums that share a name.
TrackFilter NarrowedTo(TrackFilter filter, GroupKind kind, const GroupRow& group) {
  switch (kind) {
    case GroupKind::Artists:
      filter.byArtist = true;
      filter.artist = group.name;
      break;
    case GroupKind::Albums:
      filter.byAlbum = true;
      filter.album = group.name;
      filter.albumOwner = group.albumOwner;
      break;
    case GroupKind::Genres:
      filter.byGenre = true;
      filter.genre = group.name;
      break;
    case GroupKind::Years:
      filter.byYear = true;
      filter.year = group.year;
      break;
  }
  return filter;
}

// Folds case byte by byte with std::tolower, so only single-byte letters compare without regard to
// case; texts of different lengths never match.
bool SameNameInAnyCase(const std::string& one, const std::string& other) {
  return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
  });
}

// Compares only with rows of the same page, so a neighbour just outside the page read is not seen.
bool SharesItsNameWithANeighbour(const std::vector<GroupRow>& groups, std::size_t row) {
  return (row > 0 && SameNameInAnyCase(groups[row - 1].name, groups[row].name)) ||
         (row + 1 < groups.size() && SameNameInAnyCase(groups[row + 1].name, groups[row].name));
}

// For a std::string argument this overload is chosen over the string_view one in keypad_words.h.
// It accepts 0 and 1 as well, and an empty query also counts as a keypad query.
bool IsKeypadQuery(const std::string& query) {
  return std::all_of(query.begin(), query.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Takes the last character off a UTF-8 text (all of its bytes).
void EraseLastCharacter(std::string* text) {
  // Drops trailing continuation bytes (10xxxxxx) and then the lead byte. A two-byte letter thus
  // loses its one continuation byte in the loop and its lead byte after it.
  constexpr unsigned char kContinuationMask = 0xC0, kContinuation = 0x80;
  while (!text->empty() &&
         (static_cast<unsigned char>(text->back()) & kContinuationMask) == kContinuation) {
    text->pop_back();
  }
  if (!text->empty()) text->pop_back();
}

// A year of 0 or below reads as unknown. Albums add their year, for example "Gold (1992)".
std::string GroupText(GroupKind kind, const GroupRow& group) {
  if (kind == GroupKind::Years) return group.year > 0 ? std::to_string(group.year) : Say(kUnknown);
  std::string name = group.name.empty() ? std::string(Say(kUnknown)) : group.name;
  if (kind == GroupKind::Albums && group.year > 0) name += " (" + std::to_string(group.year) + ")";
  return name;
}

// Inside an album the track number is padded to two digits ("07 Title"), and a missing number
// gives the title alone. Elsewhere the row reads "Artist - Title", or the title alone when there
// is no artist.
std::string TrackText(const TrackRow& track, bool inAlbum) {
  if (inAlbum) {
    if (track.track <= 0) return track.title;
    std::string number = std::to_string(track.track);
    if (number.size() < 2) number = "0" + number;
    return number + " " + track.title;
  }
  return track.artist.empty() ? track.title : track.artist + " - " + track.title;
}

}  // namespace

// A page that already covers the wanted rows is kept. The menu has no page.
void LibraryScreen::EnsurePage(int first, int count) {
  const Level& level = Current();
  if (level.kind == ListKind::Menu) return;
  if (page_.valid && first >= page_.first &&
      first + count <= page_.first + static_cast<int>(page_.texts.size())) {
    return;
  }
  // A valid search page is never read again until Refresh, even for rows beyond it.
  if (page_.valid && level.kind == ListKind::Search) return;  // read whole at once
  LibraryStore* store = Program().library.Store();
  page_ = Page{};
  page_.valid = true;
  // With no store the page stays valid and empty, so the rows of the same view do not retry the
  // read.
  if (store == nullptr) return;
  // A search always reads from row 0. A list reads from a quarter page before `first` and reads at
  // least kPageRows rows, or twice `count` when that is more.
  int start = level.kind == ListKind::Search ? 0 : std::max(0, first - kPageRows / 4);
  int limit = level.kind == ListKind::Search ? kSearchRowLimit : std::max(kPageRows, count * 2);
  page_.first = start;
  switch (level.kind) {
    case ListKind::Menu:
      break;
    case ListKind::Groups:
      page_.groups = store->Groups(level.groups, level.filter, start, limit);
      for (std::size_t row = 0; row < page_.groups.size(); ++row) {
        std::string text = GroupText(level.groups, page_.groups[row]);
        // Albums of one name by different artists sit side by side: say whose each one is.
        if (level.groups == GroupKind::Albums && SharesItsNameWithANeighbour(page_.groups, row)) {
          text += " - " + page_.groups[row].albumOwner;
        }
        page_.texts.push_back(std::move(text));
      }
      break;
    case ListKind::Tracks:
      page_.tracks = store->Tracks(level.filter, level.order, start, limit);
      for (const TrackRow& track : page_.tracks) {
        page_.texts.push_back(TrackText(track, level.filter.byAlbum));
      }
      break;
    case ListKind::Search:
      // Digits spell words on the keypad; letters typed on a keyboard are the words themselves.
      page_.tracks = IsKeypadQuery(query_) ? store->SearchKeypad(query_, 0, limit)
                                           : store->Search(query_, 0, limit);
      for (const TrackRow& track : page_.tracks) page_.texts.push_back(TrackText(track, false));
      break;
  }
}

// A row outside the page read, or past the list's end, gives an empty text.
std::string LibraryScreen::RowText(int row) {
  if (Current().kind == ListKind::Menu) {
    return row >= 0 && row < kMenuRowCount ? Say(kMenuTexts[row]) : std::string();
  }
  EnsurePage(row, 1);
  int index = row - page_.first;
  if (index < 0 || index >= static_cast<int>(page_.texts.size())) return {};
  return page_.texts[static_cast<std::size_t>(index)];
}

int LibraryScreen::RowHeight() const {
  return std::max(fw::FontHeight(ListFont()), kMarkBoxSize) + kRowPadding;
}

// At least one row, even on a screen too short for one.
int LibraryScreen::VisibleRows() const {
  int body = fw::ScreenHeight() - fw::SoftkeysHeight() - fw::HeaderHeight();
  return std::max(1, body / RowHeight());
}

// Scrolls just far enough to show the selection. For example, with 8 rows shown, the selection at
// 10 and top at 0, top becomes 3. It is then clamped so that the last screenful is never short of
// rows.
void LibraryScreen::KeepSelectionShown() {
  Level& level = Current();
  int visible = VisibleRows();
  if (level.selected < level.top) level.top = level.selected;
  if (level.selected >= level.top + visible) level.top = level.selected - visible + 1;
  level.top = std::clamp(level.top, 0, std::max(0, RowCount() - visible));
}

// RowCount runs before KeepSelectionShown so that the clamp works on the current count.
void LibraryScreen::Redraw() {
  if (levels_.empty()) return;
  const int width = fw::ScreenWidth();
  const int height = fw::ScreenHeight();
  const int header = fw::HeaderHeight();
  const int softTop = height - fw::SoftkeysHeight();
  Level& level = Current();
  const int rows = RowCount();
  KeepSelectionShown();

  // The title bar: the list's name (the search: what was typed), the scan's progress.
  fw::DrawFrame(0, 0, width - 1, header - 1, 0, 0, 0, nullptr, kHeaderBack);
  std::string title = level.kind == ListKind::Search ? Say(kSearchTitle) + query_ : level.title;
  LibraryStatus status = Program().library.Status();
  // Checking for a total above zero avoids a division by zero. The sum runs in 64 bits, so 250
  // scanned of 1000 shows 25%.
  if (status.scanning && status.total > 0) {
    title += " " + std::to_string(status.scanned * 100 / status.total) + "%";
  }
  int titleFont = TitleFont();
  DrawUtf8(title, 3, std::max(0, (header - fw::FontHeight(titleFont)) / 2), width - 4, header - 1,
           titleFont, 0, kHeaderText);

  // The rows.
  fw::DrawFrame(0, header, width - 1, softTop - 1, 0, 0, 0, nullptr, kBodyBack);
  const int rowHeight = RowHeight();
  const int visible = VisibleRows();
  // The scroll bar, four pixels wide at the right, appears only when the rows do not all fit, and
  // then it narrows the rows.
  const bool bar = rows > visible;
  const int right = bar ? width - 5 : width - 1;
  const bool marking = !level.marks.empty();
  // One read for the whole window, so the RowText calls below find their rows already in the page.
  EnsurePage(level.top, visible);
  for (int i = 0; i < visible && level.top + i < rows; ++i) {
    const int row = level.top + i;
    const int y = header + i * rowHeight;
    const bool selected = row == level.selected;
    if (selected) fw::DrawFrame(1, y, right - 1, y + rowHeight - 1, 2, 2, 0, nullptr, kSelectBack);
    int x = 3;
    if (marking) {
      int boxY = y + (rowHeight - kMarkBoxSize) / 2;
      fw::DrawFrame(x, boxY, x + kMarkBoxSize - 1, boxY + kMarkBoxSize - 1, 0, 0, 0, kFrame,
                    kWhite);
      // Marks are row indices of the current level, which is why Search clears them.
      if (level.marks.count(row) != 0) {
        fw::DrawFrame(x + 2, boxY + 2, x + kMarkBoxSize - 3, boxY + kMarkBoxSize - 3, 0, 0, 0,
                      nullptr, kSelectBack);
      }
      x += kMarkBoxSize + 3;
    }
    DrawUtf8(RowText(row), x, y + (rowHeight - fw::FontHeight(ListFont())) / 2, right - 2,
             y + rowHeight - 1, ListFont(), 0, selected ? kSelectText : kBodyText);
  }
  if (bar) {
    const int trackHeight = softTop - header;
    // The thumb is at least 6 pixels high. For example, with a track of 200 pixels, 10 rows shown
    // of 100 and top at 45: thumb 20, maxTop 90, and the thumb starts 180*45/90 = 90 pixels below
    // the header.
    const int thumb = std::max(6, trackHeight * visible / rows);
    const int maxTop = std::max(1, rows - visible);
    const int thumbY = header + (trackHeight - thumb) * level.top / maxTop;
    fw::DrawFrame(width - 4, header, width - 2, softTop - 1, 0, 0, 0, nullptr, kSoftBack);
    fw::DrawFrame(width - 4, thumbY, width - 2, thumbY + thumb - 1, 0, 0, 0, nullptr, kFrame);
  }

  // The soft-key bar.
  fw::DrawFrame(0, softTop, width - 1, height - 1, 0, 0, 0, nullptr, kSoftBack);
  fw::DrawLine(0, softTop, width - 1, softTop, 0, kFrame);
  int softTextTop = softTop + std::max(1, (fw::SoftkeysHeight() - fw::FontHeight(titleFont)) / 2);
  DrawUtf8(PackText(TextId::Select), 2, softTextTop, width / 2, height - 1, titleFont, 0,
           kBodyText);
  DrawUtf8(PackText(TextId::Back), width / 2, softTextTop, width - 3, height - 1, titleFont,
           fw::TEXT_ALIGNRIGHT, kBodyText);
}

// Key downs become presses, long presses become long ones, and every other kind becomes a release,
// which no table lists, so releases do nothing.
int LibraryScreen::Key(const fw::GuiMessage* message) {
  if (levels_.empty()) return 1;
  PressKind kind = message->kind == fw::KEY_DOWN     ? PressKind::Press
                   : message->kind == fw::LONG_PRESS ? PressKind::Long
                                                     : PressKind::Release;
  KeyTable table = Current().kind == ListKind::Search ? KeyTable::Search : KeyTable::List;
  Perform(ActionOf(table, message->key, kind), message->key);
  return 0;
}

// Each wheel step is one Up (steps above zero) or Down. A right press goes back. Only left presses
// and double-clicks go further.
int LibraryScreen::Pointer(const fw::PointerEvent* event) {
  if (levels_.empty() || event == nullptr) return 0;
  if (event->wheelSteps != 0) {
    for (int step = 0; step < std::abs(event->wheelSteps); ++step) {
      Perform(event->wheelSteps > 0 ? ScreenAction::Up : ScreenAction::Down, 0);
    }
    return 0;
  }
  if (event->button != fw::PointerButton::Left) {
    if (event->button == fw::PointerButton::Right && event->action == fw::PointerAction::Press) {
      Perform(ScreenAction::Back, 0);
    }
    return 0;
  }
  if (event->action != fw::PointerAction::Press &&
      event->action != fw::PointerAction::DoubleClick) {
    return 0;
  }
  const int softTop = fw::ScreenHeight() - fw::SoftkeysHeight();
  // The soft-key bar: its left half opens and its right half goes back, on a press only.
  if (event->y >= softTop) {
    if (event->action == fw::PointerAction::Press) {
      Perform(event->x < fw::ScreenWidth() / 2 ? ScreenAction::Open : ScreenAction::Back, 0);
    }
    return 0;
  }
  // For a pointer above the list, `shown` is computed from a negative offset, so the check that
  // follows tests y against the header directly.
  int shown = (event->y - fw::HeaderHeight()) / RowHeight();
  if (event->y < fw::HeaderHeight() || shown >= VisibleRows()) return 0;
  int row = Current().top + shown;
  // A click below the last row is ignored. A click on a row selects it, and a double-click then
  // opens it like the enter key.
  if (row >= RowCount()) return 0;
  Select(row);
  if (event->action == fw::PointerAction::DoubleClick) Perform(ScreenAction::Open, 0);
  return 0;
}

// Letters typed on a desktop keyboard search by themselves: from any list they open the search
// with what was typed.
int LibraryScreen::Type(const char* utf8) {
  // The typed UTF-8 is appended as it is; whether the query is keypad digits or words is decided
  // only when EnsurePage reads it.
  if (levels_.empty() || utf8 == nullptr) return 0;
  if (Current().kind != ListKind::Search) Push(SearchLevel());
  query_ += utf8;
  Search();
  fw::RequestRedraw();
  return 0;
}

void LibraryScreen::Select(int row) {
  // Clamped into the list; an empty list keeps the selection at 0.
  Current().selected = std::clamp(row, 0, std::max(0, RowCount() - 1));
  fw::RequestRedraw();
}

void LibraryScreen::Perform(ScreenAction action, int key) {
  Level& level = Current();
  const int rows = RowCount();
  switch (action) {
    case ScreenAction::None:
      return;
    case ScreenAction::Up:
      // Up and Down wrap round: Up from row 0 goes to the last row.
      if (rows > 0) Select(level.selected > 0 ? level.selected - 1 : rows - 1);
      break;
    case ScreenAction::Down:
      if (rows > 0) Select(level.selected + 1 < rows ? level.selected + 1 : 0);
      break;
    case ScreenAction::SixUp:
      Select(level.selected - kSixRows);
      break;
    case ScreenAction::SixDown:
      Select(level.selected + kSixRows);
      break;
    case ScreenAction::Open:
      OpenRow();
      break;
    case ScreenAction::Back:
      Back();
      break;
    case ScreenAction::Close:
      // Returns before the redraw request, since the screen is gone.
      Close();
      return;
    case ScreenAction::Mark:
      if (level.kind == ListKind::Menu || rows == 0) break;
      // Toggles the mark, since erase reports whether the row was marked, and then steps down so
      // that repeated presses mark a run of rows.
      if (!level.marks.erase(level.selected)) level.marks.insert(level.selected);
      if (level.selected + 1 < rows) level.selected++;
      break;
    case ScreenAction::MarkAll: {
      if (level.kind == ListKind::Menu) break;
      // Marks as many rows as a playlist can take; a second press takes them back.
      if (!level.marks.empty()) {
        level.marks.clear();
        break;
      }
      const int most = Program().playlists.LineLimit();
      for (int row = 0; row < rows && row < most; ++row) level.marks.insert(row);
      break;
    }
    case ScreenAction::AddMarked:
      AddMarked();
      break;
    case ScreenAction::TypeDigit:
      // Each change of the query goes through Search, which sends the view back to row 0 and reads
      // again.
      query_ += static_cast<char>(key);
      Search();
      break;
    case ScreenAction::EraseDigit:
      EraseLastCharacter(&query_);
      Search();
      break;
    case ScreenAction::ClearQuery:
      query_.clear();
      Search();
      break;
  }
  fw::RequestRedraw();
}

// Goes back to the top and drops the marks, because the row indices belong to the old result.
void LibraryScreen::Search() {
  Level& level = Current();
  level.selected = 0;
  level.top = 0;
  level.marks.clear();
  Refresh();
}

// A group row becomes its tracks in album order, up to `limit`; a track or search row gives its
// one track. With no store, or a limit of 0 or below, the result is empty.
std::vector<TrackRow> LibraryScreen::TracksOfRow(int row, int limit) {
  std::vector<TrackRow> tracks;
  LibraryStore* store = Program().library.Store();
  const Level& level = Current();
  if (store == nullptr || limit <= 0) return tracks;
  EnsurePage(row, 1);
  int index = row - page_.first;
  if (level.kind == ListKind::Groups) {
    if (index < 0 || index >= static_cast<int>(page_.groups.size())) return tracks;
    const GroupRow& group = page_.groups[static_cast<std::size_t>(index)];
    return store->Tracks(NarrowedTo(level.filter, level.groups, group), TrackOrder::AlbumOrder, 0,
                         limit);
  }
  if (index >= 0 && index < static_cast<int>(page_.tracks.size())) {
    tracks.push_back(page_.tracks[static_cast<std::size_t>(index)]);
  }
  return tracks;
}

namespace {

// The room left in the current playlist, read afresh at each call.
int FreeLines() {
  return Program().playlists.Room(Program().playlists.Current());
}

// Adds one track to the current playlist; a playlist that lists the saved playlist files gives
// way to tracks first, as with the file manager's green key.
void AddTrack(const std::string& path) {
  const int current = Program().playlists.Current();
  if (!Program().playlists.HoldsTracks(current)) {
    CleanPlaylist(current);
    Program().playlists.SetHoldsTracks(current, true);
  }
  AddToCurrentPlaylist(path.c_str());
}

}  // namespace

// With no marks the selected row alone is added. FreeLines is read again for each row, so each
// group gets only the room left after the rows before it.
void LibraryScreen::AddMarked() {
  Level& level = Current();
  if (level.kind == ListKind::Menu || RowCount() == 0) return;
  std::vector<int> rows(level.marks.begin(), level.marks.end());
  if (rows.empty()) rows.push_back(level.selected);
  for (int row : rows) {
    for (const TrackRow& track : TracksOfRow(row, FreeLines())) AddTrack(track.path);
  }
  level.marks.clear();
  fw::RequestRedraw();
}

// Fills the playlist from the list and plays the chosen row. For example, with 50 lines free:
// selecting row 10 adds rows 0 to 49 and sets the cursor to before + 11, while selecting row 80
// adds rows 80 to 129 and sets the cursor to before + 1.
void LibraryScreen::PlayFromList() {
  Level& level = Current();
  int free = FreeLines();
  if (free <= 0) return;
  // The list from its start, or from the chosen track when the list is longer than there is room.
  int first = level.selected < free ? 0 : level.selected;
  const int current = Program().playlists.Current();
  // A playlist that still lists playlist files counts as empty, because AddTrack clears it before
  // adding.
  const int before =
      Program().playlists.HoldsTracks(current) ? Program().playlists.LineCount(current) : 0;
  for (int row = first; row < RowCount() && row - first < free; ++row) {
    for (const TrackRow& track : TracksOfRow(row, 1)) AddTrack(track.path);
  }
  // When nothing was added, nothing is played.
  if (Program().playlists.LineCount(current) <= before) return;
  Program().playlists.SetCursor(current, before + (level.selected - first) + 1);
  RequestAction(Action::PlayTrackUnderCursor, ActionSource::Keypad);
}

// A menu row opens its list, an artist opens that artist's albums, any other group opens its
// tracks, and a track or search row starts playing the list.
void LibraryScreen::OpenRow() {
  Level& level = Current();
  if (RowCount() == 0) return;
  TrackFilter filter = level.filter;
  switch (level.kind) {
    case ListKind::Menu:
      switch (static_cast<MenuRow>(level.selected)) {
        case MenuRow::Artists:
          Push(GroupLevel(GroupKind::Artists, {}, Say(kMenuTexts[0])));
          break;
        case MenuRow::Albums:
          Push(GroupLevel(GroupKind::Albums, {}, Say(kMenuTexts[1])));
          break;
        case MenuRow::Genres:
          Push(GroupLevel(GroupKind::Genres, {}, Say(kMenuTexts[2])));
          break;
        case MenuRow::Years:
          Push(GroupLevel(GroupKind::Years, {}, Say(kMenuTexts[3])));
          break;
        case MenuRow::RecentlyAdded:
          Push(TrackLevel(TrackOrder::RecentlyAdded, {}, Say(kMenuTexts[4]), "recently_added"));
          break;
        case MenuRow::MostPlayed:
          Push(TrackLevel(TrackOrder::MostPlayed, {}, Say(kMenuTexts[5]), "most_played"));
          break;
        case MenuRow::NeverPlayed:
          Push(TrackLevel(TrackOrder::NeverPlayed, {}, Say(kMenuTexts[6]), "never_played"));
          break;
        case MenuRow::Search:
        // Count cannot be selected (RowCount gives exactly kMenuRowCount rows); it shares the
        // search case only to cover every enumerator.
        case MenuRow::Count:
          Push(SearchLevel());
          break;
      }
      return;
    case ListKind::Groups: {
      EnsurePage(level.selected, 1);
      int index = level.selected - page_.first;
      if (index < 0 || index >= static_cast<int>(page_.groups.size())) return;
      GroupRow group = page_.groups[static_cast<std::size_t>(index)];
      std::string title = GroupText(level.groups, group);
      filter = NarrowedTo(filter, level.groups, group);
      if (level.groups == GroupKind::Artists) {
        Push(GroupLevel(GroupKind::Albums, filter, title));
      } else {
        Push(TrackLevel(TrackOrder::AlbumOrder, filter, title, "tracks"));
      }
      return;
    }
    case ListKind::Tracks:
    case ListKind::Search:
      PlayFromList();
      return;
  }
}

// Going back from the last level closes the screen.
void LibraryScreen::Back() {
  if (levels_.size() <= 1) {
    Close();
    return;
  }
  levels_.pop_back();
  Refresh();
}

void LibraryScreen::Close() {
  // The id is taken and the screen's state cleared before CloseGui, so anything reached while the
  // GUI closes already finds the screen closed.
  int id = guiId_;
  guiId_ = 0;
  levels_.clear();
  page_ = Page{};
  if (id != 0) fw::CloseGui(id);
}

// An empty state unless the screen is open and on top. It scrolls as Redraw would, so the rows
// reported are the rows that would be drawn.
LibraryScreenState LibraryScreen::State() {
  LibraryScreenState state;
  if (guiId_ == 0 || levels_.empty() || fw::IsGuiOnTop(guiId_) == 0) return state;
  state.onTop = true;
  state.view = Current().view;
  state.query = query_;
  KeepSelectionShown();
  int rows = RowCount();
  for (int i = 0; i < VisibleRows() && Current().top + i < rows; ++i) {
    state.rows.push_back(RowText(Current().top + i));
  }
  return state;
}

// The title in the pack's language, for the row that leads to this screen.
const char* LibraryMenuRowText() {
  return Say(kTitle);
}

}  // namespace player::library
