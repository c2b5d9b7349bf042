// The main menu and the settings menu. Both are list menus of the firmware's menu service built
// from static records: header, soft keys, descriptor, row texts from the language pack, row icons
// (image files of the skin, or the check-box symbols for the edit-mode row) and a table of row
// actions indexed by the row number. The left soft key and the centre key run the current row;
// every key is then left to the firmware, which moves the selection and closes on "Back".
#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/dialogs/dialogs_state.h"
#include "player/library/library_screen.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

MenusState menus;

namespace {

using RowAction = void (*)();

const RowAction menuprocs[MAIN_MENU_ROWS] = {
    SetNextPlayedOn, ShowID3, FileManagerRow, Sets_Menu,  Settings,
    AboutDlg,        ExitRow, KeyHelpRow,     LibraryRow,
};
// The last two rows, the key help and the library, have no entry in the language pack.
constexpr int kKeyHelpRow = MAIN_MENU_ROWS - 2;
constexpr int kLibraryRow = MAIN_MENU_ROWS - 1;
const RowAction sets_menuprocs[SETS_MENU_ROWS] = {
    Set_Edit_PL, Coordinates, Colours, Refresh, ListeningSettingsRow, SkinsRow, BookmarksRow,
};

const char* const main_icon_names[MAIN_MENU_ROWS] = {
    "setnexttrack", "showid3", "fm", "setsmenu", "settings", "about", "exit", "help", "library",
};
const char* const sets_icon_names[SETS_MENU_IMAGE_ROWS] = {"coordinates", "colours", "refresh"};

// Language entries of the rows, in row order (the key help row's text is not in the pack).
const TextId main_item_lang[kKeyHelpRow] = {
    TextId::SetNextTrack, TextId::ShowTrackInfo, TextId::FileManager, TextId::Instruments,
    TextId::Settings,     TextId::About,         TextId::Exit,
};
const TextId sets_item_lang[SETS_MENU_LANG_ROWS] = {
    TextId::EditPlaylist,
    TextId::Coordinates,
    TextId::Colours,
    TextId::Refresh,
};

// Credits, one name per line.
const char* const about_credits =
    "Cadenzo, a skinnable music player\n"
    "The Cadenzo team\n"
    "Core crew\n"
    "Playlist crew\n"
    "Playback crew\n"
    "Screen crew\n"
    "Input crew\n"
    "Dialogs crew";

void RunRow(const RowAction* procs, int count, void* menu) {
  int row = fw::MenuCurrentItem(menu);
  if (row >= 0 && row < count && procs[row] != nullptr) procs[row]();
}

int mmenu_keyhook(void* menu, fw::GuiMessage* message) {
  if (message->kind == fw::MENU_CMD_LEFT || message->kind == fw::MENU_CMD_CENTRE) {
    RunRow(menuprocs, MAIN_MENU_ROWS, menu);
  }
  return 0;
}

int sets_menu_keyhook(void* menu, fw::GuiMessage* message) {
  if (message->kind == fw::MENU_CMD_LEFT || message->kind == fw::MENU_CMD_CENTRE) {
    RunRow(sets_menuprocs, SETS_MENU_ROWS, menu);
  }
  return 0;
}

void mmenu_ghook(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
}

void sets_menu_ghook(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
}

// Fills one row: its text (converted with "%t") and its icon.
void FillRow(void* menu, int row, const char* text, const char* icon) {
  void* item = fw::MenuAllocItem(menu);
  const char* t = text != nullptr ? text : "";
  WideString* ws = fw::MenuAllocText(menu, static_cast<int>(fw::StrLen(t)));
  fw::WideFormat(ws, "%t", t);
  if (icon != nullptr) fw::MenuSetItemIcons(menu, item, icon);
  fw::MenuSetItemText(menu, item, ws, row);
}

void menuitemhandler(void* menu, int row) {
  if (row < 0 || row >= MAIN_MENU_ROWS) {
    FillRow(menu, row, "", nullptr);
    return;
  }
  FillRow(menu, row, menus.mainRows[row], menus.mainIcons[row]);
}

void sets_menuitemhandler(void* menu, int row) {
  if (row < 0 || row >= SETS_MENU_ROWS) {
    FillRow(menu, row, "", nullptr);
    return;
  }
  // The check box shows the edit mode as it is when the firmware fills the row.
  const char* icon = row == 0 ? menus.checkBoxIcons[Program().input.InEditMode() ? 0 : 1]
                              : menus.settingsIcons[row];
  FillRow(menu, row, menus.settingsRows[row], icon);
}

void SetDescriptor(fw::MenuDescriptor* desc, int (*keyHook)(void*, fw::GuiMessage*),
                   void (*eventHook)(void*, int), const fw::SoftKey* keys,
                   const fw::SoftKeysTable* table, void (*itemHandler)(void*, int), int count) {
  desc->keyHook = keyHook;
  desc->eventHook = eventHook;
  desc->unused = nullptr;
  desc->softkeys = keys;
  desc->softkeysTable = table;
  fw::SetMenuLook(desc, fw::MenuStyle::Icons);
  desc->itemHandler = itemHandler;
  desc->items = nullptr;
  desc->procs = nullptr;
  desc->count = count;
}

void SetIconPath(char* buffer, const char* name) {
  // The graphics folder is at most 127 bytes and the names are short, so the 128-byte buffer is
  // enough for every valid setting; a longer folder is cut rather than written past the buffer.
  fw::FormatText(buffer, 128, "%s%s%s", Program().config.GraphicsFolder(), name, ".png");
}

void CloseMenu() {
  fw::CloseTopDialog(1);
}

// Starts the skin editor on one of the two skin files of the graphics folder.
void StartEditor(const char* fileName) {
  fw::WideText program(256);
  fw::TextToWide(program, Program().config.SkinEditor(),
                 static_cast<int>(fw::StrLen(Program().config.SkinEditor())) + 1);
  fw::FormatText(menus.skinEditorFile, sizeof(menus.skinEditorFile), "%s%s",
                 Program().config.GraphicsFolder(), fileName);
  fw::ExecuteFile(program, 0, menus.skinEditorFile);
}

}  // namespace

