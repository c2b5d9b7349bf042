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

// The list as the platform shows it: the skins found when it opened and the menu records the
// platform keeps pointers to while it is open; and when the skin in use was last looked for.
class SkinsList {
 public:
  // Opens the list (the key-map action "skins" and the tools menu's Skins row), the skin in use
  // selected.
  void Show();
  // The skin of `row` as the list offers it; nullptr outside its rows.
  const SkinChoice* ChoiceOf(int row) const;
  // Once a second at most: when the installed skin in use has lost its folder (its skin.cfg), the
  // first-run skin takes its place and a popup says so. The main screen asks at each redraw.
  void CheckFolder();

  void Reset() { *this = SkinsList(); }

 private:
  std::vector<SkinChoice> choices_;
  fw::MenuHeader header_;
  fw::SoftKey softkeys_[3];
  fw::SoftKeysTable softkeysTable_;
  fw::MenuDescriptor descriptor_;
  int guiId_ = 0;
  // The graphics folder was last looked for at this tick (a skin folder may vanish in use).
  std::uint64_t folderCheckedAt_ = 0;
  bool folderChecked_ = false;
};

// The list's title, also the tools menu's row that opens it (8-bit, in the interface's language).
const char* SkinsListTitle();
// The name of the skin in use: "default" for the first-run skin, else its folder's name.
std::string SkinInUse();
// Makes the skin in `folder` (a phone path ending in '\') the one in use and keeps it in the
// settings file.
void UseSkinFolder(const char* folder);

}  // namespace player
