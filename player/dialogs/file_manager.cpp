// The file manager: a full-screen screen that browses the drives and folders, listing only
// subfolders and files the player can use: every file the media player plays (fw::IsPlayableName),
// playlists (IsPlaylistName) and cue sheets, whose tracks are added in place of the files they
// cover. Entries are full paths owned by the list, 1-based in entries[1..entryCount]; a folder
// lists at most FolderEntryLimit() of them, the first by name, and a popup says how many it left
// out. Marked entries (whole folder trees included) are added to the current playlist; enter plays
// a file at once. The list is drawn by the playlist view over the skin's background. Adding a tree
// counts what a full playlist leaves out, and stops after 2048 folders, so folders linked into
// themselves end.
#include <algorithm>
#include <limits>
#include <vector>

#include "platform/tracks/tracks.h"
#include "player/core/lang.h"
#include "player/dialogs/dialogs_state.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"
#include "player/tracks/track_sections.h"

namespace player {

FileManagerState fileManager;

namespace {

// The most entries a folder's listing shows (the setting folder_entries).
std::size_t FolderEntryLimit() {
  const int limit = ListeningPart().CurrentSettings().Integer(SettingKey::FolderEntries);
  return static_cast<std::size_t>(std::max(limit, FOLDER_ENTRIES_DEFAULT));
}
constexpr int DRIVES[4] = {0, 1, 2, 4};
// A tree walk visits at most this many folders: folders linked into themselves would otherwise
// make the walk endless.
constexpr int WALK_MAX_FOLDERS = 2048;

// The tree walk under way (adding a marked folder with all its subfolders).
struct TreeWalk {
  int depth = 0;    // nesting of the recursive listing, 0 at the top folder
  int folders = 0;  // folders visited since the walk began
};
TreeWalk walk;

fw::Rect fm_canvas;

void OnRedrawFM(fw::Gui* gui);
void OnCreateFM(fw::Gui* gui) {
  gui->state = 1;
}
void OnCloseFM(fw::Gui* gui) {
  gui->state = 0;
}
void OnFocusFM(fw::Gui* gui) {
  fw::DisableIdleTimer();
  gui->state = 2;
}
void OnUnfocusFM(fw::Gui* gui) {
  if (gui->state == 2) gui->state = 1;
}
int met0() {
  return 0;
}

const fw::GuiMethods fm_methods = {
    OnRedrawFM, OnCreateFM, OnCloseFM, OnFocusFM, OnUnfocusFM, OnFileManagerKey,
    nullptr,    FreeWith,   met0,      met0,      nullptr,
};

void ClearMarks() {
  std::fill(fileManager.marks.begin(), fileManager.marks.end(), 0);
}

bool AnyMarked() {
  return std::any_of(fileManager.marks.begin(), fileManager.marks.end(),
                     [](std::int32_t mark) { return mark != 0; });
}

// The 8-bit path of an entry. Entries come from UTF-8 names, so they go back as UTF-8, which the
// file operations take as such: names outside the phone code page keep working.
fw::PathText EntryPath(const WideString* entry) {
  fw::PathText path;
  path.FromWide(entry);
  return path;
}

void AppendDriveList() {
  for (int drive : DRIVES) {
    char root[8];
    fw::FormatText(root, sizeof(root), "%d:\\", drive);
    // Only drives that exist are listed (an absent memory card is left out).
    if (fw::IsDirectory(root) == 0) continue;
    fw::WideText entry(fw::PATH_CHARS);
    fw::WideFormat(entry, "%d:\\", drive);
    AddEntry(entry, 0);
  }
}

// Lists a new folder or drive into the emptied list, cursor on the first entry.
void OpenFolder(const char* folder) {
  ClearMarks();
  DeleteFiles();
  fileManager.cursor = 1;
  ListFolder(folder, 0, 0);
  OpenAnim();
}

void OnRedrawFM(fw::Gui* gui) {
  if (gui->state != 2) return;
  fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, fw::PaletteColour(1),
                Program().screen.Skin().Colour(SkinColourSlot::Background));
  fw::DrawImage(0, 0, SkinImagePath("background").c_str());
  // The drive list shows the drives whole, a folder its entries with their folder.
  DrawList(fileManager.entries.data(), &fileManager.cursor, nullptr, fileManager.marks.data(),
           &fileManager.entryCount, 0, 0,
           fileManager.folder.empty() ? ROW_WHOLE_TEXT : ROW_NAME_WITH_FOLDER);
}

}  // namespace

