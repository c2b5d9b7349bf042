// The file manager (file_manager.h): lists only subfolders and files the player can use: every
// file the media player plays (fw::IsPlayableName), playlists (IsPlaylistName) and cue sheets,
// whose tracks are added in place of the files they cover. A folder lists at most
// FolderEntryLimit() entries, the first by name, and a popup says how many it left out. Marked
// entries (whole folder trees included) are added to the current playlist; enter plays a file at
// once. Adding a tree counts what a full playlist leaves out, and stops after 2048 folders, so
// folders linked into themselves end.
#include "player/dialogs/file_manager.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/tracks/tracks.h"
#include "player/core/lang.h"
#include "player/core/process.h"
#include "player/listening/listening.h"
#include "player/player.h"
#include "player/program.h"
#include "player/tracks/track_sections.h"

namespace player {

namespace {

// The most entries a folder's listing shows (the setting folder_entries).
std::size_t FolderEntryLimit() {
  const int limit = Program().listening.CurrentSettings().Integer(SettingKey::FolderEntries);
  return static_cast<std::size_t>(std::max(limit, FOLDER_ENTRIES_DEFAULT));
}
constexpr int DRIVES[4] = {0, 1, 2, 4};
// A tree walk visits at most this many folders: folders linked into themselves would otherwise
// make the walk endless.
constexpr int WALK_MAX_FOLDERS = 2048;

// One walk through a folder tree (adding a marked folder with all its subfolders).
struct TreeWalk {
  int folders = 0;  // folders visited since the walk began
};

void RedrawFileManager(fw::Gui* gui) {
  if (gui->state != fw::GUI_FOCUSED) return;
  Program().fileManager.Draw();
}
void OnCreateFileManager(fw::Gui* gui) {
  gui->state = fw::GUI_CREATED;
}
void OnCloseFileManager(fw::Gui* gui) {
  gui->state = fw::GUI_CLOSED;
}
void OnFocusFileManager(fw::Gui* gui) {
  fw::DisableIdleTimer();
  gui->state = fw::GUI_FOCUSED;
}
void OnUnfocusFileManager(fw::Gui* gui) {
  if (gui->state == fw::GUI_FOCUSED) gui->state = fw::GUI_CREATED;
}
int AnswerNothing() {
  return 0;
}

const fw::GuiMethods kFileManagerMethods = {
    RedrawFileManager,
    OnCreateFileManager,
    OnCloseFileManager,
    OnFocusFileManager,
    OnUnfocusFileManager,
    OnFileManagerKey,
    nullptr,
    FreeWith,
    AnswerNothing,
    AnswerNothing,
    nullptr,
};

// The 8-bit path of an entry. Entries come from UTF-8 names, so they go back as UTF-8, which the
// file operations take as such: names outside the phone code page keep working.
fw::PathText EntryPath(const WideString* entry) {
  fw::PathText path;
  path.FromWide(entry);
  return path;
}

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

// Adds the usable files of `folder` and of all its subfolders to the current playlist: playlist
// files by their lines, cue sheets by their tracks in place of the files they cover. The walk goes
// on once the playlist is full, so that the lines it leaves out are counted.
void AddFolderTree(const char* folder, TreeWalk& walk) {
  if (walk.folders >= WALK_MAX_FOLDERS) return;
  walk.folders++;
  ListingFilter filter{folder};
  if (!FitsAsFolder(folder, "")) return;
  std::vector<fw::FolderEntry> entries =
      fw::ListFolder(folder, KeepEntry, &filter, std::numeric_limits<std::size_t>::max(), nullptr);
  const std::vector<std::string> covered = NamesCoveredByCueSheets(folder, entries);
  fw::PathText path;
  for (const fw::FolderEntry& entry : entries) {
    // Kept entries fit with a trailing "\" (KeepEntry).
    path.Format(entry.isFolder ? "%s%s\\" : "%s%s", folder, entry.name.c_str());
    if (entry.isFolder) {
      AddFolderTree(path.c_str(), walk);
      continue;
    }
    fix(path.data());
    if (IsPlaylistName(entry.name.c_str())) {
      LoadPlaylist(Program().playlists.Current(), path.c_str());
    } else if (std::find(covered.begin(), covered.end(), entry.name) == covered.end()) {
      AddFileLines(Program().playlists.Current(), path.c_str());
    }
  }
}

void AddFolderTree(const char* folder) {
  TreeWalk walk;
  AddFolderTree(folder, walk);
}

}  // namespace

FileManager::~FileManager() {
  for (WideString* entry : entries_) {
    if (entry != nullptr) fw::WideFree(entry);
  }
}

bool IsUsableName(const char* name) {
  return fw::IsPlayableName(name) || IsPlaylistName(name) || IsCueSheetFileName(name);
}

void FileManager::ClearMarks() {
  std::fill(marks_.begin(), marks_.end(), 0);
}

bool FileManager::AnyMarked() const {
  return std::any_of(marks_.begin(), marks_.end(), [](std::int32_t mark) { return mark != 0; });
}

void FileManager::AppendDriveList() {
  for (int drive : DRIVES) {
    char root[8];
    fw::FormatText(root, sizeof(root), "%d:\\", drive);
    // Only drives that exist are listed (an absent memory card is left out).
    if (fw::IsDirectory(root) == 0) continue;
    fw::WideText entry(fw::PATH_CHARS);
    fw::WideFormat(entry, "%d:\\", drive);
    AddEntry(entry);
  }
}

// Lists a new folder or drive into the emptied list, cursor on the first entry.
void FileManager::OpenFolder(const char* folder) {
  ClearMarks();
  ClearEntries();
  ListFolder(folder);
  Program().screen.Animations().StartOpening();
}

void FileManager::Draw() const {
  fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, fw::PaletteColour(1),
                Program().screen.Skin().Colour(SkinColourSlot::Background));
  fw::DrawImage(0, 0, SkinImagePath("background").c_str());
  // The drive list shows the drives whole, a folder its entries with their folder.
  Program().screen.View().DrawList(entries_.data(), &cursor_, nullptr, marks_.data(), &entryCount_,
                                   0, 0, folder_.empty() ? ROW_WHOLE_TEXT : ROW_NAME_WITH_FOLDER);
}

