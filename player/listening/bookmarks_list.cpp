// The Bookmarks list: one row a bookmark, "title  m:ss", oldest first. The select key (left soft
// key or the centre) plays the bookmark from its place; 0 deletes it.
#include <cstdio>
#include <string>

#include "player/dialogs/menus.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// The list's flag and style numbers are handed to the menu as they are; kListKind marks the list's
// GUI so it can be told apart from other dialogs.
constexpr int kListFlags = 8;
constexpr int kListStyle = 0x11;
constexpr const char* kListKind = "bookmarks";
constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kSecondsPerMinute = 60;

// The position is truncated to whole seconds, then split into minutes and seconds: 125400 ms gives
// 125 s, shown as "  2:05". Minutes never roll into hours, so 3725 s shows as "62:05".
std::string BookmarkRowText(const Bookmark& bookmark) {
  const std::int64_t seconds = bookmark.positionMillis / kMillisecondsPerSecond;
  char place[32];
  std::snprintf(place, sizeof place, "  %lld:%02lld",
                static_cast<long long>(seconds / kSecondsPerMinute),
                static_cast<long long>(seconds % kSecondsPerMinute));
  return bookmark.title + place;
}

}  // namespace

const char* BookmarksListTitle() {
  // English is chosen when the interface says it speaks English, and also when the interface
  // language is an empty string.
  const bool english = fw::InterfaceSpeaksEnglish() || fw::InterfaceLanguage()[0] == '\0';
  return english ? "Bookmarks" : "\xC7\xE0\xEA\xEB\xE0\xE4\xEA\xE8";  // Windows-1251 "Закладки"
}

// Acts only when the cursor is on an existing row and the key is select or 0. Any other key, or a
// cursor past the rows, returns 0 so the menu handles the key itself.
int FilePlaces::ListKeyHook(void* menu, fw::GuiMessage* message) {
  FilePlaces& places = Program().listening.Places();
  const int row = fw::MenuCurrentItem(menu);
  const bool onRow = row >= 0 && row < static_cast<int>(places.list_.rows.size());
  const bool select = message->kind == fw::MENU_CMD_LEFT || message->kind == fw::MENU_CMD_CENTRE;
  const bool remove = message->kind == fw::KEY_DOWN && message->key == fw::KEY_0;
  if (!onRow || (!select && !remove)) return 0;
  // Copied by value, because deleting replaces list_.rows and a reference into it would be left
  // dangling.
  const Bookmark bookmark = places.list_.rows[static_cast<std::size_t>(row)];
  if (remove) {
    // The menu's item count is fixed when it is created, so after a delete the rows are reread and
    // the menu is closed and built again. Returning 1 tells the menu the key was taken.
    places.DeleteBookmark(bookmark.id);
    places.list_.rows = places.Bookmarks();
    fw::CloseTopDialog(1);
    places.ShowBookmarksList();
    return 1;
  }
  // The list closes before the bookmark plays, and 0 lets the menu go on with the select key.
  fw::CloseTopDialog(1);
  places.PlayBookmark(bookmark);
  return 0;
}

// The menu asks for each row's text by index; an index outside the rows gets an empty text instead
// of failing. The wide buffer is sized by the UTF-8 byte count, which is never smaller than the
// number of characters it converts to.
void FilePlaces::ListRow(void* menu, int row) {
  const FilePlaces& places = Program().listening.Places();
  std::string text;
  if (row >= 0 && row < static_cast<int>(places.list_.rows.size())) {
    text = BookmarkRowText(places.list_.rows[static_cast<std::size_t>(row)]);
  }
  void* item = fw::MenuAllocItem(menu);
  WideString* wide = fw::MenuAllocText(menu, static_cast<int>(text.size()));
  fw::Utf8ToWide(wide, text.c_str(), static_cast<int>(text.size()));
  fw::MenuSetItemText(menu, item, wide, row);
}

void FilePlaces::ShowBookmarksList() {
  // Rows are reread each time the list opens. ListRow and ListKeyHook index these same rows
  // through Program(), so list_ must outlive the open menu.
  list_.rows = Bookmarks();
  SetSoftKeys(list_.softkeys, &list_.softkeysTable);
  list_.header = fw::MenuHeader{};
  list_.header.title = BookmarksListTitle();
  list_.header.last = 0x7FFF;
  PlaceTitleBar(&list_.header);
  fw::MenuDescriptor& d = list_.descriptor;
  d = fw::MenuDescriptor{};
  d.flags = kListFlags;
  d.keyHook = ListKeyHook;
  d.softkeys = list_.softkeys;
  d.softkeysTable = &list_.softkeysTable;
  d.style = kListStyle;
  d.itemHandler = ListRow;
  d.count = static_cast<int>(list_.rows.size());
  list_.guiId = fw::CreateMenu(0, 0, &d, &list_.header, 0, d.count, nullptr, nullptr);
  // The kind is set only when the top GUI is the menu just created.
  if (fw::Gui* gui = fw::TopGui(); gui != nullptr && gui->id == list_.guiId) gui->kind = kListKind;
}

}  // namespace player
