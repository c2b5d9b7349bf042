// The file manager: a full-screen screen that browses the drives and folders, listing only
// subfolders and files the player can use. It keeps the listed folder, its entries (full paths it
// owns, 1-based: slot 0 is always empty), their marks, the cursor and whether it is open; its
// operations are the only writers of them. The list is drawn by the playlist view over the skin's
// background. What it adds to a playlist goes to the current one.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/playlist/playlist_files.h"

namespace player {

// The file manager lists at most this many entries of a folder unless the settings raise it.
constexpr int FOLDER_ENTRIES_DEFAULT = 255;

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

class FileManager {
 public:
  FileManager() = default;
  FileManager(const FileManager&) = delete;
  FileManager& operator=(const FileManager&) = delete;
  ~FileManager();

  // ---- Opening and closing --------------------------------------------------------------------
  // Opens the screen on the music folder of the settings, or on the drive list without one.
  void Show();
  // Frees the entries and lets the rows show their lines as set again (the screen closes itself).
  void Close();
  bool IsOpen() const { return isOpen_; }

  // ---- What it lists --------------------------------------------------------------------------
  // The listed folder, "" for the drive list.
  const char* Folder() const { return folder_.c_str(); }
  int EntryCount() const { return entryCount_; }
  int Cursor() const { return cursor_; }
  // The entries, slot 0 empty, then rows 1 to EntryCount(); their marks (1: marked) in the same
  // slots.
  std::span<fw::WideString* const> Entries() const { return entries_; }
  std::span<const std::int32_t> Marks() const { return marks_; }
  // Lists `folder` after the entries held (up to the setting folder_entries, a popup saying how
  // many it left out) and makes it the listed folder.
  void ListFolder(const char* folder);
  // Every entry freed; the cursor back on the first row.
  void ClearEntries();

  // ---- What its keys and the mouse ask for ----------------------------------------------------
  // Carries out one action; true when the file manager has closed.
  bool Perform(FileManagerAction action);
  // The cursor onto the entry of `row` (1-based); nothing outside the entries.
  void ChooseRow(int row);

  // Draws the list over the skin's background (the screen's redraw).
  void Draw() const;
  // The screen's canvas: the platform keeps its address while the screen is open.
  fw::Rect* Canvas() { return &canvas_; }

  // Everything back to the start state, the entries freed.
  void Reset();

 private:
  void AddEntry(const fw::WideString* text);
  void ClearMarks();
  bool AnyMarked() const;
  bool HasEntries() const { return entryCount_ > 0; }
  void AppendDriveList();
  void OpenFolder(const char* folder);
  void GoToParentFolder();
  void MoveCursor(int row);
  void AddMarkedEntries();
  void AddMarkedToCurrentPlaylist();
  void OpenEntryUnderCursor();

  std::vector<fw::WideString*> entries_ = std::vector<fw::WideString*>(1, nullptr);
  std::vector<std::int32_t> marks_ = std::vector<std::int32_t>(1, 0);
  std::int32_t entryCount_ = 0;
  std::int32_t cursor_ = 1;
  fw::PathText folder_;
  bool isOpen_ = false;
  fw::Rect canvas_{};
};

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
// True for a file the media player plays, a playlist file or a cue sheet.
bool IsUsableName(const char* name);

}  // namespace player
