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

// File manager
void ListFolder(const char* folder, int recursive, int destination);
void AddMarkedEntries(WideString* const* files, std::int32_t* marks, int count);
void GoToParentFolder();
void AddEntry(const WideString* text, int setCursor);
void DeleteFiles();
// What the file manager can be asked to do, whoever asks (its keys, the mouse).
enum class FileManagerAction : std::uint8_t {
  None,
  Close,              // back to the player
  Back,               // the folder above; from the drive list back to the player
  AddMarked,          // the marked entries into the current playlist
  Open,               // enters the folder under the cursor, or plays the file under it
  ToggleAllMarks,     // every entry marked or unmarked
  ToggleMarkAndStep,  // the entry under the cursor marked or unmarked, the cursor one down
  DriveList,          // the list of drives
  PageUp,             // the cursor a screen of rows up, stopping at the first
  PageDown,           // a screen of rows down, stopping at the last
  CursorUp,           // one row up (the first goes to the last)
  CursorDown,         // one row down (the last goes to the first)
  OpenLibrary,        // the library screen in the file manager's place
};
// Carries out one action; true when the file manager has closed.
bool PerformFileManagerAction(FileManagerAction action);
// The cursor onto the entry of `row` (1-based); nothing outside the entries.
void ChooseFileManagerRow(int row);
// The file manager's key method: its keys through its key table.
int OnFileManagerKey(fw::Gui* gui, fw::GuiMessage* message);
// The file manager's pointer method (input/pointer.cpp).
int OnFileManagerPointer(fw::Gui* gui, const fw::PointerEvent* event);
// Adds one 8-bit path (a folder ending in "\" or not, a playlist file or a playable file) to the
// current playlist as the green key adds a marked entry, the saved-playlists listing giving way.
// Lines a full playlist left out are said in a popup and counted in the result.
LinesAdded AddToCurrentPlaylist(const char* path);
// Enter on a playlist file: its lines join the current playlist and the first of them plays.
void AddPlaylistFileAndPlay(const char* path);
void ResetFileManagerState();
// 1 for a file the media player plays or a playlist file.
bool IsUsableName(const char* name);

}  // namespace player
