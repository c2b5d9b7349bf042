// The Skins list: the first-run skin and every skin installed in 0:\ZBin\Cadenzo\skins\, each
// with its name and its small preview ("preview.png" of the skin, where it has one). Choosing one
// makes it the skin in use at once (the graphics folder setting, saved with the settings).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace player {

// Where installed skins live, and how many the list shows at most.
constexpr const char* INSTALLED_SKINS_FOLDER = "0:\\ZBin\\Cadenzo\\skins\\";
constexpr int SKINS_LIST_MAX = 64;
// The name the first-run skin (the default graphics folder) is known by.
constexpr const char* DEFAULT_SKIN_NAME = "default";

struct SkinChoice {
  std::string name;     // the folder's name, UTF-8
  std::string folder;   // its phone path, ending in '\'
  std::string preview;  // its preview picture's phone path; empty when it has none
};

struct SkinsListState {
  std::vector<SkinChoice> choices;
  fw::MenuHeader header;
  fw::SoftKey softkeys[3];
  fw::SoftKeysTable softkeysTable;
  fw::MenuDescriptor descriptor;
  int guiId = 0;
  // The graphics folder was last looked for at this tick (a skin folder may vanish in use).
  std::uint64_t folderCheckedAt = 0;
  bool folderChecked = false;
};

// The list's title, also the tools menu's row that opens it (8-bit, in the interface's language).
const char* SkinsListTitle();
// Opens the list (the key-map action "skins" and the tools menu's last row).
void ShowSkinsList();
// The name of the skin in use: "default" for the first-run skin, else its folder's name.
std::string SkinInUse();
// Makes the skin in `folder` (a phone path ending in '\') the one in use and keeps it in the
// settings file.
void UseSkinFolder(const char* folder);
// Once a second at most: when the installed skin in use has lost its folder (its skin.cfg), the
// first-run skin takes its place and a popup says so.
void CheckSkinFolder();

}  // namespace player