bool IsUsableName(const char* name) {
  return fw::IsPlayableName(name) || IsPlaylistName(name) || IsCueSheetFileName(name);
}

void AddEntry(const WideString* text, int setCursor) {
  // A full list ignores further entries.
  if (static_cast<std::size_t>(fileManager.entryCount) >= FolderEntryLimit()) return;
  fw::WideText entry(fw::PATH_CHARS);
  fw::WideCopy(entry, text);
  fileManager.entries.push_back(entry.release());  // the list owns its entries
  fileManager.marks.push_back(0);
  fileManager.entryCount++;
  if (setCursor != 0) fileManager.cursor = fileManager.entryCount;
}

void DeleteFiles() {
  if (fileManager.entryCount == 0) return;
  StopMarquee();
  for (WideString* entry : fileManager.entries) {
    if (entry != nullptr) fw::WideFree(entry);
  }
  fileManager.entries.assign(1, nullptr);
  fileManager.marks.assign(1, 0);
  fileManager.entryCount = 0;
  fileManager.cursor = 1;
}

namespace {

// True when `folder` `name` with a trailing "\" is a path: a longer one is skipped rather than cut
// into another path.
bool FitsAsFolder(const char* folder, const char* name) {
  fw::PathText path;
  return path.Format("%s%s\\", folder, name);
}

// What a listing of `folder` keeps: subfolders and usable files whose full path fits a path.
struct ListingFilter {
  const char* folder = "";
};

bool KeepEntry(const char* name, bool isFolder, void* context) {
  const auto* filter = static_cast<const ListingFilter*>(context);
  if (!FitsAsFolder(filter->folder, name)) return false;
  return isFolder || IsUsableName(name);
}

}  // namespace

void ListFolder(const char* folder, int recursive, int destination) {
  if (destination == 0 && !fileManager.folder.Assign(folder)) fileManager.folder.Clear();
  if (recursive != 0) {
    if (walk.depth == 0) walk.folders = 0;
    if (walk.folders >= WALK_MAX_FOLDERS) return;
    walk.folders++;
  }
  ListingFilter filter{folder};
  if (!FitsAsFolder(folder, "")) return;
  // The list takes only what it still holds, and says how many it left out; a walk that adds to
  // the playlist takes every entry until the playlist is full.
  const auto listed = static_cast<std::size_t>(fileManager.entryCount);
  std::size_t room = destination == 0 ? FolderEntryLimit() - std::min(listed, FolderEntryLimit())
                                      : std::numeric_limits<std::size_t>::max();
  std::size_t accepted = 0;
  std::vector<fw::FolderEntry> entries =
      fw::ListFolder(folder, KeepEntry, &filter, room, &accepted);
  if (destination == 0 && accepted > entries.size()) {
    ShowCut(CutCount::Entries, static_cast<int>(listed + entries.size()),
            static_cast<int>(listed + accepted));
  }
  const std::vector<std::string> covered =
      destination != 0 ? NamesCoveredByCueSheets(folder, entries) : std::vector<std::string>();
  fw::WideText text(fw::PATH_CHARS);
  fw::PathText path;
  // A walk goes on once the playlist is full, so that the lines it leaves out are counted.
  for (const fw::FolderEntry& entry : entries) {
    // Kept entries fit with a trailing "\" (KeepEntry).
    path.Format(entry.isFolder ? "%s%s\\" : "%s%s", folder, entry.name.c_str());
    if (entry.isFolder && recursive != 0) {
      walk.depth++;
      ListFolder(path.c_str(), recursive, destination);
      walk.depth--;
      continue;
    }
    fix(path.data());
    fw::Utf8ToWide(text, path.c_str(), fw::PATH_CHARS);
    if (entry.isFolder || destination == 0) {
      AddEntry(text, 0);
    } else if (IsPlaylistName(entry.name.c_str())) {
      LoadPlaylist(Program().playlists.Current(), path.c_str());
    } else if (std::find(covered.begin(), covered.end(), entry.name) == covered.end()) {
      AddFileLines(Program().playlists.Current(), path.c_str());
    }
  }
}

