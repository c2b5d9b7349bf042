// The Skins list (see skins_list.h). A list menu of the platform like the main menu: one row a
// skin, its name and preview; the left soft key and the centre key choose the row's skin.
#include "player/dialogs/skins_list.h"

#include <algorithm>
#include <cstring>

#include "player/core/lang.h"
#include "player/dialogs/menus.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

// FindSkins looks for this picture in each skin folder, the first-run folder included, and uses it
// as the row's icon.
constexpr const char* kPreviewFile = "preview.png";
// A folder is a skin only while this file is in it: FindSkins skips folders without it, and
// CheckFolder falls back to the first-run skin when it vanishes.
constexpr const char* kSkinFile = "skin.cfg";
constexpr const char* kListKind = "skins";
// The list's title and the tools menu's row: the language pack has no entry for them.
constexpr const char* kTitleEnglish = "Skins";
constexpr const char* kTitleRussian = "\xD1\xEA\xE8\xED\xFB";  // Windows-1251

// The first-run skin's folder is the graphics folder's built-in default, not a folder under the
// installed skins.
const char* DefaultSkinFolder() {
  return kConfigDefaults.graphicsFolder.value;
}

bool FileExists(const std::string& path) {
  return fw::FileStat(path.c_str()) >= 0;
}

// Compares equal-length paths letter by letter, folding only ASCII A-Z, so "0:\ZBin\A\" matches
// "0:\zbin\a\". A missing trailing '\' makes the lengths differ, so the paths do not match.
bool SameFolder(const char* a, const char* b) {
  const std::size_t length = std::strlen(a);
  if (length != std::strlen(b)) return false;
  for (std::size_t n = 0; n < length; ++n) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[n]) != lower(b[n])) return false;
  }
  return true;
}

// Keeps folders only, and drops names starting with '.', such as "." and "..".
bool KeepSkinFolder(const char* name, bool isFolder, void*) {
  return isFolder && name[0] != '.';
}

// The first-run skin is always row 0. An installed folder is dropped when its path would leave no
// room for the terminator in the settings' graphics folder field, or when it has no skin.cfg.
std::vector<SkinChoice> FindSkins() {
  std::vector<SkinChoice> choices;
  choices.push_back(SkinChoice{DEFAULT_SKIN_NAME, DefaultSkinFolder(), {}});
  for (const fw::FolderEntry& entry :
       fw::ListFolder(INSTALLED_SKINS_FOLDER, KeepSkinFolder, nullptr, SKINS_LIST_MAX)) {
    SkinChoice choice;
    choice.name = entry.name;
    choice.folder = std::string(INSTALLED_SKINS_FOLDER) + entry.name + "\\";
    if (choice.folder.size() >= sizeof(ConfigBlock{}.graphicsFolder.value)) continue;
    if (!FileExists(choice.folder + kSkinFile)) continue;
    choices.push_back(std::move(choice));
  }
  for (SkinChoice& choice : choices) {
    if (FileExists(choice.folder + kPreviewFile)) choice.preview = choice.folder + kPreviewFile;
  }
  return choices;
}

// The platform calls this for each row it draws. A row outside the list gets an empty text and no
// icon.
void FillRow(void* menu, int row) {
  const SkinChoice* choice = Program().skinsList.ChoiceOf(row);
  void* item = fw::MenuAllocItem(menu);
  const std::string text = choice != nullptr ? choice->name : "";
  WideString* wide = fw::MenuAllocText(menu, static_cast<int>(text.size()));
  fw::Utf8ToWide(wide, text.c_str(), static_cast<int>(text.size()));
  if (choice != nullptr && !choice->preview.empty()) {
    fw::MenuSetItemIcons(menu, item, choice->preview.c_str());
  }
  fw::MenuSetItemText(menu, item, wide, row);
}

// The key hook returns 0 in every case. Any other key, or a row with no skin, changes nothing.
int ListKeyHook(void* menu, fw::GuiMessage* message) {
  if (message->kind != fw::MENU_CMD_LEFT && message->kind != fw::MENU_CMD_CENTRE) return 0;
  const SkinChoice* choice = Program().skinsList.ChoiceOf(fw::MenuCurrentItem(menu));
  if (choice == nullptr) return 0;
  UseSkinFolder(choice->folder.c_str());
  fw::CloseTopDialog(fw::CLOSE_TOP_DIALOG_STANDARD);
  return 0;
}

void ListEventHook(void*, int event) {
  if (event == fw::GUI_EVENT_FOCUS) fw::DisableIdleTimer();
}

}  // namespace

// English is used when the interface is English or names no language.
const char* SkinsListTitle() {
  return fw::InterfaceSpeaksEnglish() || fw::InterfaceLanguage()[0] == '\0' ? kTitleEnglish
                                                                            : kTitleRussian;
}

