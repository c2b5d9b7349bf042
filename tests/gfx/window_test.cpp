// The desktop window, run on SDL's offscreen "dummy" display: keyboard keys reach the phone as
// presses and releases through the real loop, key repeats are ignored, the frame is presented.
#include <SDL.h>

#include <cstdlib>
#include <utility>

#include "host/desktop_window.h"
#include "tests/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

std::vector<std::pair<int, int>>& Seen() {
  static std::vector<std::pair<int, int>> seen;
  return seen;
}

constexpr int kLastKey = fw::RIGHT_SOFT;

int RecordKey(int key, int kind) {
  Seen().emplace_back(key, kind);
  if (key == kLastKey && kind == fw::KEY_UP) fw::host::Quit();
  return 2;
}

// A program that stays loaded, so that the loop keeps running until the last key.
int IdleProgram(const char*, const char*) {
  return 0;
}
void GiveUp() {
  fw::host::Quit();
}

void PushKey(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
  SDL_Event e;
  SDL_zero(e);
  e.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}

class WindowTest : public GfxTest {
 protected:
  void SetUp() override {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    GfxTest::SetUp();
    Seen().clear();
  }
  void TearDown() override {
    fw::RemoveKeyHook(RecordKey);
    fw::host::SetScreenOutput(nullptr);
    fw::host::SetEventSource(nullptr);
    GfxTest::TearDown();
  }
};

TEST_F(WindowTest, KeyboardKeysArriveAsPhoneKeysThroughTheLoop) {
  if (!host::OpenDesktopWindow(2)) GTEST_SKIP() << "SDL has no display here";
  fw::host::UseRealClock();
  fw::host::RegisterProgram("idle.elf", "idle", IdleProgram);
  ASSERT_TRUE(fw::host::StartProgram("idle.elf", ""));
  fw::AddKeyHook(RecordKey);
  fw::Timer guard;
  fw::StartTimer(&guard, 20 * fw::TICKS_PER_SECOND, GiveUp);  // never wait forever

  const struct {
    SDL_Keycode sym;
    Uint16 mod;
    int phoneKey;
  } cases[] = {
      {SDLK_F1, 0, fw::LEFT_SOFT},
      {SDLK_F3, 0, fw::GREEN_BUTTON},
      {SDLK_ESCAPE, 0, fw::RED_BUTTON},
      {SDLK_F4, 0, fw::RED_BUTTON},
      {SDLK_RETURN, 0, fw::ENTER_BUTTON},
      {SDLK_KP_ENTER, 0, fw::ENTER_BUTTON},
      {SDLK_UP, 0, fw::UP_BUTTON},
      {SDLK_LEFT, 0, fw::LEFT_BUTTON},
      {SDLK_7, 0, '7'},
      {SDLK_KP_0, 0, '0'},
      {SDLK_KP_5, 0, '5'},
      {SDLK_KP_MULTIPLY, 0, fw::KEY_STAR},
      {SDLK_KP_DIVIDE, 0, fw::KEY_HASH},
      {SDLK_3, KMOD_LSHIFT, fw::KEY_HASH},
      {SDLK_3, 0, '3'},
      {SDLK_PAGEUP, 0, fw::VOL_UP_BUTTON},
      {SDLK_MINUS, 0, fw::VOL_DOWN_BUTTON},
      {SDLK_SPACE, 0, fw::PLAY_BUTTON},
  };
  std::vector<std::pair<int, int>> expected;
  for (const auto& c : cases) {
    PushKey(SDL_KEYDOWN, c.sym, c.mod);
    PushKey(SDL_KEYDOWN, c.sym, c.mod, 1);  // the system's auto-repeat: not a new press
    PushKey(SDL_KEYUP, c.sym, 0);           // Shift let go first: still the key that was pressed
    expected.emplace_back(c.phoneKey, fw::KEY_DOWN);
    expected.emplace_back(c.phoneKey, fw::KEY_UP);
  }
  PushKey(SDL_KEYDOWN, SDLK_F12);  // no phone key
  PushKey(SDL_KEYUP, SDLK_F12);
  PushKey(SDL_KEYDOWN, SDLK_F2);
  PushKey(SDL_KEYUP, SDLK_F2);
  expected.emplace_back(kLastKey, fw::KEY_DOWN);
  expected.emplace_back(kLastKey, fw::KEY_UP);

  fw::host::RunLoop();
  fw::StopTimer(&guard);
  EXPECT_EQ(Seen(), expected);
}

}  // namespace
}  // namespace gfxtest
