// The file manager: a full-screen screen that browses the drives and folders, listing only
// subfolders and files the player can use: every file the media player plays (fw::IsPlayableName)
// and playlists (IsPlaylistName). Entries are full paths owned by
// the list, 1-based in entries[1..entryCount]; the list holds at most 255 and ignores any further
// ones. Marked entries (whole folder trees included) are added to the current playlist; enter plays
// a file at once. The list is drawn by the playlist view over the skin's background. Adding a tree
// stops once the playlist is full, and after 2048 folders, so folders linked into themselves end.
#include <limits>
#include <vector>

#include "platform/tracks/tracks.h"
#include "player/dialogs/dialogs_state.h"
#include "player/player.h"

namespace player {

FileManagerState fm;

namespace {

constexpr int FM_MAX_ENTRIES = 255;
constexpr int PATH_SIZE = 256;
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
    OnRedrawFM, OnCreateFM, OnCloseFM, OnFocusFM, OnUnfocusFM, OnKeyFM,
    nullptr,    kill_data,  met0,      met0,      nullptr,
};

void ClearMarks() {
  for (std::int32_t& mark : fm.marks) mark = 0;
}

int AnyMarked() {
  for (int n = 1; n <= fm.entryCount && n <= FM_MAX_ENTRIES; ++n) {
    if (fm.marks[n] != 0) return 1;
  }
  return 0;
}

// Nothing more can be added once the current playlist holds its 511 lines.
int CurrentPlaylistFull() {
  return store.LineCount[store.CurrentPlaylist] >= PLAYLIST_MAX_LINES ? 1 : 0;
}

// The 8-bit path of an entry. Entries come from UTF-8 names, so they go back as UTF-8, which the
// file operations take as such: names outside the phone code page keep working.
void EntryPath(const WideString* entry, char* path) {
  fw::WideToUtf8(path, PATH_SIZE, entry);
}

void AppendDriveList() {
  for (int drive : DRIVES) {
    char root[8];
    fw::FormatText(root, sizeof(root), "%d:\\", drive);
    // Only drives that exist are listed (an absent memory card is left out).
    if (fw::IsDirectory(root) == 0) continue;
    WideString* ws = fw::WideAlloc(PATH_SIZE);
    fw::WideFormat(ws, "%d:\\", drive);
    AddEntry(ws, 0);
    fw::WideFree(ws);
  }
}

// Lists a new folder or drive into the emptied list, cursor on the first entry.
void OpenFolder(const char* folder) {
  ClearMarks();
  DeleteFiles();
  fm.cursor = 1;
  ListFolder(folder, 0, 0);
  OpenAnim();
}

void OnRedrawFM(fw::Gui* gui) {
  if (gui->state != 2) return;
  fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, fw::PaletteColour(1),
                SkinColour(SkinColourSlot::Background));
  char path[PATH_SIZE];
  fw::FormatText(path, sizeof(path), "%s%s%s", PIC_DIR, "background", ".png");
  fw::DrawImage(0, 0, path);
  view.rowTextKind = fm.folder[0] != 0 ? 3 : 1;
  DrawList(fm.entries, &fm.cursor, nullptr, fm.marks, &fm.entryCount, 0, 0);
}

}  // namespace

int IsUsableName(const char* name) {
  return fw::IsPlayableName(name) || IsPlaylistName(name) != 0 ? 1 : 0;
}

void AddEntry(const WideString* text, int setCursor) {
  if (fm.entryCount >= FM_MAX_ENTRIES) return;  // the table is full: further entries are ignored
  WideString* ws = fw::WideAlloc(PATH_SIZE);
  fw::WideCopy(ws, text);
  fm.entryCount++;
  fm.entries[fm.entryCount] = ws;
  if (setCursor != 0) fm.cursor = fm.entryCount;
}

void DeleteFiles() {
  if (fm.entryCount == 0) return;
  StopMarquee();
  for (int n = fm.entryCount; n >= 1; --n) {
    if (fm.entries[n] != nullptr) fw::WideFree(fm.entries[n]);
    fm.entries[n] = nullptr;
  }
  fm.entryCount = 0;
  fm.cursor = 1;
}

namespace {

// What a listing of `folder` keeps: subfolders and usable files whose full path fits a path
// buffer with room for a trailing "\" (a longer one is skipped rather than cut into another path).
struct ListingFilter {
  std::size_t folderLength = 0;
};

bool KeepEntry(const char* name, bool isFolder, void* context) {
  const auto* filter = static_cast<const ListingFilter*>(context);
  if (filter->folderLength + fw::StrLen(name) + 2 > PATH_SIZE) return false;
  return isFolder || IsUsableName(name) != 0;
}

}  // namespace