// The row whose folder matches the graphics folder in use is selected; the last match wins. With
// no match, row 0 (the first-run skin) is selected.
void SkinsList::Show() {
  choices_ = FindSkins();
  int current = 0;
  for (std::size_t n = 0; n < choices_.size(); ++n) {
    if (SameFolder(choices_[n].folder.c_str(), Program().config.GraphicsFolder()))
      current = static_cast<int>(n);
  }
  SetSoftKeys(softkeys_, &softkeysTable_);
  header_.title = SkinsListTitle();
  header_.icon = nullptr;
  header_.last = fw::MENU_HEADER_LAST_STANDARD;
  PlaceTitleBar(&header_);
  descriptor_ = fw::MenuDescriptor{};
  fw::SetMenuLook(&descriptor_, fw::MenuStyle::Icons);
  descriptor_.keyHook = ListKeyHook;
  descriptor_.eventHook = ListEventHook;
  descriptor_.softkeys = softkeys_;
  descriptor_.softkeysTable = &softkeysTable_;
  descriptor_.itemHandler = FillRow;
  descriptor_.count = static_cast<int>(choices_.size());
  guiId_ = fw::OpenMenu(&descriptor_, &header_, current, descriptor_.count);
  // The kind is set only when the top GUI is the menu just opened.
  if (fw::Gui* gui = fw::TopGui(); gui != nullptr && gui->id == guiId_) gui->kind = kListKind;
}

const SkinChoice* SkinsList::ChoiceOf(int row) const {
  if (row < 0 || row >= static_cast<int>(choices_.size())) return nullptr;
  return &choices_[static_cast<std::size_t>(row)];
}

// Trailing '\' are dropped, then the part after the last '\' or ':' is kept. For example,
// "0:\ZBin\Cadenzo\skins\Dark\" gives "Dark". An 8-bit name is converted from Windows-1251 first.
std::string SkinInUse() {
  if (SameFolder(Program().config.GraphicsFolder(), DefaultSkinFolder())) return DEFAULT_SKIN_NAME;
  std::string folder = Program().config.GraphicsFolder();
  if (!fw::IsValidUtf8(folder)) folder = fw::Cp1251ToUtf8(folder);
  while (!folder.empty() && folder.back() == '\\') folder.pop_back();
  const std::size_t slash = folder.find_last_of("\\:");
  return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

// A path too long for the settings field is ignored. The field is zeroed before the copy, so the
// copied path is always terminated. The settings are saved only when they have a file, and then
// the skin's files are read again.
void UseSkinFolder(const char* folder) {
  Configuration& settings = Program().config;
  if (std::strlen(folder) >= sizeof(settings.Block().graphicsFolder.value)) return;
  settings.Change([folder](ConfigBlock& block) {
    std::memset(block.graphicsFolder.value, 0, sizeof(block.graphicsFolder.value));
    std::memcpy(block.graphicsFolder.value, folder, std::strlen(folder));
  });
  if (settings.FilePath()[0] != '\0' && !settings.Save()) ShowSaveFailed(settings.FilePath());
  Program().screen.Skin().ReadFiles();
  fw::RequestRedraw();
}

void SkinsList::CheckFolder() {
  // The now >= check means a tick count lower than the last one (a clock that went back) triggers
  // a new check.
  constexpr std::uint64_t kCheckTicks = fw::TICKS_PER_SECOND;
  const std::uint64_t now = fw::CurrentTicks();
  if (folderChecked_ && now >= folderCheckedAt_ && now - folderCheckedAt_ < kCheckTicks) return;
  folderChecked_ = true;
  folderCheckedAt_ = now;
  // Only the installed skins come and go; a graphics folder set by hand is left as it is.
  const std::size_t prefix = std::strlen(INSTALLED_SKINS_FOLDER);
  const std::string folder = Program().config.GraphicsFolder();
  if (folder.size() <= prefix ||
      !SameFolder(folder.substr(0, prefix).c_str(), INSTALLED_SKINS_FOLDER)) {
    return;
  }
  if (FileExists(folder + kSkinFile)) return;
  // The name is taken before the switch, because SkinInUse reads the folder in use.
  const std::string gone = SkinInUse();
  UseSkinFolder(DefaultSkinFolder());
  const std::string text = "The skin " + gone + " is gone: back to the default skin";
  fw::ShowMessage(fw::MESSAGE_NOTICE, fw::Utf8ToCp1251(text).c_str());
}

// Any command other than "get skin" or "set skin <name>" gets an empty string.
std::string SkinCommand(const std::string& command) {
  constexpr const char* kSet = "set skin ";
  if (command == "get skin")
    return Program().process.Running() ? SkinInUse() : "error: the player is not running";
  if (command.rfind(kSet, 0) != 0) return {};
  if (!Program().process.Running()) return "error: the player is not running";
  // The name is everything after the prefix, spaces included, and must match a skin's name
  // exactly, case included.
  const std::string name = command.substr(std::strlen(kSet));
  // Only a skin the list offers is taken: the name is looked up, never used as a path.
  for (const SkinChoice& choice : FindSkins()) {
    if (choice.name == name) {
      UseSkinFolder(choice.folder.c_str());
      return "ok";
    }
  }
  return "error: no skin is called " + name;
}

}  // namespace player
