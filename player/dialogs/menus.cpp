// The main menu and the tools menu (menus.h). The left soft key and the centre key run the
// current row through a table of row actions indexed by the row number; every key is then left to
// the platform, which moves the selection and closes on "Back".
#include "player/dialogs/menus.h"

#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/dialogs/file_manager.h"
#include "player/dialogs/key_help.h"
#include "player/dialogs/skins_list.h"
#include "player/dialogs/track_info.h"
#include "player/library/library_screen.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

using RowAction = void (*)();

// The tools menu's rows by number.
constexpr int kToolsLangRows = 4;  // the first rows, named by the language pack
constexpr int kToolsListeningRow = 4;
constexpr int kToolsSkinsRow = 5;
constexpr int kToolsBookmarksRow = 6;
// The last two rows of the main menu, the key help and the library, have no entry in the
// language pack.
constexpr int kKeyHelpRow = MAIN_MENU_ROWS - 2;
constexpr int kLibraryRow = MAIN_MENU_ROWS - 1;

void CloseMenu() {
  fw::CloseTopDialog(fw::CLOSE_TOP_DIALOG_STANDARD);
}

// ---- Main menu rows ---------------------------------------------------------------------------

void QueueCursorLineRow() {
  QueueCursorLine();
  CloseMenu();
}

void TrackInfoRow() {
  Program().trackInfo.ShowOfCursorLine();
}

void FileManagerRow() {
  Program().fileManager.Show();
  CloseMenu();
}

void ToolsMenuRow() {
  Program().menus.ShowTools();
  CloseMenu();
}

void SettingsFileRow() {
  fw::WideText settingsFile(150);
  fw::TextToWide(settingsFile, Program().config.FilePath(), 128);
  fw::ExecuteFile(settingsFile, 0, nullptr);
  CloseMenu();
}

// Credits, one name per line.
const char* const kAboutCredits =
    "Cadenzo, a skinnable music player\n"
    "The Cadenzo team\n"
    "Core crew\n"
    "Playlist crew\n"
    "Playback crew\n"
    "Screen crew\n"
    "Input crew\n"
    "Dialogs crew";

