// The key map: the built-in bindings, the key-map file and its reader, and DoKey.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host_api.h"
#include "player/player.h"
#include "tests/support/test_phone.h"

namespace {

using player::keymap;

class KeymapTest : public TestPhone {
 protected:
  // Writes the key-map file at its default place.
  void WriteKeys(const std::string& bytes) { WriteFile("0:\\ZBin\\Cadenzo\\czkeys.cfg", bytes); }
  static int Slot(const char* name) {
    for (int i = 0; i < player::KEY_COUNT; i++) {
      if (std::string(player::keynames[i].name) == name) return i;
    }
    return -1;
  }
  static long Popups(const std::string& text) {
    auto all = fw::host::PopupHistory();
    return std::count(all.begin(), all.end(), text);
  }
};

TEST_F(KeymapTest, StartsWithTheDefaultBindings) {
  const std::pair<const char*, player::KeyAction> defaults[] = {
      {"lsoft", player::ShowMainMenu},
      {"rsoft", player::DoExit},
      {"green", player::LoadDefPlaylist},
      {"red", player::DoExit},
      {"enter", player::PlayTrackUnderCursor},
      {"up", player::CursorUp},
      {"down", player::CursorDown},
      {"left", player::PreviousPlaylist},
      {"right", player::NextPlaylist},
      {"volup", player::VolumeUp},
      {"voldown", player::VolumeDown},
      {"0", player::StopAllPlayback},
      {"1", player::StartRewindToBegin},
      {"2", player::CursorUpSix},
      {"3", player::StartRewindToEnd},
      {"4", player::PrevTrackDown},
      {"5", player::TogglePlayback},
      {"6", player::NextTrackDown},
      {"7", player::CleanPlaylist},
      {"8", player::CursorDownSix},
      {"9", player::ShowFM},
      {"*", player::ToggleVolume},
      {"#", player::SwitchPlayModeDown},
  };
  for (const auto& [key, action] : defaults) {
    ASSERT_GE(Slot(key), 0) << key;
    EXPECT_EQ(keymap.procmap[Slot(key)], action) << key;
  }
  // A reset after a file changed the map brings the defaults back.
  keymap.procmap[Slot("5")] = nullptr;
  player::ResetInputState();
  EXPECT_EQ(keymap.procmap[Slot("5")], player::TogglePlayback);
}

TEST_F(KeymapTest, DoKeyRunsTheSlotOfTheKeyCode) {
  player::DoKey('#');
  EXPECT_EQ(player::sequence.playmode, 1);
  EXPECT_EQ(player::ui.Mode_keypressed, 1);
  player::volume.SoundVolume = 6;
  player::DoKey('*');
  EXPECT_EQ(player::volume.SoundVolume, 0);
  EXPECT_EQ(player::volume.volumeBeforeMute, 6);
  player::DoKey(9999);  // no such key
  player::DoKey(39);    // the play key has no slot
  EXPECT_EQ(player::sequence.playmode, 1);
}

TEST_F(KeymapTest, ShippedKeyMapFileHoldsTheDefaults) {
  std::ifstream in(std::string(CADENZO_ASSETS_DIR) + "/czkeys.cfg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);  // CR LF line ends
  // Read over a map that has every key unbound: the file alone brings back every default.
  player::KeymapState defaults = keymap;
  for (auto& slot : keymap.procmap) slot = nullptr;
  WriteKeys(bytes);
  player::LoadKeys();
  for (int i = 0; i < player::KEY_COUNT; i++) {
    EXPECT_EQ(keymap.procmap[i], defaults.procmap[i]) << player::keynames[i].name;
  }
  EXPECT_EQ(Popups("Czkeys error!"), 0);
}

struct FileCase {
  const char* name;
  std::string file;
  const char* key;       // the slot looked at
  const char* expected;  // action name, "ERR" for DoErrKey, "" for unchanged
};

void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyFile : public KeymapTest, public ::testing::WithParamInterface<FileCase> {};

player::KeyAction ActionNamed(const std::string& name) {
  for (const auto& row : player::keyprocs) {
    if (name == row.name) return row.proc;
  }
  return player::DoErrKey;
}

TEST_P(KeyFile, Binds) {
  const FileCase& c = GetParam();
  int slot = Slot(c.key);
  ASSERT_GE(slot, 0);
  player::KeyAction before = keymap.procmap[slot];
  WriteKeys(c.file);
  player::LoadKeys();
  std::string expected = c.expected;
  player::KeyAction want = expected.empty()    ? before
                           : expected == "ERR" ? player::DoErrKey
                                               : ActionNamed(expected);
  EXPECT_EQ(keymap.procmap[slot], want);
}

const std::string kLongName = std::string(300, 'u');

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFile,
    ::testing::Values(
        FileCase{"capitals", "UP=SwitchMode\r\n", "up", "switchmode"},
        FileCase{"spaces_around_equals", "up = switchmode\r\n", "up", ""},
        FileCase{"unknown_action", "up=jump\r\n", "up", "ERR"},
        FileCase{"none", "9=none\r\n", "9", "none"},
        FileCase{"comment_line", ";up=switchmode\r\n", "up", ""},
        FileCase{"trailing_comment", "up=switchmode ;mode\r\n", "up", "ERR"},
        FileCase{"second_equals", "up=switchmode=x\r\n", "up", "ERR"},
        FileCase{"long_name", kLongName + "=switchmode\r\n", "up", ""},
        FileCase{"byte_order_mark", "\xEF\xBB\xBFup=switchmode\r\ndown=fm\r\n", "up", ""},
        FileCase{"after_byte_order_mark", "\xEF\xBB\xBFup=switchmode\r\ndown=fm\r\n", "down", "fm"},
        FileCase{"last_line_without_end", "down=fm\r\nup=savepl", "up", "savepl"},
        FileCase{"last_line_without_equals", "down=fm\r\nup", "up", ""},
        FileCase{"last_assignment_wins", "up=fm\nup=savepl\n", "up", "savepl"},
        FileCase{"bare_lf_and_tabs", "\n\n\tup=fm\n", "up", "fm"},
        FileCase{"unknown_key", "jump=fm\r\n", "up", ""}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(KeymapTest, UnknownActionShowsErrorWhenPressedAndPopupsAreOn) {
  WriteKeys("up=jump\r\n");
  player::LoadKeys();
  player::DoKey(fw::UP_BUTTON);
  EXPECT_EQ(Popups("Error_2!"), 1);
  player::SHOW_POPUP = 0;
  player::DoKey(fw::UP_BUTTON);
  EXPECT_EQ(Popups("Error_2!"), 1);
}

TEST_F(KeymapTest, MissingFile) {
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 1);
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 2);
  EXPECT_EQ(keymap.procmap[Slot("5")], player::TogglePlayback);

  player::LOAD_KEYS = 0;
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 2);
  player::SHOW_POPUP = 0;
  player::LOAD_KEYS = 1;
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 2);
}

