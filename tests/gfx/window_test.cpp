// The desktop window, run on SDL's offscreen "dummy" display: keyboard keys reach the phone as
// presses and releases through the real loop, key repeats are ignored, every frame is presented
// zoomed, whether all of it, a band of it or nothing of it changed.
#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// The window's surface holds the last frame zoomed: each screen pixel as a zoom × zoom square.
// Returns the number of window pixels that differ (and the first of them in `where`).
int WindowPixelsOff(SDL_Window* window, int zoom, std::string* where) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) {
    *where = "no window surface";
    return -1;
  }
  int off = 0;
  for (int y = 0; y < fw::internal::FramebufferHeight() * zoom; ++y) {
    for (int x = 0; x < fw::internal::FramebufferWidth() * zoom; ++x) {
      const Uint8* pixel = static_cast<const Uint8*>(surface->pixels) +
                           std::ptrdiff_t(y) * surface->pitch + x * surface->format->BytesPerPixel;
      Uint32 value = 0;
      std::memcpy(&value, pixel, surface->format->BytesPerPixel);
      Uint8 r = 0, g = 0, b = 0;
      SDL_GetRGB(value, surface->format, &r, &g, &b);
      const Rgb shown{r, g, b};
      const std::uint8_t* screen =
          fw::internal::Framebuffer() +
          (std::size_t(y / zoom) * fw::internal::FramebufferWidth() + std::size_t(x / zoom)) * 4;
      const Rgb wanted{screen[0], screen[1], screen[2]};
      if (shown == wanted) continue;
      if (off++ == 0) {
        *where = "window pixel (" + std::to_string(x) + ", " + std::to_string(y) + ")";
      }
    }
  }
  return off;
}

// The frames of a player at work: a first picture, the same again, one line changed, the first
// and the last row changed, a band in the middle, then all black.
struct FrameStep {
  const char* what;
  int top;     // rows [top, bottom) painted in `colour`, on top of the step before
  int bottom;  // 0: the screen goes black first
  Rgb colour;
};
constexpr FrameStep kFrameSteps[] = {
    {"first picture", 10, 40, {200, 30, 40}},
    {"the same picture again", 10, 40, {200, 30, 40}},
    {"one row changed", 25, 26, {10, 220, 90}},
    {"first row", 0, 1, {255, 255, 255}},
    {"last row", -1, 0, {0, 0, 255}},
    {"a band in the middle", 60, 90, {90, 90, 20}},
    {"all black", 0, 0, {0, 0, 0}},
};

struct FrameRun {
  SDL_Window* window = nullptr;
  int zoom = 1;
  std::size_t step = 0;
  std::vector<std::uint8_t> canvas;  // what the steps so far have painted
  std::vector<std::string> faults;
};
FrameRun* frameRun = nullptr;

void PaintStep() {
  FrameRun& run = *frameRun;
  const int width = fw::internal::FramebufferWidth(), height = fw::internal::FramebufferHeight();
  const FrameStep& step = kFrameSteps[run.step];
  if (step.bottom == 0 && step.top == 0) std::fill(run.canvas.begin(), run.canvas.end(), 0);
  const int top = step.top < 0 ? height + step.top : step.top;
  const int bottom = step.bottom <= 0 ? height + step.bottom : step.bottom;
  for (int y = top; y < bottom && !(step.top == 0 && step.bottom == 0); ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = run.canvas.data() + (std::size_t(y) * width + x) * 4;
      pixel[0] = std::uint8_t(step.colour[0]);
      pixel[1] = std::uint8_t(step.colour[1]);
      pixel[2] = std::uint8_t(step.colour[2]);
      pixel[3] = 255;
    }
  }
  std::copy(run.canvas.begin(), run.canvas.end(), fw::internal::Framebuffer());
}

void CheckFrame() {
  FrameRun& run = *frameRun;
  std::string where;
  const int off = WindowPixelsOff(run.window, run.zoom, &where);
  if (off != 0) {
    run.faults.push_back(std::string(kFrameSteps[run.step].what) + ": " + std::to_string(off) +
                         " window pixels wrong, the first at " + where);
  }
  if (++run.step == std::size(kFrameSteps)) {
    fw::host::Quit();
    return;
  }
  fw::RequestRedraw();
}

TEST_F(WindowTest, EveryFrameIsShownZoomedWhateverPartOfItChanged) {
  constexpr int kZoom = 3;
  if (!host::OpenDesktopWindow(kZoom)) GTEST_SKIP() << "SDL has no display here";
  FrameRun run;
  run.zoom = kZoom;
  for (Uint32 id = 1; id < 4096 && run.window == nullptr; ++id) {
    SDL_Window* window = SDL_GetWindowFromID(id);
    if (window != nullptr && SDL_GetWindowSurface(window) != nullptr) run.window = window;
  }
  ASSERT_NE(run.window, nullptr);
  run.canvas.assign(
      std::size_t(fw::internal::FramebufferWidth()) * fw::internal::FramebufferHeight() * 4, 0);
  frameRun = &run;
  fw::host::UseRealClock();
  fw::host::RegisterProgram("idle.elf", "idle", IdleProgram);
  ASSERT_TRUE(fw::host::StartProgram("idle.elf", ""));
  fw::internal::SetOverlayPainter(PaintStep);
  fw::internal::SetFrameObserver(CheckFrame);
  fw::Timer guard;
  fw::StartTimer(&guard, 20 * fw::TICKS_PER_SECOND, GiveUp);
  fw::RequestRedraw();
  fw::host::RunLoop();
  fw::StopTimer(&guard);
  fw::internal::SetOverlayPainter(nullptr);
  fw::internal::SetFrameObserver(nullptr);
  frameRun = nullptr;
  EXPECT_EQ(run.step, std::size(kFrameSteps)) << "the loop ended before every frame was shown";
  EXPECT_EQ(run.faults, std::vector<std::string>());
}

}  // namespace
}  // namespace gfxtest
