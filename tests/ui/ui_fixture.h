// What the tests of the platform's own screens share: the test phone, a plain screen that stands
// for a program's screen underneath (it fills the screen with one colour and counts its keys), a
// listening process that records every message it receives, and a look at screen pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/platform.h"
#include "tests/support/test_phone.h"

class UiTest : public TestPhone {
 public:  // also for the handlers that the tests hand to the platform
  struct PlainScreen {
    fw::Gui gui;
    fw::Rect canvas;
    std::uint8_t colour[4] = {0, 0, 0, 100};
    std::vector<int> keys;  // the key codes of the presses it got
    int focusCount = 0;
    bool destroyed = false;
  };

  void SetUp() override;
  void TearDown() override;

  // Opens a plain screen filled with (r, g, b) on top; the fixture owns it. From inside a
  // handler pass run = false: the loop is not run again from there.
  PlainScreen* OpenPlainScreen(std::uint8_t r, std::uint8_t g, std::uint8_t b, bool run = true);

  // Starts the listening process; its messages are in Messages() from then on.
  int StartListener();
  static std::vector<fw::Message>& Messages();
  static int CountMessages(int msg);

  // The screen as the phone shows it now, and one pixel of it (red, green, blue).
  std::vector<std::uint8_t> Shot();
  static std::array<int, 3> Pixel(const std::vector<std::uint8_t>& shot, int x, int y);

 private:
  std::vector<std::unique_ptr<PlainScreen>> screens_;
};

// A pointer event at (x, y), then the loop until idle.
inline void SendPointer(fw::PointerAction action, int x, int y,
                        fw::PointerButton button = fw::PointerButton::Left, int wheelSteps = 0) {
  fw::PointerEvent event;
  event.action = action;
  event.button = button;
  event.x = x;
  event.y = y;
  event.wheelSteps = wheelSteps;
  fw::host::Pointer(event);
  fw::host::RunUntilIdle();
}
// The middle of the left, centre or right third of the soft-key bar.
inline int SoftBarY() {
  return fw::ScreenHeight() - fw::SoftkeysHeight() / 2;
}