void AboutRow() {
  fw::ShowMessage(fw::MESSAGE_PLAIN, kAboutCredits);
  char text[128];
  fw::FormatText(text, sizeof(text), "Cadenzo v%s\n%s", VERSION,
                 "The Cadenzo team\nCore crew\nPlaylist crew\nPlayback crew\nScreen crew\n"
                 "Input crew\nDialogs crew");
  fw::ShowMessage(fw::MESSAGE_PLAIN, text);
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

void LibraryRow() {
  Program().library.Screen().Open(library::LibraryEntry::Menu);
  CloseMenu();
}

// ---- Tools menu rows --------------------------------------------------------------------------

void EditModeRow() {
  Program().input.ToggleEditMode();
  fw::RequestRedraw();
  CloseMenu();
}

void SkinCoordinatesRow() {
  Program().menus.StartSkinEditor("skin.cfg");
}

void SkinColoursRow() {
  Program().menus.StartSkinEditor("colour.cfg");
}

void RefreshSkinRow() {
  Program().screen.Skin().ReadFiles();
  CloseMenu();
}

void ListeningSettingsRow() {
  Program().listening.ShowSettingsList();
  CloseMenu();
}

void SkinsRow() {
  Program().skinsList.Show();
  CloseMenu();
}

void BookmarksRow() {
  Program().listening.Places().ShowBookmarksList();
  CloseMenu();
}

const RowAction kMainRowActions[MAIN_MENU_ROWS] = {
    QueueCursorLineRow, TrackInfoRow, FileManagerRow, ToolsMenuRow, SettingsFileRow,
    AboutRow,           ExitRow,      KeyHelpRow,     LibraryRow,
};
const RowAction kToolsRowActions[TOOLS_MENU_ROWS] = {
    EditModeRow,          SkinCoordinatesRow, SkinColoursRow, RefreshSkinRow,
    ListeningSettingsRow, SkinsRow,           BookmarksRow,
};

// The skin's image files of the rows' icons ("fm" and the others are the skin's file names).
const char* const kMainIconNames[MAIN_MENU_ROWS] = {
    "setnexttrack", "showid3", "fm", "setsmenu", "settings", "about", "exit", "help", "library",
};
const char* const kToolsIconNames[TOOLS_MENU_IMAGE_ROWS] = {"coordinates", "colours", "refresh"};

// Language entries of the rows, in row order.
const TextId kMainRowTexts[kKeyHelpRow] = {
    TextId::SetNextTrack, TextId::ShowTrackInfo, TextId::FileManager, TextId::Instruments,
    TextId::Settings,     TextId::About,         TextId::Exit,
};
const TextId kToolsRowTexts[kToolsLangRows] = {
    TextId::EditPlaylist,
    TextId::Coordinates,
    TextId::Colours,
    TextId::Refresh,
};

void RunRow(const RowAction* actions, int count, void* menu) {
  const int row = fw::MenuCurrentItem(menu);
  if (row >= 0 && row < count && actions[row] != nullptr) actions[row]();
}

bool RunsTheRow(const fw::GuiMessage* message) {
  return message->kind == fw::MENU_CMD_LEFT || message->kind == fw::MENU_CMD_CENTRE;
}

int OnMainMenuKey(void* menu, fw::GuiMessage* message) {
  if (RunsTheRow(message)) RunRow(kMainRowActions, MAIN_MENU_ROWS, menu);
  return 0;
}

int OnToolsMenuKey(void* menu, fw::GuiMessage* message) {
  if (RunsTheRow(message)) RunRow(kToolsRowActions, TOOLS_MENU_ROWS, menu);
  return 0;
}

void OnMenuEvent(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
}

// Fills one row: its text (converted with "%t") and its icon.
void FillRow(void* menu, int row, const char* text, const char* icon) {
  void* item = fw::MenuAllocItem(menu);
  const char* shown = text != nullptr ? text : "";
  WideString* wide = fw::MenuAllocText(menu, static_cast<int>(fw::StrLen(shown)));
  fw::WideFormat(wide, "%t", shown);
  if (icon != nullptr) fw::MenuSetItemIcons(menu, item, icon);
  fw::MenuSetItemText(menu, item, wide, row);
}

void FillMainMenuRow(void* menu, int row) {
  const Menus& menus = Program().menus;
  FillRow(menu, row, menus.MainRowText(row), menus.MainRowIcon(row));
}

void FillToolsMenuRow(void* menu, int row) {
  const Menus& menus = Program().menus;
  FillRow(menu, row, menus.ToolsRowText(row), menus.ToolsRowIcon(row));
}

void SetDescriptor(fw::MenuDescriptor* descriptor, int (*keyHook)(void*, fw::GuiMessage*),
                   const fw::SoftKey* keys, const fw::SoftKeysTable* table,
                   void (*itemHandler)(void*, int), int count) {
  descriptor->keyHook = keyHook;
  descriptor->eventHook = OnMenuEvent;
  descriptor->unused = nullptr;
  descriptor->softkeys = keys;
  descriptor->softkeysTable = table;
  fw::SetMenuLook(descriptor, fw::MenuStyle::Icons);
  descriptor->itemHandler = itemHandler;
  descriptor->items = nullptr;
  descriptor->procs = nullptr;
  descriptor->count = count;
}

void SetIconPath(char* buffer, std::size_t size, const char* name) {
  // The graphics folder is at most 127 bytes and the names are short, so the 128-byte buffer is
  // enough for every valid setting; a longer folder is cut rather than written past the buffer.
  fw::FormatText(buffer, size, "%s%s%s", Program().config.GraphicsFolder(), name, ".png");
}

void SetTitle(fw::MenuHeader* header, const char* title) {
  header->title = title;
  header->icon = nullptr;
  header->last = fw::MENU_HEADER_LAST_STANDARD;
}

}  // namespace

void SetSoftKeys(fw::SoftKey* keys, fw::SoftKeysTable* table) {
  keys[0] = {fw::MENU_CMD_LEFT, 0, LangText(TextId::Select), 0};
  keys[1] = {fw::MENU_CMD_RIGHT, 0, LangText(TextId::Back), 0};
  keys[2] = {fw::MENU_CMD_CENTRE, 0, nullptr, fw::SOFT_KEY_CENTRE_PICTURE};
  table->keys = keys;
  table->count = 3;
}

void PlaceTitleBar(fw::MenuHeader* header) {
  header->rect.x = 0;
  header->rect.y = 0;
  header->rect.x2 = static_cast<std::int16_t>(fw::ScreenWidth() - 1);
  header->rect.y2 = static_cast<std::int16_t>(fw::HeaderHeight());
}

void PlaceDialogBody(fw::TextDialogDescriptor* descriptor) {
  descriptor->rect.x = 0;
  descriptor->rect.y = static_cast<std::int16_t>(fw::HeaderHeight() + 1);
  descriptor->rect.x2 = static_cast<std::int16_t>(fw::ScreenWidth() - 1);
  descriptor->rect.y2 = static_cast<std::int16_t>(fw::ScreenHeight() - fw::SoftkeysHeight() - 1);
}