void FileManager::AddEntry(const WideString* text) {
  // A full list ignores further entries.
  if (static_cast<std::size_t>(entryCount_) >= FolderEntryLimit()) return;
  fw::WideText entry(fw::PATH_CHARS);
  fw::WideCopy(entry, text);
  entries_.push_back(entry.release());  // the list owns its entries
  marks_.push_back(0);
  entryCount_++;
}

void FileManager::ClearEntries() {
  if (entryCount_ == 0) {
    cursor_ = 1;
    return;
  }
  Program().screen.View().StopMarquee();
  for (WideString* entry : entries_) {
    if (entry != nullptr) fw::WideFree(entry);
  }
  entries_.assign(1, nullptr);
  marks_.assign(1, 0);
  entryCount_ = 0;
  cursor_ = 1;
}

void FileManager::ListFolder(const char* folder) {
  if (!folder_.Assign(folder)) folder_.Clear();
  ListingFilter filter{folder};
  if (!FitsAsFolder(folder, "")) return;
  // The list takes only what it still holds, and says how many it left out.
  const auto listed = static_cast<std::size_t>(entryCount_);
  const std::size_t room = FolderEntryLimit() - std::min(listed, FolderEntryLimit());
  std::size_t accepted = 0;
  std::vector<fw::FolderEntry> entries =
      fw::ListFolder(folder, KeepEntry, &filter, room, &accepted);
  if (accepted > entries.size()) {
    ShowCut(CutCount::Entries, static_cast<int>(listed + entries.size()),
            static_cast<int>(listed + accepted));
  }
  fw::WideText text(fw::PATH_CHARS);
  fw::PathText path;
  for (const fw::FolderEntry& entry : entries) {
    // Kept entries fit with a trailing "\" (KeepEntry).
    path.Format(entry.isFolder ? "%s%s\\" : "%s%s", folder, entry.name.c_str());
    fix(path.data());
    fw::Utf8ToWide(text, path.c_str(), fw::PATH_CHARS);
    AddEntry(text);
  }
}

void FileManager::AddMarkedEntries() {
  for (int n = 1; n <= entryCount_; ++n) {
    if (marks_[n] == 0 || entries_[n] == nullptr) continue;
    const fw::PathText path = EntryPath(entries_[n]);
    if (path.back() == '\\') {
      AddFolderTree(path.c_str());
    } else if (IsPlaylistName(path.c_str())) {
      LoadPlaylist(Program().playlists.Current(), path.c_str());
    } else {
      AddFileLines(Program().playlists.Current(), path.c_str());
    }
  }
  ClearMarks();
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
    AddFolderTree(folder.c_str());
  } else if (IsPlaylistName(folder.c_str())) {
    LoadPlaylist(list, folder.c_str());
  } else {
    AddFileLines(list, folder.c_str());
  }
  if (listing) Program().playlists.SetHoldsTracks(list, true);
  tally.SayCut();
  return tally.Result();
}

void FileManager::GoToParentFolder() {
  ClearMarks();
  if (folder_.size() < 4) {  // a drive's root ("0:\\") or nothing: the drive list
    folder_.Clear();
    ClearEntries();
    AppendDriveList();
    return;
  }
  // The folder above: up to the backslash before the folder's own closing one.
  if (folder_.back() == '\\') folder_.Truncate(folder_.size() - 1);
  const char* slash = fw::StrRChr(folder_.c_str(), '\\');
  if (slash != nullptr) {
    folder_.Truncate(static_cast<std::size_t>(slash - folder_.c_str()) + 1);
  } else {
    folder_.Clear();  // no folder left: the drive list
  }
  const fw::PathText parent = folder_;
  ClearEntries();
  if (parent.empty()) {
    AppendDriveList();
  } else {
    ListFolder(parent.c_str());
  }
}

