// The key map: the built-in bindings, the key-map file and its reader, and RunKeyMapPress.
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
#include "player/program.h"
#include "tests/support/test_phone.h"

namespace {

class KeymapTest : public TestPhone {
 protected:
  // Writes the key-map file at its default place.
  void WriteKeys(const std::string& bytes) { WriteFile("0:\\ZBin\\Cadenzo\\czkeys.cfg", bytes); }
  // Returns the index in keyMapKeys whose name matches, or -1; the tests assert it is not negative
  // before relying on it.
  static int Slot(const char* name) {
    for (int i = 0; i < player::KEY_COUNT; i++) {
      if (std::string(player::keyMapKeys[i].name) == name) return i;
    }
    return -1;
  }
  // What a press of the key named `name` does through the key map.
  static player::Action Bound(const char* name) {
    // Turns the key's name into its code through the table, then asks the input's key map which
    // action that code runs.
    return player::Program().input.KeyMapActionOf(player::keyMapKeys[Slot(name)].code);
  }
  static void Bind(const char* name, player::Action action) {
    player::Program().input.BindKey(player::keyMapKeys[Slot(name)].code, action);
  }
  static long Popups(const std::string& text) {
    auto all = fw::host::PopupHistory();
    return std::count(all.begin(), all.end(), text);
  }
};

// Every one of these 23 names must have a slot and start bound to its action.
TEST_F(KeymapTest, StartsWithTheDefaultBindings) {
  const std::pair<const char*, player::Action> defaults[] = {
      {"lsoft", player::Action::MainMenu},
      {"rsoft", player::Action::Exit},
      {"green", player::Action::LoadDefaultPlaylists},
      {"red", player::Action::Exit},
      {"enter", player::Action::PlayTrackUnderCursor},
      {"up", player::Action::CursorUp},
      {"down", player::Action::CursorDown},
      {"left", player::Action::PreviousPlaylist},
      {"right", player::Action::NextPlaylist},
      {"volup", player::Action::VolumeUp},
      {"voldown", player::Action::VolumeDown},
      {"0", player::Action::StopPlayback},
      {"1", player::Action::WindToBegin},
      {"2", player::Action::CursorUpSix},
      {"3", player::Action::WindToEnd},
      {"4", player::Action::PreviousTrack},
      {"5", player::Action::TogglePlayback},
      {"6", player::Action::NextTrack},
      {"7", player::Action::ClearPlaylist},
      {"8", player::Action::CursorDownSix},
      {"9", player::Action::FileManager},
      {"*", player::Action::ToggleMute},
      {"#", player::Action::StepPlayMode},
  };
  for (const auto& [key, action] : defaults) {
    ASSERT_GE(Slot(key), 0) << key;
    EXPECT_EQ(Bound(key), action) << key;
  }
  // A reset after a file changed the map brings the defaults back.
  Bind("5", player::Action::None);
  ASSERT_EQ(Bound("5"), player::Action::None);
  player::ResetInputState();
  EXPECT_EQ(Bound("5"), player::Action::TogglePlayback);
}

// '#' steps the play mode to 1 and shows Mode as Pressed; '*' at volume 6 mutes to 0 and keeps 6
// for the unmute; codes with no slot leave the mode at 1.
TEST_F(KeymapTest, RunKeyMapPressRunsTheSlotOfTheKeyCode) {
  player::RunKeyMapPress('#');
  EXPECT_EQ(player::PlaybackNow().playmode, 1);
  EXPECT_EQ(player::Program().input.LookOf(player::SkinButton::Mode), player::ButtonLook::Pressed);
  player::Program().playback.SetVolume(6);
  player::RunKeyMapPress('*');
  EXPECT_EQ(player::PlaybackNow().volume, 0);
  EXPECT_EQ(player::Program().playback.VolumeBeforeMute(), 6);
  player::RunKeyMapPress(9999);  // no such key
  player::RunKeyMapPress(39);    // the play key has no slot
  EXPECT_EQ(player::PlaybackNow().playmode, 1);
}

// The shipped file is read from the assets folder; the line-end check holds when the first '\n'
// sits just after the first "\r\n".
TEST_F(KeymapTest, ShippedKeyMapFileHoldsTheDefaults) {
  std::ifstream in(std::string(CADENZO_ASSETS_DIR) + "/czkeys.cfg", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.find('\n'), bytes.find("\r\n") + 1);  // CR LF line ends
  // Read over a map that has every key unbound: the file alone brings back every default.
  for (const player::KeyMapKey& key : player::keyMapKeys) Bind(key.name, player::Action::None);
  WriteKeys(bytes);
  player::LoadKeys();
  for (const player::KeyMapKey& key : player::keyMapKeys) {
    EXPECT_EQ(Bound(key.name), key.builtIn) << key.name;
  }
  EXPECT_EQ(Popups("Czkeys error!"), 0);
}

// One key-map file text, the slot checked after loading it, and the binding expected there.
struct FileCase {
  const char* name;
  std::string file;
  const char* key;       // the slot looked at
  const char* expected;  // action name, "ERR" for the unknown-action binding, "" for unchanged
};

// Makes gtest print a case by its name only, not its raw bytes.
void PrintTo(const FileCase& c, std::ostream* os) {
  *os << c.name;
}

class KeyFile : public KeymapTest, public ::testing::WithParamInterface<FileCase> {};

// Unmatched names give UnknownKeyMapAction, the same binding an "ERR" case expects.
player::Action ActionNamed(const std::string& name) {
  for (const auto& row : player::actionNames) {
    if (name == row.name) return row.action;
  }
  return player::Action::UnknownKeyMapAction;
}

// The binding before loading is kept, so an empty `expected` checks that the file left the slot
// alone.
TEST_P(KeyFile, Binds) {
  const FileCase& c = GetParam();
  ASSERT_GE(Slot(c.key), 0);
  player::Action before = Bound(c.key);
  WriteKeys(c.file);
  player::LoadKeys();
  std::string expected = c.expected;
  player::Action want = expected.empty()    ? before
                        : expected == "ERR" ? player::Action::UnknownKeyMapAction
                                            : ActionNamed(expected);
  EXPECT_EQ(Bound(c.key), want);
}

const std::string kLongName = std::string(300, 'u');

// Names are lowercased ("UP" binds up), but spaces around '=', an unknown key, a 300-character
// name and a last line without '=' change nothing; text after the value or a second '=' gives the
// unknown action; with a byte order mark the first line is lost but the next is read; the last
// assignment wins; bare LF and leading tabs are accepted.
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

// The "Error_2!" popup comes from pressing a key bound to an unknown action, and only while
// showPopups is on.
TEST_F(KeymapTest, UnknownActionShowsErrorWhenPressedAndPopupsAreOn) {
  WriteKeys("up=jump\r\n");
  player::LoadKeys();
  player::RunKeyMapPress(fw::UP_BUTTON);
  EXPECT_EQ(Popups("Error_2!"), 1);
  player::Program().config.Change([&](player::ConfigBlock& block) { block.showPopups.value = 0; });
  player::RunKeyMapPress(fw::UP_BUTTON);
  EXPECT_EQ(Popups("Error_2!"), 1);
}

// Each LoadKeys without a file shows the error popup again and keeps the defaults; with loadKeys
// at 0 nothing is read, and with showPopups at 0 the failure is silent.
TEST_F(KeymapTest, MissingFile) {
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 1);
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 2);
  EXPECT_EQ(Bound("5"), player::Action::TogglePlayback);

  player::Program().config.Change([&](player::ConfigBlock& block) { block.loadKeys.value = 0; });
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 2);
  player::Program().config.Change([&](player::ConfigBlock& block) {
    block.showPopups.value = 0;
    block.loadKeys.value = 1;
  });
  player::LoadKeys();
  EXPECT_EQ(Popups("Czkeys error!"), 2);
}