void Menus::LoadTexts() {
  SetSoftKeys(toolsSoftKeys_, &toolsSoftKeyTable_);
  SetTitle(&toolsHeader_, LangText(TextId::Instruments));
  for (int row = 0; row < kToolsLangRows; ++row) toolsRows_[row] = LangText(kToolsRowTexts[row]);
  toolsRows_[kToolsListeningRow] = ListeningSettingsRowText();
  toolsRows_[kToolsSkinsRow] = SkinsListTitle();
  toolsRows_[kToolsBookmarksRow] = BookmarksListTitle();

  SetSoftKeys(mainSoftKeys_, &mainSoftKeyTable_);
  SetTitle(&mainHeader_, LangText(TextId::Menu));
  for (int row = 0; row < kKeyHelpRow; ++row) mainRows_[row] = LangText(kMainRowTexts[row]);
  mainRows_[kKeyHelpRow] = KeyHelpMenuRowText();
  mainRows_[kLibraryRow] = library::LibraryMenuRowText();
}

MenuTexts Menus::MainTexts() const {
  return {mainHeader_.title, mainSoftKeys_[0].text, mainSoftKeys_[1].text, mainRows_};
}

MenuTexts Menus::ToolsTexts() const {
  return {toolsHeader_.title, toolsSoftKeys_[0].text, toolsSoftKeys_[1].text, toolsRows_};
}

const char* Menus::MainRowText(int row) const {
  return row >= 0 && row < MAIN_MENU_ROWS ? mainRows_[row] : "";
}

const char* Menus::MainRowIcon(int row) const {
  return row >= 0 && row < MAIN_MENU_ROWS ? mainIconPaths_[row] : nullptr;
}

const char* Menus::ToolsRowText(int row) const {
  return row >= 0 && row < TOOLS_MENU_ROWS ? toolsRows_[row] : "";
}

const char* Menus::ToolsRowIcon(int row) const {
  // The check box shows the edit mode as it is when the platform fills the row.
  if (row == 0) return checkBoxIcons_[Program().input.InEditMode() ? 0 : 1];
  return row >= 1 && row <= TOOLS_MENU_IMAGE_ROWS ? toolsIconPaths_[row - 1] : nullptr;
}

void Menus::SetCheckBoxIcons() {
  checkBoxIcons_[0] = fw::SymbolPicture(fw::Symbol::CheckedBox);
  checkBoxIcons_[1] = fw::SymbolPicture(fw::Symbol::EmptyBox);
}

void Menus::ShowMain() {
  for (int row = 0; row < MAIN_MENU_ROWS; ++row)
    SetIconPath(mainIconPaths_[row], kIconPathSize, kMainIconNames[row]);
  SetCheckBoxIcons();
  PlaceTitleBar(&mainHeader_);
  SetDescriptor(&mainDescriptor_, OnMainMenuKey, mainSoftKeys_, &mainSoftKeyTable_, FillMainMenuRow,
                MAIN_MENU_ROWS);
  mainMenuId_ = fw::OpenMenu(&mainDescriptor_, &mainHeader_, 0, MAIN_MENU_ROWS);
}

void Menus::ShowTools() {
  for (int row = 0; row < TOOLS_MENU_IMAGE_ROWS; ++row)
    SetIconPath(toolsIconPaths_[row], kIconPathSize, kToolsIconNames[row]);
  SetCheckBoxIcons();
  PlaceTitleBar(&toolsHeader_);
  SetDescriptor(&toolsDescriptor_, OnToolsMenuKey, toolsSoftKeys_, &toolsSoftKeyTable_,
                FillToolsMenuRow, TOOLS_MENU_ROWS);
  toolsMenuId_ = fw::OpenMenu(&toolsDescriptor_, &toolsHeader_, 0, TOOLS_MENU_ROWS);
}

void Menus::StartSkinEditor(const char* fileName) {
  fw::WideText program(256);
  fw::TextToWide(program, Program().config.SkinEditor(),
                 static_cast<int>(fw::StrLen(Program().config.SkinEditor())) + 1);
  fw::FormatText(skinEditorFile_, sizeof(skinEditorFile_), "%s%s",
                 Program().config.GraphicsFolder(), fileName);
  fw::ExecuteFile(program, 0, skinEditorFile_);
}

void ResetDialogState() {
  Program().menus.Reset();
  Program().trackInfo.Reset();
  Program().fileManager.Reset();
  Program().skinsList.Reset();
}

}  // namespace player
