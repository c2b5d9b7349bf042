// The main menu and the tools menu: list menus of the platform built from records the menus keep
// (title bar, soft keys, descriptor, row texts from the language pack, row icons: image files of
// the skin, or the check-box symbols for the edit-mode row). The platform keeps pointers to these
// records while a menu is open, so they live in the Menus part, whose address never changes.
//
// Also here: what every menu and dialog of the player shares (its soft keys and its title bar's
// place on the screen).
#pragma once

#include <span>

#include "platform/platform.h"

namespace player {

constexpr int MAIN_MENU_ROWS = 9;
// The tools menu's rows: four named by the language pack, the listening settings, the Skins row,
// then the Bookmarks row.
constexpr int TOOLS_MENU_ROWS = 7;
// The rows of the tools menu that show an image of the skin (the first shows a check box, the
// last three none).
constexpr int TOOLS_MENU_IMAGE_ROWS = 3;

// A menu's texts as the language pack gave them: its title, the left and right soft keys' texts
// and its rows.
struct MenuTexts {
  const char* title = nullptr;
  const char* leftKey = nullptr;
  const char* rightKey = nullptr;
  std::span<const char* const> rows;
};

class Menus {
 public:
  // The titles, soft keys and row texts of both menus from the language pack in force.
  void LoadTexts();
  // Opens the main menu, or the tools menu, on top.
  void ShowMain();
  void ShowTools();
  // The GUI ids of the menus last opened (0 before).
  int MainMenuId() const { return mainMenuId_; }
  int ToolsMenuId() const { return toolsMenuId_; }
  MenuTexts MainTexts() const;
  MenuTexts ToolsTexts() const;
  // The skin file the skin editor was last started on: the started program keeps the pointer.
  const char* SkinEditorFile() const { return skinEditorFile_; }
  // Starts the skin editor on `fileName`, one of the two skin files of the graphics folder.
  void StartSkinEditor(const char* fileName);
  // The row texts and icons the platform asks for as it draws each row.
  const char* MainRowText(int row) const;
  const char* MainRowIcon(int row) const;
  const char* ToolsRowText(int row) const;
  const char* ToolsRowIcon(int row) const;

  void Reset() { *this = Menus(); }

 private:
  static constexpr int kIconPathSize = 128;
  void SetCheckBoxIcons();

  fw::MenuHeader mainHeader_;
  fw::MenuHeader toolsHeader_;
  fw::SoftKey mainSoftKeys_[3];
  fw::SoftKey toolsSoftKeys_[3];
  fw::SoftKeysTable mainSoftKeyTable_;
  fw::SoftKeysTable toolsSoftKeyTable_;
  fw::MenuDescriptor mainDescriptor_;
  fw::MenuDescriptor toolsDescriptor_;
  const char* mainRows_[MAIN_MENU_ROWS] = {};
  const char* toolsRows_[TOOLS_MENU_ROWS] = {};
  char mainIconPaths_[MAIN_MENU_ROWS][kIconPathSize] = {};
  char toolsIconPaths_[TOOLS_MENU_IMAGE_ROWS][kIconPathSize] = {};
  const char* checkBoxIcons_[2] = {};  // checked, empty
  int mainMenuId_ = 0;
  int toolsMenuId_ = 0;
  char skinEditorFile_[256] = {};
};

// The three soft keys of a menu or dialog ("Select", "Back" from the language pack, the centre
// picture) and their table.
void SetSoftKeys(fw::SoftKey* keys, fw::SoftKeysTable* table);
// A title bar across the top of the screen.
void PlaceTitleBar(fw::MenuHeader* header);
// A text dialog's body between the title bar and the soft keys.
void PlaceDialogBody(fw::TextDialogDescriptor* descriptor);

}  // namespace player
