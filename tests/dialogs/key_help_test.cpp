// The key help: opened by the key-map action "help", the main menu's last row and the desktop's
// help key, it lists what the keys do on the screen that was on top, made from the key tables in
// force (a remapped key, edit mode and the key lock show as they are), in the pack's language.
#include "player/dialogs/key_help.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "player/entry.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/test_phone.h"

namespace {

using namespace std::chrono_literals;

class KeyHelp : public TestPhone {
 protected:
  void Start(const std::string& keyMap = "", const char* pack = "EN.txt") {
    FillDriveZero();
    WriteFile(
        "0:\\ZBin\\etc\\Cadenzo.bcfg",
        player::FirstRunConfiguration((std::string("0:\\ZBin\\Cadenzo\\") + pack).c_str(), ""));
    if (!keyMap.empty()) WriteFile("0:\\ZBin\\Cadenzo\\czkeys.cfg", keyMap);
    StartPlayer("0:\\Sounds\\Playlist.m3u");
    ASSERT_TRUE(PlayerRunning());
    ASSERT_EQ(TopKind(), "player");
  }
  static bool Lists(const std::string& line) {
    const std::vector<std::string> lines = player::KeyHelpLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static std::string All() { return ::testing::PrintToString(player::KeyHelpLines()); }
};

TEST_F(KeyHelp, TheHelpActionShowsThePlayerScreensKeysAsTheKeyMapHasThem) {
  Start("7=help\n5=stopall\n");
  Press(fw::KEY_0 + 7);
  ASSERT_EQ(TopKind(), "help");
  for (const char* line :
       {"7: this key help", "5: stop", "0: stop", "F1: menu", "Left: previous playlist",
        "# held: lock the keys", "* held: playlist edit mode", "Space: play / pause",
        "+: volume up", "+ held: next track", "F10, ?: this key help"}) {
    EXPECT_TRUE(Lists(line)) << line << " in " << All();
  }
  EXPECT_FALSE(Lists("5: play / pause")) << All();
  EXPECT_FALSE(Lists("7: clear the playlist")) << All();
  // Any other key closes it; the player's screen is back and the key did nothing else.
  int lines = player::Program().playlists.LineCount(0);
  Press(fw::KEY_0 + 7);
  EXPECT_EQ(TopKind(), "player");
  EXPECT_EQ(player::Program().playlists.LineCount(0), lines);
  EXPECT_TRUE(player::KeyHelpLines().empty());
}

TEST_F(KeyHelp, EditModeAndTheKeyLockShowTheirOwnKeys) {
  Start();
  Hold(fw::KEY_STAR, 1s);  // playlist edit mode
  ASSERT_EQ(player::Snapshot().editpl, 1);
  player::ShowKeyHelp();
  EXPECT_TRUE(Lists("0: delete the line")) << All();
  EXPECT_TRUE(Lists("*: leave edit mode")) << All();
  EXPECT_FALSE(Lists("0: stop")) << All();
  player::ShowKeyHelp();  // asked for again: it closes
  EXPECT_EQ(TopKind(), "player");
  Press(fw::KEY_STAR);     // edit mode off
  Hold(fw::KEY_HASH, 1s);  // the key lock
  ASSERT_EQ(player::Snapshot().keylock, 1);
  player::ShowKeyHelp();
  EXPECT_TRUE(Lists("# held: unlock the keys")) << All();
  EXPECT_FALSE(Lists("F1: menu")) << All();
  EXPECT_TRUE(Lists("Space: play / pause")) << All();  // the play key works even so
}

TEST_F(KeyHelp, TheMainMenusKeyHelpRowShowsThePlayerScreensKeys) {
  Start();
  Press(fw::LEFT_SOFT);
  ASSERT_EQ(TopKind(), "menu");
  Press(fw::UP_BUTTON);  // from the first row round to the last (the library)
  Press(fw::UP_BUTTON);  // and the key help above it
  Press(fw::ENTER_BUTTON);
  ASSERT_EQ(TopKind(), "help");
  EXPECT_TRUE(Lists("F1: menu")) << All();
  Press(fw::RIGHT_SOFT);
  EXPECT_EQ(TopKind(), "player");  // the menu closed under it
}

TEST_F(KeyHelp, OverAMenuItShowsTheMenusKeys) {
  Start();
  Press(fw::LEFT_SOFT);
  player::ShowKeyHelp();
  ASSERT_EQ(TopKind(), "help");
  EXPECT_TRUE(Lists("Up, Down: choose a row")) << All();
  EXPECT_TRUE(Lists("Space: play / pause")) << All();
  EXPECT_FALSE(Lists("F1: menu")) << All();
  Press(fw::RED_BUTTON);
  EXPECT_EQ(TopKind(), "menu");
}

TEST_F(KeyHelp, SpeaksThePacksLanguage) {
  Start("7=help\n", "RU.txt");
  Press(fw::KEY_0 + 7);
  ASSERT_EQ(TopKind(), "help");
  EXPECT_TRUE(Lists("7: эта справка по клавишам")) << All();
  EXPECT_TRUE(Lists("# (удерж.): заблокировать клавиши")) << All();
}

// The main menu's row that opens the help, in the phone's code page, in the pack's language.
TEST_F(KeyHelp, TheMenuRowSpeaksThePacksLanguage) {
  struct PackCase {
    const char* pack;
    const char* row;  // UTF-8
  };
  for (const PackCase& pack :
       {PackCase{"EN.txt", "Key help"}, PackCase{"RU.txt", "Справка по клавишам"}}) {
    SCOPED_TRACE(pack.pack);
    Start("", pack.pack);
    EXPECT_EQ(fw::Cp1251ToUtf8(player::KeyHelpMenuRowText()), pack.row);
    player::ResetPlayerState();
  }
}

TEST_F(KeyHelp, ALongHelpScrollsAndIsDrawnWithoutLeavingTheScreen) {
  Start();
  player::ShowKeyHelp();
  ASSERT_EQ(TopKind(), "help");
  for (int n = 0; n < 40; ++n) Press(fw::DOWN_BUTTON);
  Press(fw::KEY_0 + 2);
  fw::RedrawScreen();
  EXPECT_EQ(TopKind(), "help");
}

TEST_F(KeyHelp, ItsScrollKeysKeepItOpenAndAnyOtherPressClosesIt) {
  Start();
  struct Case {
    int key;
    bool held;
    bool closes;
  };
  for (const Case& c : {Case{fw::UP_BUTTON, false, false}, Case{fw::DOWN_BUTTON, true, false},
                        Case{fw::KEY_0 + 2, false, false}, Case{fw::KEY_0 + 8, true, false},
                        Case{fw::KEY_0 + 5, false, true}, Case{fw::ENTER_BUTTON, true, true},
                        Case{fw::LEFT_SOFT, false, true}}) {
    player::ShowKeyHelp();
    ASSERT_EQ(TopKind(), "help");
    if (c.held) {
      Hold(c.key, 1s);
    } else {
      Press(c.key);
    }
    EXPECT_EQ(TopKind(), c.closes ? "player" : "help") << c.key << (c.held ? " held" : "");
    if (TopKind() == "help") player::ShowKeyHelp();  // asked for again: it closes
    ASSERT_EQ(TopKind(), "player");
  }
  // The key that closed it did nothing on the player's screen.
  EXPECT_EQ(player::PlaybackNow().status, player::PlayStatus::Stopped);
}

}  // namespace