void SetSoftKeys(fw::SoftKey* keys, fw::SoftKeysTable* table) {
  keys[0] = {fw::MENU_CMD_LEFT, 0, LangText(TextId::Select), 0};
  keys[1] = {fw::MENU_CMD_RIGHT, 0, LangText(TextId::Back), 0};
  keys[2] = {fw::MENU_CMD_CENTRE, 0, nullptr, CENTRE_PICTURE};
  table->keys = keys;
  table->count = 3;
}

void patch_header(fw::MenuHeader* header) {
  header->rect.x = 0;
  header->rect.y = 0;
  header->rect.x2 = static_cast<std::int16_t>(fw::ScreenWidth() - 1);
  header->rect.y2 = static_cast<std::int16_t>(fw::HeaderHeight());
}

void patch_input(fw::TextDialogDescriptor* descriptor) {
  descriptor->rect.x = 0;
  descriptor->rect.y = static_cast<std::int16_t>(fw::HeaderHeight() + 1);
  descriptor->rect.x2 = static_cast<std::int16_t>(fw::ScreenWidth() - 1);
  descriptor->rect.y2 = static_cast<std::int16_t>(fw::ScreenHeight() - fw::SoftkeysHeight() - 1);
}

void initMainMenuLangPack() {
  SetSoftKeys(menus.mainSoftKeys, &menus.mainSoftKeyTable);
  menus.mainHeader.title = LangText(TextId::Menu);
  menus.mainHeader.icon = nullptr;
  menus.mainHeader.last = 0x7FFF;
  for (int row = 0; row < kKeyHelpRow; ++row) menus.mainRows[row] = LangText(main_item_lang[row]);
  menus.mainRows[kKeyHelpRow] = KeyHelpMenuRowText();
  menus.mainRows[kLibraryRow] = library::LibraryMenuRowText();
}

void initSetsMenuLangPack() {
  SetSoftKeys(menus.settingsSoftKeys, &menus.settingsSoftKeyTable);
  menus.settingsHeader.title = LangText(TextId::Instruments);
  menus.settingsHeader.icon = nullptr;
  menus.settingsHeader.last = 0x7FFF;
  for (int row = 0; row < SETS_MENU_LANG_ROWS; ++row) {
    menus.settingsRows[row] = LangText(sets_item_lang[row]);
  }
  menus.settingsRows[SETS_MENU_LISTENING_ROW] = ListeningSettingsRowText();
  menus.settingsRows[SETS_MENU_SKINS_ROW] = SkinsListTitle();
  menus.settingsRows[SETS_MENU_BOOKMARKS_ROW] = BookmarksListTitle();
}