void FileManager::Show() {
  fw::SetRect(&canvas_, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  fw::Gui* gui = static_cast<fw::Gui*>(fw::MemAlloc(sizeof(fw::Gui)));
  fw::MemZero(gui, sizeof(fw::Gui));
  gui->canvas = &canvas_;
  gui->methods = &kFileManagerMethods;
  gui->freeFn = fw::MemFreeAddress();
  gui->flag2 = fw::GUI_FLAG2_STANDARD;
  gui->kind = "filemanager";
  gui->pointer = OnFileManagerPointer;
  fw::CreateGui(gui);

  isOpen_ = true;
  folder_.Clear();
  ClearMarks();
  if (Program().config.MusicFolder()[0] != 0) {
    ClearEntries();
    ListFolder(Program().config.MusicFolder());
  } else {
    GoToParentFolder();
  }
  Program().screen.Animations().StartOpening();
}

void FileManager::Close() {
  ClearEntries();
  isOpen_ = false;
  ClearMarks();
  Program().screen.View().ShowRowsAsSet();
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

}  // namespace

// The cursor onto `row` (kept within the entries); its marquee starts again.
void FileManager::MoveCursor(int row) {
  if (!HasEntries()) return;
  cursor_ = std::clamp(row, 1, static_cast<int>(entryCount_));
  Program().screen.View().StopMarquee();
}

// Adds the marked entries to the current playlist, cursor on its first line.
void FileManager::AddMarkedToCurrentPlaylist() {
  const int list = Program().playlists.Current();
  Program().playlists.SetCursor(list, 1);
  // A playlist that shows the listing of the saved playlist files would open every added track as
  // a playlist file and never play it: the listing gives way to the added tracks, and the
  // playlist holds tracks from then on.
  const bool listing = !Program().playlists.HoldsTracks(list) && AnyMarked();
  if (listing) CleanPlaylist(list);
  const AddingTally tally(list);
  AddMarkedEntries();
  if (listing) Program().playlists.SetHoldsTracks(list, true);
  tally.SayCut();
}

// Enters the folder or drive under the cursor, or plays the file under it.
void FileManager::OpenEntryUnderCursor() {
  if (!HasEntries() || cursor_ < 1 || cursor_ > entryCount_) return;
  WideString* entry = entries_[cursor_];
  fw::PathText path = EntryPath(entry);
  if (folder_.empty() || fw::IsDirectory(path.c_str()) != 0) {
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

bool FileManager::Perform(FileManagerAction action) {
  switch (action) {
    case FileManagerAction::None:
      break;
    case FileManagerAction::Close:
      Close();
      return true;
    case FileManagerAction::OpenLibrary:
      Close();
      fw::RunDeferred([] { RequestAction(Action::Library, ActionSource::Keypad); });
      return true;
    case FileManagerAction::Back:
      if (folder_.empty()) {
        Close();
        return true;
      }
      GoToParentFolder();
      Program().screen.Animations().StartOpening();
      break;
    case FileManagerAction::AddMarked:
      AddMarkedToCurrentPlaylist();
      break;
    case FileManagerAction::Open:
      OpenEntryUnderCursor();
      break;
    case FileManagerAction::ToggleAllMarks:
      for (int n = 1; n <= entryCount_; ++n) marks_[n] = marks_[n] != 0 ? 0 : 1;
      break;
    case FileManagerAction::ToggleMarkAndStep:
      if (HasEntries() && cursor_ >= 1 && cursor_ <= entryCount_) {
        marks_[cursor_] = marks_[cursor_] != 0 ? 0 : 1;
        if (cursor_ < entryCount_) cursor_++;
      }
      break;
    case FileManagerAction::DriveList:
      folder_.Clear();
      GoToParentFolder();
      Program().screen.Animations().StartOpening();
      break;
    case FileManagerAction::PageUp:
      MoveCursor(cursor_ - VIEW_ROWS);
      break;
    case FileManagerAction::PageDown:
      MoveCursor(cursor_ + VIEW_ROWS);
      break;
    case FileManagerAction::CursorUp:
      if (HasEntries()) MoveCursor(cursor_ <= 1 ? entryCount_ : cursor_ - 1);
      break;
    case FileManagerAction::CursorDown:
      if (HasEntries()) MoveCursor(cursor_ >= entryCount_ ? 1 : cursor_ + 1);
      break;
  }
  return false;
}

void FileManager::ChooseRow(int row) {
  if (row >= 1 && row <= entryCount_) MoveCursor(row);
}

int OnFileManagerKey(fw::Gui*, fw::GuiMessage* message) {
  const bool pressed = message->kind == fw::KEY_DOWN;
  if ((pressed || message->kind == fw::LONG_PRESS) &&
      Program().fileManager.Perform(
          FileManagerActionFor(message->key, pressed ? PressKind::Press : PressKind::Long))) {
    return 1;
  }
  fw::RedrawScreen();
  return 0;
}

void FileManager::Reset() {
  for (WideString*& entry : entries_) {
    if (entry != nullptr) fw::WideFree(entry);
    entry = nullptr;
  }
  entries_.assign(1, nullptr);
  marks_.assign(1, 0);
  entryCount_ = 0;
  cursor_ = 1;
  folder_.Clear();
  isOpen_ = false;
  canvas_ = fw::Rect{};
}

}  // namespace player