void AddMarkedEntries(WideString* const* files, std::int32_t* marks, int count) {
  for (int n = 1; n <= count; ++n) {
    if (marks[n] == 0 || files[n] == nullptr) continue;
    const fw::PathText path = EntryPath(files[n]);
    if (path.back() == '\\') {
      ListFolder(path.c_str(), 1, 1);
    } else if (IsPlaylistName(path.c_str())) {
      LoadPlaylist(Program().playlists.Current(), path.c_str());
    } else {
      AddFileLines(Program().playlists.Current(), path.c_str());
    }
  }
  for (int n = 0; n <= count; ++n) marks[n] = 0;
}

void AddPlaylistFileAndPlay(const char* path) {
  const int list = Program().playlists.Current();
  // A listing of the saved playlist files gives way to the lines, as for the green key.
  const int before =
      Program().playlists.HoldsTracks(list) ? Program().playlists.LineCount(list) : 0;
  AddToCurrentPlaylist(path);
  if (Program().playlists.LineCount(list) <= before) return;
  Program().playlists.SetCursor(list, before + 1);
  Program().playback.PlayCursorLine();
}

LinesAdded AddToCurrentPlaylist(const char* path) {
  if (path == nullptr || path[0] == 0) return {};
  // A path too long for a path (with room for a folder's "\") names nothing that is added.
  fw::PathText folder;
  if (!FitsAsFolder(path, "") || !folder.Assign(path)) return {};
  const bool isFolder = fw::IsDirectory(folder.c_str()) != 0;
  if (!isFolder && !IsUsableName(folder.c_str())) return {};
  const int list = Program().playlists.Current();
  Program().playlists.SetCursor(list, 1);
  // A playlist that lists the saved playlist files gives way to the added tracks.
  const bool listing = !Program().playlists.HoldsTracks(list);
  if (listing) CleanPlaylist(list);
  const AddingTally tally(list);
  if (isFolder) {
    if (folder.back() != '\\') folder.Format("%s\\", path);
    ListFolder(folder.c_str(), 1, 1);
  } else if (IsPlaylistName(folder.c_str())) {
    LoadPlaylist(list, folder.c_str());
  } else {
    AddFileLines(list, folder.c_str());
  }
  if (listing) Program().playlists.SetHoldsTracks(list, true);
  tally.SayCut();
  return tally.Result();
}

void GoToParentFolder() {
  ClearMarks();
  if (fileManager.folder.size() < 4) {  // a drive's root ("0:\\") or nothing: the drive list
    fileManager.folder.Clear();
    DeleteFiles();
    fileManager.cursor = 1;
    AppendDriveList();
    return;
  }
  // The folder above: up to the backslash before the folder's own closing one.
  if (fileManager.folder.back() == '\\') fileManager.folder.Truncate(fileManager.folder.size() - 1);
  const char* slash = fw::StrRChr(fileManager.folder.c_str(), '\\');
  if (slash != nullptr) {
    fileManager.folder.Truncate(static_cast<std::size_t>(slash - fileManager.folder.c_str()) + 1);
  } else {
    fileManager.folder.Clear();  // no folder left: the drive list
  }
  const fw::PathText parent = fileManager.folder;
  DeleteFiles();
  fileManager.cursor = 1;
  if (parent.empty()) {
    AppendDriveList();
  } else {
    ListFolder(parent.c_str(), 0, 0);
  }
}