void ShowMainMenu() {
  for (int row = 0; row < MAIN_MENU_ROWS; ++row) {
    SetIconPath(menus.mainIconPaths[row], main_icon_names[row]);
    menus.mainIcons[row] = menus.mainIconPaths[row];
  }
  menus.checkBoxIcons[0] = fw::SymbolPicture(SYMBOL_CHECKED);
  menus.checkBoxIcons[1] = fw::SymbolPicture(SYMBOL_UNCHECKED);
  patch_header(&menus.mainHeader);
  SetDescriptor(&menus.mainDescriptor, mmenu_keyhook, mmenu_ghook, menus.mainSoftKeys,
                &menus.mainSoftKeyTable, menuitemhandler, MAIN_MENU_ROWS);
  menus.mainMenuId = fw::CreateMenu(0, 0, &menus.mainDescriptor, &menus.mainHeader, 0,
                                    MAIN_MENU_ROWS, nullptr, nullptr);
}

void ShowSettingsMenu() {
  for (int n = 0; n < SETS_MENU_IMAGE_ROWS; ++n) {
    SetIconPath(menus.settingsIconPaths[n], sets_icon_names[n]);
    menus.settingsIcons[n + 1] = menus.settingsIconPaths[n];
  }
  menus.checkBoxIcons[0] = fw::SymbolPicture(SYMBOL_CHECKED);
  menus.checkBoxIcons[1] = fw::SymbolPicture(SYMBOL_UNCHECKED);
  patch_header(&menus.settingsHeader);
  SetDescriptor(&menus.settingsDescriptor, sets_menu_keyhook, sets_menu_ghook,
                menus.settingsSoftKeys, &menus.settingsSoftKeyTable, sets_menuitemhandler,
                SETS_MENU_ROWS);
  menus.settingsMenuId = fw::CreateMenu(0, 0, &menus.settingsDescriptor, &menus.settingsHeader, 0,
                                        SETS_MENU_ROWS, nullptr, nullptr);
}

// ---- Main menu rows ---------------------------------------------------------------------------

void SetNextPlayedOn() {
  QueueCursorLine();
  CloseMenu();
}

void FileManagerRow() {
  ShowFileManager();
  CloseMenu();
}

void Sets_Menu() {
  ShowSettingsMenu();
  CloseMenu();
}

void Settings() {
  fw::WideText settingsFile(150);
  fw::TextToWide(settingsFile, Program().config.FilePath(), 128);
  fw::ExecuteFile(settingsFile, 0, nullptr);
  CloseMenu();
}

void AboutDlg() {
  fw::ShowMessage(fw::MESSAGE_PLAIN, about_credits);
  char text[128];
  fw::FormatText(text, sizeof(text), "Cadenzo v%s\n%s", VERSION,
                 "The Cadenzo team\nCore crew\nPlaylist crew\nPlayback crew\nScreen crew\n"
                 "Input crew\nDialogs crew");
  fw::ShowMessage(fw::MESSAGE_PLAIN, text);
  CloseMenu();
}

void LibraryRow() {
  Program().library.Screen().Open(library::LibraryEntry::Menu);
  CloseMenu();
}

// Ends the player at once, without the exit question; the menu is not closed here.
void ExitRow() {
  QuitCallbackProc(0);
}

// Shows the key help of the player's screen, under the menu it closes.
void KeyHelpRow() {
  CloseMenu();
  ShowPlayerKeyHelp();
}

// ---- Settings menu rows -----------------------------------------------------------------------

void Set_Edit_PL() {
  Program().input.ToggleEditMode();
  fw::RequestRedraw();
  CloseMenu();
}

void Coordinates() {
  StartEditor("skin.cfg");
}

void Colours() {
  StartEditor("colour.cfg");
}

void Refresh() {
  Program().screen.Skin().ReadFiles();
  CloseMenu();
}

void ListeningSettingsRow() {
  Program().listening.ShowSettingsList();
  CloseMenu();
}

void SkinsRow() {
  ShowSkinsList();
  CloseMenu();
}

void BookmarksRow() {
  Program().listening.Places().ShowBookmarksList();
  CloseMenu();
}

void ResetMenusState() {
  menus = MenusState{};
}

}  // namespace player