void ListFolder(const char* folder, int recursive, int destination) {
  if (destination == 0) {
    fw::StrNCpy(fm.folder, folder, sizeof(fm.folder) - 1);
    fm.folder[sizeof(fm.folder) - 1] = 0;
  }
  if (recursive != 0) {
    if (walk.depth == 0) walk.folders = 0;
    if (walk.folders >= WALK_MAX_FOLDERS) return;
    walk.folders++;
  }
  ListingFilter filter{fw::StrLen(folder)};
  if (filter.folderLength + 2 > PATH_SIZE) return;
  // The list takes only what its table still holds; a walk that adds to the playlist takes every
  // entry until the playlist is full.
  std::size_t room = destination == 0 ? static_cast<std::size_t>(FM_MAX_ENTRIES - fm.entryCount)
                                      : std::numeric_limits<std::size_t>::max();
  std::vector<fw::FolderEntry> entries = fw::ListFolder(folder, KeepEntry, &filter, room);
  WideString* ws = fw::WideAlloc(PATH_SIZE);
  char path[PATH_SIZE];
  for (const fw::FolderEntry& entry : entries) {
    if (destination != 0 && CurrentPlaylistFull() != 0) break;
    fw::FormatText(path, sizeof(path), "%s%s", folder, entry.name.c_str());
    if (entry.isFolder) {
      fw::StrCat(path, "\\");
      if (recursive != 0) {
        walk.depth++;
        ListFolder(path, recursive, destination);
        walk.depth--;
      } else {
        fix(path);
        fw::Utf8ToWide(ws, path, PATH_SIZE);
        AddEntry(ws, 0);
      }
    } else {
      fix(path);
      fw::Utf8ToWide(ws, path, PATH_SIZE);
      if (destination == 0) {
        AddEntry(ws, 0);
      } else if (IsPlaylistName(entry.name.c_str()) != 0) {
        LoadPlaylist(path);
      } else {
        AddLine(ws, 0);
      }
    }
  }
  fw::WideFree(ws);
}

void AddMarkedEntries(WideString* const* files, std::int32_t* marks, int count) {
  char path[PATH_SIZE];
  for (int n = 1; n <= count && n <= FM_MAX_ENTRIES; ++n) {
    if (marks[n] == 0 || files[n] == nullptr) continue;
    EntryPath(files[n], path);
    std::size_t len = fw::StrLen(path);
    if (len > 0 && path[len - 1] == '\\') {
      ListFolder(path, 1, 1);
    } else if (IsPlaylistName(path) != 0) {
      LoadPlaylist(path);
    } else {
      AddLine(files[n], 0);
    }
  }
  for (int n = 0; n <= FM_MAX_ENTRIES; ++n) marks[n] = 0;
}

void AddToCurrentPlaylist(const char* path) {
  if (path == nullptr || path[0] == 0) return;
  char folder[PATH_SIZE];
  fw::StrNCpy(folder, path, sizeof(folder) - 2);
  folder[sizeof(folder) - 2] = 0;
  const bool isFolder = fw::IsDirectory(folder) != 0;
  if (!isFolder && IsUsableName(folder) == 0) return;
  CursorToFirst();
  const int p = store.CurrentPlaylist;
  const int listing = store.HoldsTracks[p] == 0 ? 1 : 0;
  if (listing != 0) CleanPlaylist();
  std::size_t len = fw::StrLen(folder);
  if (isFolder) {
    if (folder[len - 1] != '\\') fw::StrCat(folder, "\\");
    ListFolder(folder, 1, 1);
  } else if (IsPlaylistName(folder) != 0) {
    LoadPlaylist(folder);
  } else {
    WideString* ws = fw::WideAlloc(PATH_SIZE);
    fw::Utf8ToWide(ws, folder, PATH_SIZE);
    AddLine(ws, 0);
    fw::WideFree(ws);
  }
  if (listing != 0) store.HoldsTracks[p] = 1;
}

void GoToParentFolder() {
  ClearMarks();
  if (fw::StrLen(fm.folder) < 4) {
    fw::MemZero(fm.folder, sizeof(fm.folder));
    DeleteFiles();
    fm.cursor = 1;
    AppendDriveList();
    return;
  }
  std::size_t len = fw::StrLen(fm.folder);
  if (fm.folder[len - 1] == '\\') fm.folder[len - 1] = 0;
  char* slash = fw::StrRChr(fm.folder, '\\');
  if (slash != nullptr) {
    slash[1] = 0;
  } else {
    fm.folder[0] = 0;  // no folder left: the drive list
  }
  char parent[sizeof(fm.folder)];
  fw::StrCpy(parent, fm.folder);
  DeleteFiles();
  fm.cursor = 1;
  if (parent[0] == 0) {
    AppendDriveList();
  } else {
    ListFolder(parent, 0, 0);
  }
}

