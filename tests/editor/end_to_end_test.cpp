// The player and the skin editor together: a colour changed in the editor, started from the
// player's settings menu, saved and taken back by the menu's "Refresh", shows on the player.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor.h"
#include "player/player.h"
#include "player/program.h"
#include "tests/support/test_phone.h"

namespace {

using namespace std::chrono_literals;

class PlayerAndEditorTest : public TestPhone {
 protected:
  void Choose(int downs) {
    for (int n = 0; n < downs; ++n) Press(fw::DOWN_BUTTON);
    Press(fw::ENTER_BUTTON);
  }
  // Steps the editor's selected channel up to `target` with single presses of right.
  void SetChannel(int channel, int target) {
    while (editor::TakeSnapshot().channel != channel) Press(fw::KEY_HASH);
    for (int guard = 0; guard < 300 && editor::TakeSnapshot().editedColour[channel] != target;
         ++guard) {
      Press(fw::RIGHT_BUTTON);
    }
    ASSERT_EQ(editor::TakeSnapshot().editedColour[channel], target);
  }
  static int PixelsOf(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba = fw::host::Snapshot(&w, &h);
    int count = 0;
    for (std::size_t p = 0; p + 3 < rgba.size(); p += 4) {
      if (rgba[p] == r && rgba[p + 1] == g && rgba[p + 2] == b) ++count;
    }
    return count;
  }
};

TEST_F(PlayerAndEditorTest, ColourEditedInTheEditorReachesThePlayerOnRefresh) {
  FillDriveZero();
  // Seven lines or more give the playlist view its scroll bar.
  std::string list = "#EXTM3U\r\n";
  for (int n = 1; n <= 8; ++n) list += "0:\\Sounds\\t" + std::to_string(n) + ".mp3\r\n";
  WriteFile("0:\\Sounds\\Long.m3u", list);
  StartPlayer("0:\\Sounds\\Long.m3u");
  ASSERT_EQ(player::Program().playlists.LineCount(0), 8);
  ASSERT_EQ(TopKind(), "player");
  const int bandroll = 6;  // the scroll bar track's fill
  ASSERT_EQ(PixelsOf(255, 0, 255), 0);

  Press(fw::LEFT_SOFT);  // main menu
  Choose(3);             // "Instruments"
  Choose(2);             // "Colours": the editor on colour.cfg
  ASSERT_TRUE(EditorRunning());
  ASSERT_EQ(TopKind(), "editor");
  ASSERT_EQ(editor::TakeSnapshot().page, editor::Page::Colours);

  for (int n = 0; n < bandroll; ++n) Press(fw::DOWN_BUTTON);
  ASSERT_EQ(editor::TakeSnapshot().selected, bandroll);
  SetChannel(0, 255);
  SetChannel(1, 0);
  SetChannel(2, 255);
  SetChannel(3, 100);
  Press(fw::GREEN_BUTTON);  // apply and save
  bool saved = false;
  for (const auto& p : Popups()) saved = saved || p == "Cfg file is saved!";
  EXPECT_TRUE(saved);

  Press(fw::RIGHT_SOFT);  // the exit question
  Press(fw::LEFT_SOFT);   // yes
  Press(fw::KEY_0);
  Wait(100ms);
  ASSERT_FALSE(EditorRunning());
  ASSERT_EQ(TopKind(), "menu");  // the settings menu stayed open

  // The player still has its old colour until it reads its skin files again.
  EXPECT_NE(player::Program().screen.Skin().Colour(bandroll)[1], 0);
  Choose(1);  // "Refresh", one row below "Colours"
  ASSERT_EQ(TopKind(), "player");
  const std::uint8_t expected[4] = {255, 0, 255, 100};
  for (int ch = 0; ch < 4; ++ch)
    EXPECT_EQ(player::Program().screen.Skin().Colour(bandroll)[ch], expected[ch]);
  fw::RedrawScreen();
  EXPECT_GT(PixelsOf(255, 0, 255), 0);
}

}  // namespace