void ShowFileManager() {
  fw::SetRect(&fm_canvas, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  fw::Gui* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  gui->canvas = &fm_canvas;
  gui->methods = &fm_methods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = fw::GUI_FLAG2_STANDARD;
  gui->kind = "filemanager";
  gui->pointer = OnFileManagerPointer;
  fw::CreateGui(gui);

  fileManager.isOpen = 1;
  fileManager.folder.Clear();
  ClearMarks();
  if (Program().config.MusicFolder()[0] != 0) {
    DeleteFiles();
    fileManager.cursor = 1;
    ListFolder(Program().config.MusicFolder(), 0, 0);
  } else {
    GoToParentFolder();
  }
  OpenAnim();
}

void CloseFileManager() {
  DeleteFiles();
  fileManager.cursor = 1;
  fileManager.isOpen = 0;
  ClearMarks();
  ShowRowsAsSet();
}

namespace {

// The file manager's keys: each (key, press kind) has its action; a key without a row does
// nothing (the default).
struct FileManagerKeyRow {
  int key = 0;  // a fw::KeyCode
  PressKind kind = PressKind::Press;
  FileManagerAction action = FileManagerAction::None;
};

constexpr FileManagerKeyRow kFileManagerKeyRows[] = {
    {fw::LEFT_SOFT, PressKind::Press, FileManagerAction::Close},
    {fw::RIGHT_SOFT, PressKind::Press, FileManagerAction::Back},
    {fw::GREEN_BUTTON, PressKind::Press, FileManagerAction::AddMarked},
    {fw::ENTER_BUTTON, PressKind::Press, FileManagerAction::Open},
    {fw::KEY_STAR, PressKind::Press, FileManagerAction::ToggleAllMarks},
    {fw::KEY_0, PressKind::Press, FileManagerAction::ToggleMarkAndStep},
    {fw::KEY_1, PressKind::Press, FileManagerAction::DriveList},
    {fw::KEY_2, PressKind::Press, FileManagerAction::PageUp},
    {fw::KEY_8, PressKind::Press, FileManagerAction::PageDown},
    {fw::UP_BUTTON, PressKind::Press, FileManagerAction::CursorUp},
    {fw::DOWN_BUTTON, PressKind::Press, FileManagerAction::CursorDown},
    // Holding the key that opened the file manager opens the library in its place.
    {fw::KEY_9, PressKind::Long, FileManagerAction::OpenLibrary},
};

FileManagerAction FileManagerActionFor(int key, PressKind kind) {
  for (const FileManagerKeyRow& row : kFileManagerKeyRows) {
    if (row.key == key && row.kind == kind) return row.action;
  }
  return FileManagerAction::None;
}

bool HasEntries() {
  return fileManager.entryCount > 0;
}

// The cursor onto `row` (kept within the entries); its marquee starts again.
void MoveFileManagerCursor(int row) {
  if (!HasEntries()) return;
  fileManager.cursor = std::clamp(row, 1, static_cast<int>(fileManager.entryCount));
  StopMarquee();
}

// Adds the marked entries to the current playlist, cursor on its first line.
void AddMarkedToCurrentPlaylist() {
  const int list = Program().playlists.Current();
  Program().playlists.SetCursor(list, 1);
  // A playlist that shows the listing of the saved playlist files would open every added track as
  // a playlist file and never play it: the listing gives way to the added tracks, and the
  // playlist holds tracks from then on.
  const bool listing = !Program().playlists.HoldsTracks(list) && AnyMarked();
  if (listing) CleanPlaylist(list);
  const AddingTally tally(list);
  AddMarkedEntries(fileManager.entries.data(), fileManager.marks.data(), fileManager.entryCount);
  if (listing) Program().playlists.SetHoldsTracks(list, true);
  tally.SayCut();
}

// Enters the folder or drive under the cursor, or plays the file under it.
void OpenEntryUnderCursor() {
  if (!HasEntries() || fileManager.cursor < 1 || fileManager.cursor > fileManager.entryCount)
    return;
  WideString* entry = fileManager.entries[fileManager.cursor];
  fw::PathText path = EntryPath(entry);
  if (fileManager.folder.empty() || fw::IsDirectory(path.c_str()) != 0) {
    // A folder whose path with its "\" would be longer than a path is not entered.
    if (path.empty()) return;
    if (path.back() != '\\' && !path.Format("%s\\", path.c_str())) return;
    OpenFolder(path.c_str());
  } else if (!IsPlaylistName(path.c_str()) && !IsCueSheetFileName(path.c_str())) {
    Program().playback.StopAll();
    Program().playback.PlayTrack(entry);
  } else {
    AddPlaylistFileAndPlay(path.c_str());
  }
}

}  // namespace

bool PerformFileManagerAction(FileManagerAction action) {
  switch (action) {
    case FileManagerAction::None:
      break;
    case FileManagerAction::Close:
      CloseFileManager();
      return true;
    case FileManagerAction::OpenLibrary:
      CloseFileManager();
      fw::RunDeferred([] { RequestAction(Action::Library, ActionSource::Keypad); });
      return true;
    case FileManagerAction::Back:
      if (fileManager.folder.empty()) {
        CloseFileManager();
        return true;
      }
      GoToParentFolder();
      OpenAnim();
      break;
    case FileManagerAction::AddMarked:
      AddMarkedToCurrentPlaylist();
      break;
    case FileManagerAction::Open:
      OpenEntryUnderCursor();
      break;
    case FileManagerAction::ToggleAllMarks:
      for (int n = 1; n <= fileManager.entryCount; ++n)
        fileManager.marks[n] = fileManager.marks[n] != 0 ? 0 : 1;
      break;
    case FileManagerAction::ToggleMarkAndStep:
      if (HasEntries() && fileManager.cursor >= 1 && fileManager.cursor <= fileManager.entryCount) {
        fileManager.marks[fileManager.cursor] = fileManager.marks[fileManager.cursor] != 0 ? 0 : 1;
        if (fileManager.cursor < fileManager.entryCount) fileManager.cursor++;
      }
      break;
    case FileManagerAction::DriveList:
      fileManager.folder.Clear();
      GoToParentFolder();
      OpenAnim();
      break;
    case FileManagerAction::PageUp:
      MoveFileManagerCursor(fileManager.cursor - VIEW_ROWS);
      break;
    case FileManagerAction::PageDown:
      MoveFileManagerCursor(fileManager.cursor + VIEW_ROWS);
      break;
    case FileManagerAction::CursorUp:
      if (HasEntries())
        MoveFileManagerCursor(fileManager.cursor <= 1 ? fileManager.entryCount
                                                      : fileManager.cursor - 1);
      break;
    case FileManagerAction::CursorDown:
      if (HasEntries())
        MoveFileManagerCursor(
            fileManager.cursor >= fileManager.entryCount ? 1 : fileManager.cursor + 1);
      break;
  }
  return false;
}

void ChooseFileManagerRow(int row) {
  if (row >= 1 && row <= fileManager.entryCount) MoveFileManagerCursor(row);
}

int OnFileManagerKey(fw::Gui*, fw::GuiMessage* message) {
  const bool pressed = message->kind == fw::KEY_DOWN;
  if ((pressed || message->kind == fw::LONG_PRESS) &&
      PerformFileManagerAction(
          FileManagerActionFor(message->key, pressed ? PressKind::Press : PressKind::Long))) {
    return 1;
  }
  fw::RedrawScreen();
  return 0;
}

void ResetFileManagerState() {
  for (WideString*& entry : fileManager.entries) {
    if (entry != nullptr) fw::WideFree(entry);
    entry = nullptr;
  }
  fileManager = FileManagerState{};
  walk = TreeWalk{};
}

void ResetDialogState() {
  ResetMenusState();
  ResetInfoState();
  ResetFileManagerState();
}

}  // namespace player
