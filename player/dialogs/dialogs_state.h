// State that only the dialogs folder uses: the menus' and the information dialog's static records,
// their icon paths and the skin-editor parameter. The records are rebuilt field by field (texts by
// the language loader, rectangles and icons at each opening), so the whole struct starts zeroed and
// ResetDialogState brings it back in one step.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/tracks/tracks.h"
#include "player/dialogs/skins_list.h"
#include "player/player.h"

namespace player {

constexpr int MAIN_MENU_ROWS = 9;
// The tools menu's rows: four named by the language pack, the listening settings, then the Skins
// row.
constexpr int SETS_MENU_ROWS = 7;
// The rows of the settings menu that show an image of the skin (the first shows a check box, the
// last two, the listening settings and the skins, none).
constexpr int SETS_MENU_IMAGE_ROWS = 3;
constexpr int SETS_MENU_LANG_ROWS = 4;
constexpr int SETS_MENU_LISTENING_ROW = 4;
constexpr int SETS_MENU_SKINS_ROW = 5;
constexpr int SETS_MENU_BOOKMARKS_ROW = 6;
constexpr std::uint32_t CENTRE_PICTURE = 0x7FFFC0FB;
constexpr int SYMBOL_CHECKED = 0xE10B;
constexpr int SYMBOL_UNCHECKED = 0xE10C;

struct MenusState {
  fw::MenuHeader mainHeader;
  fw::MenuHeader settingsHeader;
  fw::SoftKey mainSoftKeys[3];
  fw::SoftKey settingsSoftKeys[3];
  fw::SoftKeysTable mainSoftKeyTable;
  fw::SoftKeysTable settingsSoftKeyTable;
  fw::MenuDescriptor mainDescriptor;
  fw::MenuDescriptor settingsDescriptor;
  const char* mainRows[MAIN_MENU_ROWS] = {};
  const char* settingsRows[SETS_MENU_ROWS] = {};
  char mainIconPaths[MAIN_MENU_ROWS][128] = {};
  char settingsIconPaths[SETS_MENU_IMAGE_ROWS][128] = {};
  const char* mainIcons[MAIN_MENU_ROWS] = {};
  const char* settingsIcons[SETS_MENU_ROWS] = {};
  const char* checkBoxIcons[2] = {};
  int mainMenuId = 0;
  int settingsMenuId = 0;
  // The skin-file path handed to the skin editor: static because the started program receives
  // the pointer itself.
  char skinEditorFile[256] = {};
  SkinsListState skinsList;
};
extern MenusState menus;

struct InfoState {
  fw::MenuHeader header;
  fw::SoftKey softKeys[3];
  fw::SoftKeysTable softKeyTable;
  fw::TextDialogDescriptor descriptor;
  WideString* lineText = nullptr;  // the dialog's line buffer, from creation to closing
  ID3v1Tag* tag = nullptr;         // the tag while the dialog is built
  std::string coverTrack;          // the shown track's phone path (UTF-8), whose cover it shows
};
extern InfoState info;

// Menus
// The three soft keys of a menu or dialog (language texts 7 and 8, the centre picture) and their
// table.
void SetSoftKeys(fw::SoftKey* keys, fw::SoftKeysTable* table);
void SetNextPlayedOn();
void FileManagerRow();
void Sets_Menu();
void Settings();
void AboutDlg();
void ExitRow();
void KeyHelpRow();
void LibraryRow();
void Set_Edit_PL();
void Coordinates();
void Colours();
void Refresh();
void ListeningSettingsRow();
void SkinsRow();
void BookmarksRow();
void ResetMenusState();

// Track information
// Receives each line of the information dialog, its text in info.lineText: the control kind (0
// plain, 1 label, 3 value), flags and maximum length.
using InfoLineSink = void (*)(int kind, int flags, int maxLength);
// What the dialog shows, as UTF-8; an empty field (a track of 0) has no lines.
struct TrackInfoFields {
  std::string title, artist, album, year, comment, genre;
  int track = 0;
  bool fromId3v1 = false;  // value lines are as long as the ID3v1 fields
};
// An ID3v1 tag's fields, its 8-bit text read in `charset`; the genre by name when it is known.
TrackInfoFields InfoFieldsOfId3v1(const ID3v1Tag& tag, fw::EightBitCharset charset);
// Any other tag's fields, for files without an ID3v1 tag.
TrackInfoFields InfoFieldsOfTags(const fw::TrackTags& tags);
// The dialog's lines in order: an empty line, then label and value lines of the fields.
void BuildInfoLines(const TrackInfoFields& fields, InfoLineSink add);
// The same for an ID3v1 tag, read in the charset of the loaded language pack.
void BuildInfoLines(const ID3v1Tag* tag, InfoLineSink add);
void Disp_Info(const TrackInfoFields& fields);
int info_onkey(void* dialog, fw::GuiMessage* message);
void info_ghook(void* dialog, int event);
void ResetInfoState();

}  // namespace player
