// The main and settings menus on a running player: which key runs a row, which rows close their
// menu, the edit-mode check box, the skin editor started from the settings menu, the exit row,
// the information dialog and the language texts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "player/core/lang.h"
#include "player/program.h"
#include "tests/dialogs/dialogs_fixture.h"

namespace dialogs_test {
namespace {

using namespace std::chrono_literals;

// Rows of the main menu from the top. Choose presses Down once per step of the value, so the order
// here has to match the menu's row order.
enum MainRow { kSetNext, kShowID3, kFileManager, kInstruments, kSettings, kAbout, kExit };
// Rows of the settings menu from the top, counted the same way as MainRow.
enum SetsRow { kEditPList, kCoordinates, kColours, kRefresh };

class MenusTest : public DialogsTest {
 protected:
  // Each test starts with drive zero filled, the player running and its screen on top, so every
  // menu is opened from the player.
  void SetUp() override {
    DialogsTest::SetUp();
    FillDriveZero();
    StartPlayer();
    ASSERT_EQ(TopKind(), "player");
  }
  // Both menus show the kind "menu", so the id check is what tells the main menu apart from the
  // settings menu.
  void OpenMainMenu() {
    Press(fw::LEFT_SOFT);  // the key map's "mainmenu"
    ASSERT_EQ(TopKind(), "menu");
    ASSERT_EQ(fw::host::TopGuiIdForState(), player::Program().menus.MainMenuId());
  }
  void OpenSetsMenu() {
    OpenMainMenu();
    Choose(kInstruments);
    ASSERT_EQ(TopKind(), "menu");
    ASSERT_EQ(fw::host::TopGuiIdForState(), player::Program().menus.ToolsMenuId());
  }
  // The Down presses count from the row that is currently selected. A fresh menu starts on row 0,
  // but a menu the editor returned to keeps its row, which is why one test passes kRefresh -
  // c.row.
  void Choose(int row, int key = fw::ENTER_BUTTON) {
    for (int n = 0; n < row; ++n) Press(fw::DOWN_BUTTON);
    Press(key);
  }
  // The width and height are fetched but ignored; only the pixel bytes are compared between
  // snapshots.
  std::vector<std::uint8_t> Screen() {
    int w = 0, h = 0;
    return fw::host::Snapshot(&w, &h);
  }
};

// Both keys are tried in turn, and each has to leave the settings menu on top with no main menu
// underneath it.
TEST_F(MenusTest, CentreAndLeftSoftRunTheRowRightSoftOnlyCloses) {
  for (int key : {fw::ENTER_BUTTON, fw::LEFT_SOFT}) {
    SCOPED_TRACE(key);
    OpenMainMenu();
    Choose(kInstruments, key);
    // The settings menu is open and the main menu is gone: one "Back" reaches the player.
    EXPECT_EQ(fw::host::TopGuiIdForState(), player::Program().menus.ToolsMenuId());
    Press(fw::RIGHT_SOFT);
    EXPECT_EQ(TopKind(), "player");
  }
  // After three Downs the main menu sits on kInstruments. Right soft has to close the menu without
  // running that row, so the settings menu id stays the one left by the last opening.
  int setsMenu = player::Program().menus.ToolsMenuId();
  OpenMainMenu();
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  Press(fw::DOWN_BUTTON);
  Press(fw::RIGHT_SOFT);
  EXPECT_EQ(TopKind(), "player");
  EXPECT_EQ(player::Program().menus.ToolsMenuId(), setsMenu);
}

// Edit mode is switched on before the menu opens, so the first snapshot shows the check box
// ticked.
TEST_F(MenusTest, EditPListRowShowsTheModeTogglesItAndCloses) {
  player::Program().input.EnterEditMode();
  OpenSetsMenu();
  std::vector<std::uint8_t> checked = Screen();
  // Enter on row 0 turns edit mode off and also closes the menu.
  Choose(kEditPList);
  EXPECT_FALSE(player::Program().input.InEditMode());
  EXPECT_EQ(TopKind(), "player");

  OpenSetsMenu();
  std::vector<std::uint8_t> unchecked = Screen();
  EXPECT_NE(checked, unchecked);  // only the check box of the first row differs
  // Left soft runs the same row and turns edit mode back on. The reopened menu must then draw
  // exactly like the first snapshot.
  Choose(kEditPList, fw::LEFT_SOFT);
  EXPECT_TRUE(player::Program().input.InEditMode());
  OpenSetsMenu();
  EXPECT_EQ(Screen(), checked);
}

TEST_F(MenusTest, EditorRowsKeepTheMenuOpenAndRefreshClosesIt) {
  struct Case {
    int row;
    const char* file;
  };
  // Each row starts the editor on its own file in the graphics folder, and the menus remember that
  // same path.
  for (const Case& c : {Case{kCoordinates, "skin.cfg"}, Case{kColours, "colour.cfg"}}) {
    SCOPED_TRACE(c.file);
    OpenSetsMenu();
    Choose(c.row);
    ASSERT_TRUE(EditorRunning());
    EXPECT_EQ(TopKind(), "editor");
    EXPECT_EQ(editor::TakeSnapshot().skinPath,
              std::string(player::Program().config.GraphicsFolder()) + c.file);
    EXPECT_EQ(std::string(player::Program().menus.SkinEditorFile()),
              editor::TakeSnapshot().skinPath);
    // Leave the editor through its exit question: the settings menu is still there.
    Press(fw::RIGHT_SOFT);
    Press(fw::LEFT_SOFT);
    Press(fw::KEY_0);
    // This gives the editor time to end before the checks run.
    Wait(100ms);
    EXPECT_FALSE(EditorRunning());
    EXPECT_EQ(fw::host::TopGuiIdForState(), player::Program().menus.ToolsMenuId());
    // From kColours (2), kRefresh (3) - 2 = 1 Down reaches Refresh. Refresh closes the menu and
    // leaves edit mode off.
    Choose(kRefresh - c.row);  // the selection is still on the editor's row
    EXPECT_EQ(TopKind(), "player");
    EXPECT_FALSE(player::Program().input.InEditMode());
  }
}

TEST_F(MenusTest, ExitRowEndsThePlayerWithoutTheQuestion) {
  OpenMainMenu();
  std::size_t popups = Popups().size();
  // The exit row must end the player without asking a question.
  Choose(kExit);
  EXPECT_NE(TopKind(), "question");
  // A 5 that could have answered a question is pressed anyway. The player must still end and add
  // no popup.
  Press(fw::KEY_0 + 5);
  Wait(500ms);
  EXPECT_FALSE(PlayerRunning());
  EXPECT_EQ(Popups().size(), popups);
}

TEST_F(MenusTest, AboutShowsTwoMessagesWithTheVersionAndCloses) {
  OpenMainMenu();
  std::size_t before = Popups().size();
  Choose(kAbout);
  std::vector<std::string> popups = Popups();
  ASSERT_EQ(popups.size(), before + 2);
  // rfind(text, 0) == 0 checks that the last popup starts with the version line. That popup must
  // also stay within 127 bytes.
  EXPECT_EQ(popups.back().rfind("Cadenzo v1.0.1.3\n", 0), 0u);
  EXPECT_LE(popups.back().size(), 127u);
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(MenusTest, SettingsRowOpensTheConfigurationFileAndCloses) {
  // The configuration file path must not be empty for the settings row to have a file to open.
  ASSERT_NE(player::Program().config.FilePath()[0], 0);
  OpenMainMenu();
  int mainMenu = player::Program().menus.MainMenuId();
  Choose(kSettings);
  // The configuration editor also shows the kind "menu", so the check is that its id differs from
  // the main menu's.
  EXPECT_EQ(TopKind(), "menu");  // the configuration editor
  EXPECT_NE(fw::host::TopGuiIdForState(), mainMenu);
  Press(fw::RED_BUTTON);
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(MenusTest, FileManagerRowOpensItOverTheClosedMenu) {
  OpenMainMenu();
  Choose(kFileManager);
  EXPECT_EQ(TopKind(), "filemanager");
  Press(fw::LEFT_SOFT);
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(MenusTest, ShowID3OpensTheDialogAndClosesTheMenu) {
  // This builds a 128-byte ID3v1 tag: "TAG", then "Hello" padded to 30 bytes as the title and
  // "World" padded to 30 bytes as the artist, with zeros after that.
  std::string tag =
      "TAG" + std::string("Hello") + std::string(25, '\0') + "World" + std::string(25, '\0');
  // Byte 127, the genre, is set to 0.
  tag.resize(128, '\0');
  tag[127] = 0;
  // The 300 filler bytes put the tag in the file's last 128 bytes.
  Write("Music/song.mp3", std::string(300, 'x') + tag);
  // The playlist is emptied and the one track added, so the cursor set to 1 lands on that track.
  player::CleanPlaylist(player::Program().playlists.Current());
  AddLine("0:\\Music\\song.mp3");
  player::Program().playlists.SetCursor(player::Program().playlists.Current(), 1);
  OpenMainMenu();
  Choose(kShowID3);
  EXPECT_EQ(TopKind(), "dialog");
  ASSERT_NE(player::Program().trackInfo.LineText(), nullptr);
  Press(fw::LEFT_SOFT);  // "Selest" closes the dialog, and its line buffer goes with it
  EXPECT_EQ(TopKind(), "player");
  // The dialog's line text is released once the dialog closes.
  EXPECT_EQ(player::Program().trackInfo.LineText(), nullptr);

  // A track without a tag opens nothing.
  Write("Music/plain.mp3", std::string(300, 'x'));
  // For a track without a tag the menu still closes, but no dialog opens.
  player::CleanPlaylist(player::Program().playlists.Current());
  AddLine("0:\\Music\\plain.mp3");
  player::Program().playlists.SetCursor(player::Program().playlists.Current(), 1);
  OpenMainMenu();
  Choose(kShowID3);
  EXPECT_EQ(TopKind(), "player");
}

TEST_F(MenusTest, NewLanguageTextsReachTheMenus) {
  std::string text;
  // Thirty-nine lines "L0" to "L38", each ending in CRLF, make every text show which line it came
  // from.
  for (int n = 0; n < 39; ++n) text += "L" + std::to_string(n) + "\r\n";
  WriteFile(player::Program().config.LanguageFile(), text);
  // The old texts are freed before the file is loaded again.
  player::Program().lang.Free();
  player::Program().lang.Load(player::Program().config.LanguageFile());
  const player::MenuTexts mainMenu = player::Program().menus.MainTexts();
  const player::MenuTexts toolsMenu = player::Program().menus.ToolsTexts();
  EXPECT_STREQ(mainMenu.title, "L0");
  EXPECT_STREQ(toolsMenu.title, "L9");
  EXPECT_STREQ(mainMenu.leftKey, "L7");
  EXPECT_STREQ(mainMenu.rightKey, "L8");
  EXPECT_STREQ(toolsMenu.rightKey, "L8");
  EXPECT_STREQ(player::Program().trackInfo.Title(), "L14");
  // The kInstruments row takes L9, the same text as the settings menu's title. Both menus share L8
  // for their right soft key.
  const char* mainRows[] = {"L1", "L2", "L3", "L9", "L4", "L5", "L6"};
  for (int row = 0; row < 7; ++row) EXPECT_STREQ(mainMenu.rows[row], mainRows[row]);
  const char* setsRows[] = {"L10", "L11", "L12", "L13"};
  for (int row = 0; row < 4; ++row) EXPECT_STREQ(toolsMenu.rows[row], setsRows[row]);
}

}  // namespace
}  // namespace dialogs_test