TEST_F(KeymapTest, LoadKeysOffLeavesTheMapAsItIs) {
  WriteKeys("up=fm\r\n");
  player::LOAD_KEYS = 0;
  player::LoadKeys();
  EXPECT_EQ(keymap.procmap[Slot("up")], player::CursorUp);
}

std::vector<std::pair<std::string, std::string>> seen;
void Record(char* name, char* value) {
  seen.emplace_back(name, value);
}

TEST_F(KeymapTest, EnumIniWalksAssignmentLines) {
  WriteKeys(
      ";c=1\r\na=1\r\n\r\nno equals\r\nb==;x\x01"
      "c=\xD0\xB6\ttail=2\nd=4" +
      std::string(1, '\0') + "e=5\n");
  seen.clear();
  EXPECT_EQ(player::EnumIni(1, "0:\\ZBin\\Cadenzo\\czkeys.cfg", Record), 1);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"a", "1"}, {"b", "=;x"}, {"c", "\xD0\xB6"}, {"tail", "2"}, {"d", "4"}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(player::EnumIni(1, "0:\\ZBin\\Cadenzo\\czkeys.cfg", nullptr), 1);
  EXPECT_EQ(player::EnumIni(1, nullptr, Record), 0);
  EXPECT_EQ(player::EnumIni(1, "0:\\nothing.cfg", Record), 0);
}

TEST_F(KeymapTest, EnumIniCutsLongNamesAndValuesAt255) {
  WriteKeys(std::string(300, 'n') + "=" + std::string(400, 'v') + "\r\nk=v\r\n");
  seen.clear();
  player::EnumIni(1, "0:\\ZBin\\Cadenzo\\czkeys.cfg", Record);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, std::string(255, 'n'));
  EXPECT_EQ(seen[0].second, std::string(255, 'v'));
  EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"k", "v"}));
}

TEST_F(KeymapTest, StrToLower) {
  char buffer[16] = "AbC-\xC0Z";
  EXPECT_EQ(player::strtolower(buffer, buffer, -1), buffer);
  EXPECT_STREQ(buffer, "abc-\xC0z");
  char small[4] = {'x', 'x', 'x', 'x'};
  player::strtolower("HELLO", small, 4);
  EXPECT_STREQ(small, "hel");
  char one[1] = {'x'};
  player::strtolower("HELLO", one, 1);
  EXPECT_EQ(one[0], 0);
}

}  // namespace