void ShowFM() {
  fw::SetRect(&fm_canvas, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  fw::Gui* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  gui->canvas = &fm_canvas;
  gui->methods = &fm_methods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = 2;
  gui->kind = "filemanager";
  gui->pointer = OnPointerFM;
  fw::CreateGui(gui);

  fm.isOpen = 1;
  fw::MemZero(fm.folder, sizeof(fm.folder));
  ClearMarks();
  if (MUSIC_DIR[0] != 0) {
    DeleteFiles();
    fm.cursor = 1;
    ListFolder(MUSIC_DIR, 0, 0);
  } else {
    GoToParentFolder();
  }
  OpenAnim();
}

void CloseFileManager() {
  DeleteFiles();
  fm.cursor = 1;
  fm.isOpen = 0;
  ClearMarks();
  view.rowTextKind = static_cast<std::uint16_t>(SHOW_NAMES);
}

int OnKeyFM(fw::Gui*, fw::GuiMessage* message) {
  if (message->kind == fw::KEY_DOWN) {
    switch (message->key) {
      case fw::LEFT_SOFT:
        CloseFileManager();
        return 1;
      case fw::RIGHT_SOFT:
        if (fm.folder[0] == 0) {
          CloseFileManager();
          return 1;
        }
        GoToParentFolder();
        OpenAnim();
        break;
      case fw::GREEN_BUTTON: {
        CursorToFirst();
        // A playlist that shows the listing of the saved playlist files (HoldsTracks 0) would open
        // every added track as a playlist file and never play it: the listing gives way to the
        // added tracks, and the playlist holds tracks from then on.
        int p = store.CurrentPlaylist;
        int listing = store.HoldsTracks[p] == 0 && AnyMarked() != 0 ? 1 : 0;
        if (listing != 0) CleanPlaylist();
        AddMarkedEntries(fm.entries, fm.marks, fm.entryCount);
        if (listing != 0) store.HoldsTracks[p] = 1;
        break;
      }
      case fw::ENTER_BUTTON: {
        if (fm.entryCount == 0 || fm.cursor < 1 || fm.cursor > fm.entryCount) break;
        WideString* entry = fm.entries[fm.cursor];
        char path[PATH_SIZE];
        EntryPath(entry, path);
        if (fm.folder[0] == 0 || fw::IsDirectory(path) != 0) {
          std::size_t len = fw::StrLen(path);
          // A folder deeper than the listed-folder buffer can hold is not entered.
          if (len == 0 || len >= sizeof(fm.folder)) break;
          if (path[len - 1] != '\\') fw::StrCat(path, "\\");
          OpenFolder(path);
        } else if (IsPlaylistName(path) == 0) {
          StopAllPlayback();
          PlayTrackFile(entry);
        }
        break;
      }
      case fw::KEY_STAR:
        for (int n = 1; n <= fm.entryCount; ++n) fm.marks[n] = fm.marks[n] != 0 ? 0 : 1;
        break;
      case fw::KEY_0:
        if (fm.entryCount > 0 && fm.cursor >= 1 && fm.cursor <= fm.entryCount) {
          fm.marks[fm.cursor] = fm.marks[fm.cursor] != 0 ? 0 : 1;
          if (fm.cursor < fm.entryCount) fm.cursor++;
        }
        break;
      case fw::KEY_0 + 1:
        fm.folder[0] = 0;
        GoToParentFolder();
        OpenAnim();
        break;
      case fw::KEY_0 + 2:
        if (fm.entryCount > 0) {
          fm.cursor -= 6;
          if (fm.cursor < 1) fm.cursor = 1;
          StopMarquee();
        }
        break;
      case fw::KEY_0 + 8:
        if (fm.entryCount > 0) {
          fm.cursor += 6;
          if (fm.cursor > fm.entryCount) fm.cursor = fm.entryCount;
          StopMarquee();
        }
        break;
      case fw::UP_BUTTON:
        if (fm.entryCount > 0) {
          fm.cursor = fm.cursor <= 1 ? fm.entryCount : fm.cursor - 1;
          StopMarquee();
        }
        break;
      case fw::DOWN_BUTTON:
        if (fm.entryCount > 0) {
          fm.cursor = fm.cursor >= fm.entryCount ? 1 : fm.cursor + 1;
          StopMarquee();
        }
        break;
      default:
        break;
    }
  }
  fw::RedrawScreen();
  return 0;
}

void ResetFileManagerState() {
  for (WideString*& entry : fm.entries) {
    if (entry != nullptr) fw::WideFree(entry);
    entry = nullptr;
  }
  fm = FileManagerState{};
  walk = TreeWalk{};
}

void ResetDialogState() {
  ResetMenusState();
  ResetInfoState();
  ResetFileManagerState();
}

}  // namespace player
