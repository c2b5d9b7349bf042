/*
 * Holds the bodies of the shared UI fixture. A plain screen is a `PlainScreen` whose `gui` record
 * is handed to the platform. Its methods draw the whole screen in the screen's colour, count focus
 * calls, record key-down codes and mark destruction. The platform passes the `gui` record back to
 * these methods, and because that record sits at offset zero the methods can cast it back to the
 * whole screen. The listening process appends every message it gets to a file-level list, which
 * `Messages()` and `CountMessages()` read. Screens stay alive in `screens_` until after the
 * platform is reset.
 */
#include "tests/ui/ui_fixture.h"

#include <algorithm>

namespace {

// Filled by `ListenerMessage`. It is emptied in both `SetUp` and `TearDown`, so each test starts
// with no messages.
std::vector<fw::Message> received;

// The cast is valid only because `gui` is the first member, which the `static_assert` below
// enforces.
UiTest::PlainScreen* AsPlain(void* gui) {
  return reinterpret_cast<UiTest::PlainScreen*>(gui);
}

// Fills the whole screen in the screen's own colour, so a pixel test can tell which screen is
// showing.
void PlainRedraw(fw::Gui* gui) {
  auto* s = AsPlain(gui);
  fw::DrawFrame(0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1, 0, 0, 0, nullptr, s->colour);
}
void PlainFocus(fw::Gui* gui) {
  ++AsPlain(gui)->focusCount;
}
int PlainKey(fw::Gui* gui, fw::GuiMessage* message) {
  // Only key-down messages are recorded, so `keys` holds one code per press. Answering 0 lets the
  // platform go on with its own handling.
  if (message->kind == fw::KEY_DOWN) AsPlain(gui)->keys.push_back(message->key);
  return 0;
}
// Only sets a flag and frees nothing, because the memory belongs to `screens_`. Tests read
// `destroyed` to check that the platform did not tear a screen down.
void PlainDestroy(void* data, fw::FreeFunction) {
  AsPlain(data)->destroyed = true;
}
int Zero() {
  return 0;
}

// The slots are positional, in the order `fw::GuiMethods` declares them. Empty slots are null.
const fw::GuiMethods kPlainMethods = {PlainRedraw, nullptr,  nullptr, PlainFocus,
                                      nullptr,     PlainKey, nullptr, PlainDestroy,
                                      Zero,        Zero,     nullptr};

int ListenerMessage(fw::ProcessRecord*, fw::Message* message) {
  received.push_back(*message);
  // Every message is copied by value, so the list stays valid after the platform reuses its
  // message.
  return 1;
}
fw::WideString listenerName{u"Listener", 32};
const fw::ProcessDescriptor kListener = {ListenerMessage, nullptr, nullptr, &listenerName};

}  // namespace

// `AsPlain` depends on this. Moving `gui` away from the start would break every plain-screen
// handler.
static_assert(offsetof(UiTest::PlainScreen, gui) == 0, "the record starts the plain screen");

void UiTest::SetUp() {
  TestPhone::SetUp();
  received.clear();
}

void UiTest::TearDown() {
  TestPhone::TearDown();  // resets the platform, which releases every screen first
  // The screens are released only after the platform reset, so no screen is freed while the
  // platform still refers to it.
  screens_.clear();
  received.clear();
}

UiTest::PlainScreen* UiTest::OpenPlainScreen(std::uint8_t r, std::uint8_t g, std::uint8_t b,
                                             bool run) {
  auto s = std::make_unique<PlainScreen>();
  s->colour[0] = r;
  s->colour[1] = g;
  s->colour[2] = b;
  fw::SetRect(&s->canvas, 0, 0, fw::ScreenWidth() - 1, fw::ScreenHeight() - 1);
  s->gui.canvas = &s->canvas;
  s->gui.methods = &kPlainMethods;
  s->gui.kind = "plain";
  fw::CreateGui(&s->gui);
  screens_.push_back(std::move(s));
  // With `run` false the loop is not entered again, which is what handlers that open a screen
  // need.
  if (run) RunUntilIdle();
  return screens_.back().get();
}

int UiTest::StartListener() {
  int id = fw::CreateProcess(&kListener);
  RunUntilIdle();
  return id;
}

std::vector<fw::Message>& UiTest::Messages() {
  return received;
}

int UiTest::CountMessages(int msg) {
  return static_cast<int>(std::count_if(received.begin(), received.end(),
                                        [msg](const fw::Message& m) { return m.msg == msg; }));
}

// The width and height are filled in by the call but not used here.
std::vector<std::uint8_t> UiTest::Shot() {
  int w = 0, h = 0;
  return fw::host::Snapshot(&w, &h);
}

std::array<int, 3> UiTest::Pixel(const std::vector<std::uint8_t>& shot, int x, int y) {
  // The snapshot has four bytes per pixel, row by row. For example, with a width of 240, the pixel
  // (6, 10) starts at byte (10 * 240 + 6) * 4 = 9624. A pixel outside the snapshot comes back as
  // -1 in every channel.
  const std::size_t at = (std::size_t(y) * fw::ScreenWidth() + x) * 4;
  if (at + 2 >= shot.size()) return {-1, -1, -1};
  return {shot[at], shot[at + 1], shot[at + 2]};
}
