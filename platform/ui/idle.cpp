// The idle screen: a process of the platform with a GUI that shows the time and the date, and a
// canvas on which programs running in the background draw their status icons.
//
// The process is made on first need and named in the process root; its GUI is opened by the
// host's Home key (ShowIdleScreen) over whatever runs, and a key on it leaves it again. While the
// GUI is on top it redraws itself once a second and then posts MSG_IDLE_TICK to every process;
// the programs' message handlers draw their icons onto the screen, repainting the idle screen's
// own content under them with DrawCanvasRegion (a copy of that content is kept after each paint).
// Once every process has had the message, the screen with the icons is kept as the composed
// frame and presented; later redraws within that second show the composed frame, so the icons
// stay visible in the window and in screenshots.

#include <algorithm>
#include <cstring>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/ui/ui.h"

namespace fw {
namespace ui {
namespace {

const std::uint8_t kIdleBack[4] = {24, 40, 72, 100};
const std::uint8_t kIdleBand[4] = {40, 64, 112, 100};
const std::uint8_t kIdleText[4] = {240, 244, 255, 100};
const std::uint8_t kIdleMuted[4] = {170, 186, 214, 100};

struct IdleState {
  ProcessRoot_t root;
  Gui gui;
  Rect canvasRect;
  IdleItem item;
  bool open = false;                   // the GUI is in the stack
  std::uint64_t tick = 0;              // CallAt id of the next second, 0 when not ticking
  std::uint64_t serial = 0;            // tells a stale tick from the current one
  std::vector<std::uint8_t> own;       // the idle screen's own content, as last painted
  std::vector<std::uint8_t> composed;  // own content with the programs' icons
  bool composedValid = false;
  int width = 0, height = 0;  // of `own` and `composed`
};
IdleState idle;
std::uint64_t tickSerial = 0;  // survives resets, so a stale call never matches

WideString processName{u"Idle screen", 64};

int IdleMessage(ProcessRecord*, Message*) {
  return 1;
}
void IdleCreate(ProcessRecord*) {}
void IdleClose(ProcessRecord*) {}
const ProcessDescriptor kIdleProcess = {IdleMessage, IdleCreate, IdleClose, &processName};

std::size_t FrameBytes() {
  return std::size_t(internal::FramebufferWidth()) * internal::FramebufferHeight() * 4;
}

const char16_t* const kWeekdays[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                      u"Thursday", u"Friday", u"Saturday"};

int Weekday(int year, int month, int day) {
  // Sakamoto's rule; 0 is Sunday.
  static const int offsets[12] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  if (month < 1 || month > 12) return 0;
  if (month < 3) year -= 1;
  return ((year + year / 4 - year / 100 + year / 400 + offsets[month - 1] + day) % 7 + 7) % 7;
}

std::u16string TwoDigits(int v) {
  v = std::clamp(v, 0, 99);
  return {static_cast<char16_t>(u'0' + v / 10), static_cast<char16_t>(u'0' + v % 10)};
}

std::u16string Number(long v) {
  std::string s = std::to_string(v);
  return std::u16string(s.begin(), s.end());
}

// Paints the idle screen's own content straight into the framebuffer and keeps a copy of it.
void PaintOwn() {
  const int w = ScreenWidth();
  const int h = ScreenHeight();
  DrawFrame(0, 0, w - 1, h - 1, 0, 0, 0, nullptr, kIdleBack);
  TDate date;
  TTime time;
  GetDateTime(&date, &time);
  const int bandTop = h / 8;
  int clockFont = 16;
  while (clockFont > kListFont && FontHeight(clockFont) > h / 5) --clockFont;
  const int clockH = std::max(FontHeight(clockFont), 10);
  DrawFrame(0, bandTop, w - 1, bandTop + clockH + LineHeight(kListFont) * 2 + 6, 0, 0, 0, nullptr,
            kIdleBand);
  const std::u16string clock = TwoDigits(time.hour) + u":" + TwoDigits(time.min);
  const int cw = WideWidth(clock, clockFont);
  DrawWide(clock, std::max(0, (w - cw) / 2), bandTop + 2, w - 1, bandTop + 2 + clockH, clockFont, 0,
           kIdleText, nullptr);
  const std::u16string day = TwoDigits(date.day) + u"." + TwoDigits(date.month) + u"." +
                             Number(static_cast<long>(date.year));
  const int dayY = bandTop + 4 + clockH;
  const int dw = WideWidth(day, kListFont);
  DrawWide(day, std::max(0, (w - dw) / 2), dayY, w - 1, dayY + LineHeight(kListFont), kListFont, 0,
           kIdleText, nullptr);
  const std::u16string weekday =
      kWeekdays[Weekday(static_cast<int>(date.year), date.month, date.day)];
  const int wy = dayY + LineHeight(kListFont);
  const int ww = WideWidth(weekday, kListFont);
  DrawWide(weekday, std::max(0, (w - ww) / 2), wy, w - 1, wy + LineHeight(kListFont), kListFont, 0,
           kIdleMuted, nullptr);
  const std::uint8_t* fb = internal::Framebuffer();
  if (fb == nullptr) return;
  idle.own.assign(fb, fb + FrameBytes());
  idle.width = internal::FramebufferWidth();
  idle.height = internal::FramebufferHeight();
}

bool SameSize() {
  return idle.width == internal::FramebufferWidth() &&
         idle.height == internal::FramebufferHeight() && idle.own.size() == FrameBytes();
}

void AfterTick() {
  if (!idle.open || !IsGuiOnTop(idle.gui.id)) return;
  const std::uint8_t* fb = internal::Framebuffer();
  if (fb == nullptr || !SameSize()) return;
  idle.composed.assign(fb, fb + FrameBytes());
  idle.composedValid = true;
  RedrawScreen();
}

void Tick(std::uint64_t mine);

void ScheduleTick(std::uint64_t at) {
  const std::uint64_t mine = ++tickSerial;
  idle.serial = mine;
  idle.tick = internal::CallAt(at, [mine] { Tick(mine); });
}

void Tick(std::uint64_t mine) {
  if (mine != idle.serial) return;
  idle.tick = 0;
  if (!idle.open || !IsGuiOnTop(idle.gui.id)) return;
  ScheduleTick(CurrentTicks() + TICKS_PER_SECOND);
  idle.composedValid = false;
  PaintOwn();
  SendMessage(MMI_PROCESS_ID, MSG_IDLE_TICK, 0, 0);
  RunDeferred(AfterTick);
}

void StopTicking() {
  if (idle.tick != 0) internal::CancelAt(idle.tick);
  idle.tick = 0;
  idle.serial = 0;
}

// ---- GUI methods --------------------------------------------------------------------------------

void IdleRedraw(Gui* gui) {
  if (gui != &idle.gui || !idle.open) return;
  std::uint8_t* fb = internal::Framebuffer();
  if (idle.composedValid && fb != nullptr && SameSize() && idle.composed.size() == FrameBytes()) {
    std::memcpy(fb, idle.composed.data(), idle.composed.size());
    return;
  }
  PaintOwn();
}

void IdleGuiCreate(Gui* gui) {
  if (gui == &idle.gui) gui->state = 1;
}

void IdleFocus(Gui* gui) {
  if (gui != &idle.gui || !idle.open) return;
  gui->state = 2;
  idle.composedValid = false;
  StopTicking();
  ScheduleTick(CurrentTicks());  // the first second at once, so the icons appear
}

void IdleUnfocus(Gui* gui) {
  if (gui != &idle.gui) return;
  gui->state = 1;
  StopTicking();
  idle.composedValid = false;
}

void IdleGuiClose(Gui* gui) {
  if (gui != &idle.gui) return;
  gui->state = 0;
  StopTicking();
  idle.composedValid = false;
}

// The keys that leave the idle screen (the screen below comes back); it ignores the others.
enum class IdleAction : std::uint8_t { Leave };
constexpr KeyRow<IdleAction> kIdleRows[] = {
    {RED_BUTTON, KeyPress::Press, IdleAction::Leave},
    {RIGHT_SOFT, KeyPress::Press, IdleAction::Leave},
    {LEFT_SOFT, KeyPress::Press, IdleAction::Leave},
    {ENTER_BUTTON, KeyPress::Press, IdleAction::Leave},
    {GREEN_BUTTON, KeyPress::Press, IdleAction::Leave},
};
constexpr KeyTable<IdleAction> kIdleKeys{kIdleRows};

int IdleKey(Gui* gui, GuiMessage* message) {
  if (gui != &idle.gui || message == nullptr) return 0;
  return FindKeyAction(kIdleKeys, *message) == IdleAction::Leave ? 1 : 0;
}

void IdleDestroy(void* data, FreeFunction) {
  if (data != &idle.gui) return;
  idle.open = false;
  idle.gui.id = 0;
  idle.composedValid = false;
  if (ProcessRecord* p = FindProcess(idle.root.idleProcessId); p != nullptr) p->guiId = 0;
}

int AnswerZero() {
  return 0;
}

const GuiMethods kIdleMethods = {
    IdleRedraw, IdleGuiCreate, IdleGuiClose, IdleFocus,  IdleUnfocus,  //
    IdleKey,    nullptr,       IdleDestroy,  AnswerZero, AnswerZero,   //
    nullptr};

ProcessRecord* EnsureProcess() {
  EnsureUi();
  ProcessRecord* p = nullptr;
  if (idle.root.idleProcessId != 0) p = FindProcess(idle.root.idleProcessId);
  if (p == nullptr || p->descriptor != &kIdleProcess) {
    idle.root.idleProcessId = CreateProcess(&kIdleProcess);
    p = FindProcess(idle.root.idleProcessId);
  }
  if (p != nullptr) p->guiId = idle.open ? idle.gui.id : 0;
  return p;
}

}  // namespace

void ResetIdle() {
  StopTicking();
  const std::uint64_t keepSerial = tickSerial;
  idle.root = ProcessRoot_t{};
  idle.open = false;
  idle.gui.id = 0;
  idle.composedValid = false;
  idle.own.clear();
  idle.composed.clear();
  tickSerial = keepSerial;
}

}  // namespace ui

ProcessRoot_t* ProcessRoot() {
  ui::EnsureProcess();
  return &ui::idle.root;
}

void DrawCanvasRegion(void* canvas, int x1, int y1, int x2, int y2, int) {
  using namespace ui;
  // Only the shown idle screen's canvas: a stale one must not paint over another screen.
  if (canvas == nullptr || canvas != idle.item.canvas) return;
  if (!idle.open || !IsGuiOnTop(idle.gui.id)) return;
  std::uint8_t* fb = internal::Framebuffer();
  if (fb == nullptr) return;
  if (!SameSize()) PaintOwn();
  if (!SameSize()) return;
  const int w = idle.width;
  const int h = idle.height;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, w - 1);
  y2 = std::min(y2, h - 1);
  if (x1 > x2 || y1 > y2) return;
  for (int y = y1; y <= y2; ++y) {
    const std::size_t at = (std::size_t(y) * w + x1) * 4;
    std::memcpy(fb + at, idle.own.data() + at, std::size_t(x2 - x1 + 1) * 4);
  }
}

namespace host {

void ShowIdleScreen() {
  using namespace ui;
  ProcessRecord* p = EnsureProcess();
  if (p == nullptr) return;
  if (idle.open) {
    if (IsGuiOnTop(idle.gui.id)) return;
    // Covered by another screen since: it is opened afresh on top.
    CloseGui(idle.gui.id);
    if (idle.open) return;  // the kernel did not let it go
  }
  idle.gui = Gui{};
  SetRect(&idle.canvasRect, 0, 0, ScreenWidth() - 1, ScreenHeight() - 1);
  idle.item = IdleItem{};
  idle.item.canvas = &idle.canvasRect;
  idle.gui.canvas = &idle.canvasRect;
  idle.gui.methods = &kIdleMethods;
  idle.gui.freeFn = MemFreeAddress();
  idle.gui.flag2 = GUI_FLAG2_STANDARD;
  idle.gui.kind = "idle";
  idle.gui.itemData = &idle.item;
  idle.open = true;
  const int id = CreateGui(&idle.gui);
  idle.gui.id = id;
  idle.gui.process = idle.root.idleProcessId;
  if (ProcessRecord* q = FindProcess(idle.root.idleProcessId); q != nullptr) q->guiId = id;
}

}  // namespace host

}  // namespace fw