// With loadKeys at 0 the file's up=fm is never read, so up keeps CursorUp.
TEST_F(KeymapTest, LoadKeysOffLeavesTheMapAsItIs) {
  WriteKeys("up=fm\r\n");
  player::Program().config.Change([&](player::ConfigBlock& block) { block.loadKeys.value = 0; });
  player::LoadKeys();
  EXPECT_EQ(Bound("up"), player::Action::CursorUp);
}

// Record is a plain function, so the pairs it receives are kept in this global, which each test
// clears first.
std::vector<std::pair<std::string, std::string>> seen;
void Record(char* name, char* value) {
  seen.emplace_back(name, value);
}

// Trace: ";c=1", the blank line and "no equals" are skipped; "b==;x" splits at the first '=' and
// the value stops at \x01; the tab ends "c" and starts "tail=2"; the NUL after "d=4" ends reading,
// so e=5 is never seen. A readable file returns 1 even with a null callback; a null path or a
// missing file returns 0.
TEST_F(KeymapTest, ReadAssignmentsWalksAssignmentLines) {
  WriteKeys(
      ";c=1\r\na=1\r\n\r\nno equals\r\nb==;x\x01"
      "c=\xD0\xB6\ttail=2\nd=4" +
      std::string(1, '\0') + "e=5\n");
  seen.clear();
  EXPECT_EQ(player::ReadAssignments("0:\\ZBin\\Cadenzo\\czkeys.cfg", Record), 1);
  const std::vector<std::pair<std::string, std::string>> want = {
      {"a", "1"}, {"b", "=;x"}, {"c", "\xD0\xB6"}, {"tail", "2"}, {"d", "4"}};
  EXPECT_EQ(seen, want);
  EXPECT_EQ(player::ReadAssignments("0:\\ZBin\\Cadenzo\\czkeys.cfg", nullptr), 1);
  EXPECT_EQ(player::ReadAssignments(nullptr, Record), 0);
  EXPECT_EQ(player::ReadAssignments("0:\\nothing.cfg", Record), 0);
}

// A 300-character name and a 400-character value each come back as their first 255 characters, and
// the next line k=v is read normally.
TEST_F(KeymapTest, ReadAssignmentsCutsLongNamesAndValuesAt255) {
  WriteKeys(std::string(300, 'n') + "=" + std::string(400, 'v') + "\r\nk=v\r\n");
  seen.clear();
  player::ReadAssignments("0:\\ZBin\\Cadenzo\\czkeys.cfg", Record);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, std::string(255, 'n'));
  EXPECT_EQ(seen[0].second, std::string(255, 'v'));
  EXPECT_EQ(seen[1], (std::pair<std::string, std::string>{"k", "v"}));
}

// With size -1 and the same buffer it lowers in place, changing only A to Z (\xC0 stays); with
// size 4 it writes "hel" and the terminator; with size 1 only the terminator.
TEST_F(KeymapTest, ToLowerAscii) {
  char buffer[16] = "AbC-\xC0Z";
  EXPECT_EQ(player::ToLowerAscii(buffer, buffer, -1), buffer);
  EXPECT_STREQ(buffer, "abc-\xC0z");
  char small[4] = {'x', 'x', 'x', 'x'};
  player::ToLowerAscii("HELLO", small, 4);
  EXPECT_STREQ(small, "hel");
  char one[1] = {'x'};
  player::ToLowerAscii("HELLO", one, 1);
  EXPECT_EQ(one[0], 0);
}

}  // namespace
