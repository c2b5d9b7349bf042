// A key script's `keyboard KEYS` line: desktop keys with their modifiers, named as a user writes
// them, reach the programs through the desktop keyboard the window uses.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "host/desktop_keys.h"
#include "host/host_app.h"
#include "player/player.h"
#include "tests/support/case_names.h"
#include "tests/support/test_phone.h"

namespace {

using casenames::PrintTo;

struct KeysCase {
  const char* name;
  const char* text;
  SDL_Keycode key;
  Uint16 modifiers;
};

class KeyboardNames : public ::testing::TestWithParam<KeysCase> {};

TEST_P(KeyboardNames, NameAKeyAndItsModifiers) {
  SDL_Keycode key = 0;
  Uint16 modifiers = 0;
  ASSERT_TRUE(host::ParseKeyboardKeys(GetParam().text, &key, &modifiers)) << GetParam().text;
  EXPECT_EQ(key, GetParam().key);
  EXPECT_EQ(modifiers, GetParam().modifiers);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyboardNames,
                         ::testing::Values(KeysCase{"CtrlZ", "ctrl+z", SDLK_z, KMOD_LCTRL},
                                           KeysCase{"ShiftCtrlZInCapitals", "Shift+Ctrl+Z", SDLK_z,
                                                    KMOD_LSHIFT | KMOD_LCTRL},
                                           KeysCase{"FunctionKey", "f10", SDLK_F10, 0},
                                           KeysCase{"LastFunctionKey", "F12", SDLK_F12, 0},
                                           KeysCase{"NamedKey", "escape", SDLK_ESCAPE, 0},
                                           KeysCase{"QuestionMark", "?", SDLK_QUESTION, 0},
                                           KeysCase{"PlusAlone", "+", SDLK_PLUS, 0},
                                           KeysCase{"CtrlPlus", "ctrl++", SDLK_PLUS, KMOD_LCTRL},
                                           KeysCase{"KeypadPlus", "kp+", SDLK_KP_PLUS, 0},
                                           KeysCase{"AltKeypadDigit", "alt+kp0", SDLK_KP_0,
                                                    KMOD_LALT},
                                           KeysCase{"Digit", "5", SDLK_5, 0}),
                         CaseName{});

class KeyboardLines : public TestPhone {
 protected:
  static int Run(const std::string& lines, std::string* errors = nullptr) {
    std::istringstream script(lines);
    std::ostringstream said;
    const int status = host::RunScript(script, said);
    if (errors != nullptr) *errors = said.str();
    return status;
  }
};

TEST_F(KeyboardLines, BadKeysStopTheScriptNamingTheLine) {
  for (const char* line :
       {"keyboard\n", "keyboard ctrl+\n", "keyboard banana\n", "keyboard ctrl+a+b\n",
        "keyboard hyper+z\n", "keyboard ctrl+z x\n", "keyboard f13\n", "keyboard ctrl++z\n"}) {
    std::string errors;
    EXPECT_EQ(Run(std::string("wait 0\n") + line, &errors), 2) << line;
    EXPECT_NE(errors.find("script line 2: 'keyboard' takes keys"), std::string::npos) << errors;
  }
}

TEST_F(KeyboardLines, ReachThePlayerAsTheWindowsKeysDo) {
  FillDriveZero();
  StartPlayer("0:\\Sounds\\Playlist.m3u");
  ASSERT_EQ(TopKind(), "player");
  // The help key goes to the host's handler, "?" closes what it opened.
  ASSERT_EQ(Run("keyboard f10\n"), 0);
  EXPECT_EQ(TopKind(), "help");
  ASSERT_EQ(Run("keyboard shift+/\n"), 0);
  EXPECT_EQ(TopKind(), "player");
  // A phone key: Space is the play key; a shortcut the player has no use for changes nothing.
  ASSERT_EQ(Run("keyboard space\nwait 1\nkeyboard ctrl+z\n"), 0);
  EXPECT_EQ(player::Snapshot().status, player::PlayStatus::Playing);
  EXPECT_EQ(TopKind(), "player");
  // Shift+3 is "#", the play mode key.
  const int mode = player::Snapshot().playmode;
  ASSERT_EQ(Run("keyboard shift+3\n"), 0);
  EXPECT_NE(player::Snapshot().playmode, mode);
  // A media key: stop.
  ASSERT_EQ(Run("keyboard stop\n"), 0);
  EXPECT_EQ(player::Snapshot().status, player::PlayStatus::Stopped);
}

}  // namespace
