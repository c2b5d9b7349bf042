// The GUI stack and the keys. GUIs are full-screen; the top one has the focus, gets the keys and
// is the one drawn. Creating a GUI unfocuses the one below, pushes the new one and calls its
// create and focus methods. Closing one calls its close method, then releases the record through
// its destroy method with the free function stored in it, gives the focus to the new top and
// tells every process with message 152 and the GUI's id.
//
// A key event goes to the key hooks first (a hook answering 2 consumes it), then to the top GUI's
// key method (1 closes that GUI); after the method the GUI's process also gets the event as a
// message (number = 403/404/405, submessage = key code). A key held for 130 ticks (about 0.6 s)
// gives exactly one long press 405 before its release.
//
// A pointer event (the desktop's mouse) goes to the top GUI's pointer method only, queued like a
// key; the hooks never see it. Screens turn clicks into key presses or into what their keys do.
//
// A redraw clears the framebuffer, runs the top GUI's redraw method, then the overlay painter
// (popups), then presents the frame to the screen output, under the title of the top screen's
// process (or the host's default title).
#include <algorithm>

#include "platform/kernel/kernel.h"

namespace fw {

using kernel::kstate;

namespace kernel {

namespace {

// The window title while the top screen's process has no name; the host names it, it outlives
// resets.
std::string defaultTitle;

struct Output {
  std::unique_ptr<host::ScreenOutput> screen;
  std::function<void()> overlay;
  std::function<void()> frameObserver;
  std::vector<std::pair<int, std::function<void()>>> moreObservers;  // by id, in order
  int nextObserverId = 1;
};
Output& output() {
  static Output value;
  return value;
}

Gui* FindGui(int id) {
  for (Gui* g : kstate.guis) {
    if (g->id == id) return g;
  }
  return nullptr;
}

template <typename Method, typename... Args>
void CallMethod(Gui* gui, Method method, Args... args) {
  if (gui == nullptr || gui->methods == nullptr) return;
  auto fn = gui->methods->*method;
  if (fn == nullptr) return;
  int saved = kstate.current;
  kstate.current = gui->process;
  fn(gui, args...);
  kstate.current = saved;
}

void Release(Gui* gui) {
  if (gui->methods != nullptr && gui->methods->destroy != nullptr) {
    gui->methods->destroy(gui, gui->freeFn);
  } else if (gui->freeFn != nullptr) {
    gui->freeFn(gui);
  }
}

void Close(Gui* gui) {
  auto it = std::find(kstate.guis.begin(), kstate.guis.end(), gui);
  if (it == kstate.guis.end()) return;
  bool wasTop = gui == kstate.guis.back();
  kstate.guis.erase(it);
  int id = gui->id;
  CallMethod(gui, &GuiMethods::close);
  Release(gui);
  if (wasTop && !kstate.guis.empty()) CallMethod(kstate.guis.back(), &GuiMethods::focus);
  Post(MMI_PROCESS_ID, MSG_GUI_DESTROYED, 0, id);
  RequestRedraw();
}

void LongPress(int key) {
  for (HeldKey& h : kstate.held) {
    if (h.key == key) h.longPress = 0;
  }
  DispatchKey(key, LONG_PRESS);
}

}  // namespace

void RedrawNow() {
  if (kstate.redrawing) return;
  kstate.redrawing = true;
  internal::ClearFramebuffer();
  Gui* top = TopGui();
  CallMethod(top, &GuiMethods::redraw);
  if (output().overlay) output().overlay();
  kstate.redrawing = false;
  // A request made while drawing is met by this very frame (a redraw method that asks for
  // another redraw must not keep the loop busy forever).
  kstate.redrawPending = false;
  if (output().screen) {
    std::string title = top != nullptr ? host::ProcessName(top->process) : std::string();
    if (title.empty()) title = defaultTitle;
    if (title != kstate.title) {
      kstate.title = title;
      output().screen->SetTitle(title);
    }
    const std::uint8_t* frame = internal::Framebuffer();
    if (frame != nullptr) {
      output().screen->Present(frame, internal::FramebufferWidth(), internal::FramebufferHeight());
    }
  }
  if (output().frameObserver) output().frameObserver();
  // A copy: an observer may remove itself or another.
  auto observers = output().moreObservers;
  for (auto& [id, observer] : observers) observer();
}

void CloseGuisOfProcess(int process) {
  for (;;) {
    auto it = std::find_if(kstate.guis.rbegin(), kstate.guis.rend(),
                           [process](Gui* g) { return g->process == process; });
    if (it == kstate.guis.rend()) return;
    Close(*it);
  }
}

void BringProcessToFront(int process) {
  ProcessRecord* record = FindProcess(process);
  if (record == nullptr) return;
  Gui* gui = FindGui(record->guiId);
  if (gui == nullptr) {
    // No main GUI named in the record: its topmost GUI.
    for (Gui* g : kstate.guis) {
      if (g->process == process) gui = g;
    }
  }
  if (gui != nullptr && gui != kstate.guis.back()) {
    CallMethod(kstate.guis.back(), &GuiMethods::unfocus);
    kstate.guis.erase(std::find(kstate.guis.begin(), kstate.guis.end(), gui));
    kstate.guis.push_back(gui);
    CallMethod(gui, &GuiMethods::focus);
    RequestRedraw();
  }
  if (output().screen) output().screen->Raise();
}

void ResetGuis() {
  std::vector<Gui*> guis;
  guis.swap(kstate.guis);
  for (auto it = guis.rbegin(); it != guis.rend(); ++it) Release(*it);
  kstate.nextGuiId = 1;
  output().moreObservers.clear();
}

void DispatchKey(int key, int kind) {
  auto hooks = kstate.hooks;  // a hook may remove itself
  for (auto [hook, process] : hooks) {
    int saved = kstate.current;
    kstate.current = process;
    int answer = hook(key, kind);
    kstate.current = saved;
    if (answer == KEY_HOOK_CONSUMED) return;
  }
  Gui* top = TopGui();
  if (top == nullptr || top->methods == nullptr || top->methods->key == nullptr) return;
  GuiMessage message;
  message.kind = static_cast<std::int16_t>(kind);
  message.key = key;
  int process = top->process;
  int id = top->id;
  int saved = kstate.current;
  kstate.current = process;
  int answer = top->methods->key(top, &message);
  kstate.current = saved;
  // The key method may have closed its GUI itself, which releases the record: look it up by id.
  if (answer == 1) {
    if (Gui* still = FindGui(id)) Close(still);
  }
  if (process != 0) Post(process, kind, static_cast<std::uint32_t>(key), 0);
  RequestRedraw();
}

void DispatchPointer(const PointerEvent& event) {
  Gui* top = TopGui();
  if (top == nullptr || top->pointer == nullptr) return;
  const int id = top->id;
  const int saved = kstate.current;
  kstate.current = top->process;
  const int answer = top->pointer(top, &event);
  kstate.current = saved;
  if (answer == 1) {
    if (Gui* still = FindGui(id)) Close(still);
  }
  RequestRedraw();
}

void DispatchText(const std::string& utf8) {
  Gui* top = TopGui();
  if (top == nullptr || top->text == nullptr) return;
  const int id = top->id;
  const int saved = kstate.current;
  kstate.current = top->process;
  const int answer = top->text(top, utf8.c_str());
  kstate.current = saved;
  if (answer == 1) {
    if (Gui* still = FindGui(id)) Close(still);
  }
  RequestRedraw();
}

}  // namespace kernel

// ---- GUIs --------------------------------------------------------------------------------------

int CreateGui(Gui* gui) {
  if (gui == nullptr) return 0;
  gui->id = kstate.nextGuiId++;
  gui->process = kstate.current;
  if (!kstate.guis.empty()) kernel::CallMethod(kstate.guis.back(), &GuiMethods::unfocus);
  kstate.guis.push_back(gui);
  kernel::CallMethod(gui, &GuiMethods::create);
  if (!kstate.guis.empty() && kstate.guis.back() == gui) {
    kernel::CallMethod(gui, &GuiMethods::focus);
  }
  RequestRedraw();
  return gui->id;
}

void CloseGui(int id) {
  if (Gui* gui = kernel::FindGui(id)) kernel::Close(gui);
}

int IsGuiOnTop(int id) {
  return !kstate.guis.empty() && kstate.guis.back()->id == id ? 1 : 0;
}

Gui* TopGui() {
  return kstate.guis.empty() ? nullptr : kstate.guis.back();
}

int TopGuiId() {
  return kstate.guis.empty() ? 0 : kstate.guis.back()->id;
}

void* GuiItemData(Gui* gui, int index) {
  return gui != nullptr && index == 2 ? gui->itemData : nullptr;
}

void RequestRedraw() {
  kstate.redrawPending = true;
}

void RedrawScreen() {
  kernel::RedrawNow();
}

void DisableIdleTimer() {}

// ---- Keys
// -----------------------------------------------------------------------------------------

void AddKeyHook(KeyHook hook) {
  if (hook == nullptr) return;
  for (auto& [h, process] : kstate.hooks) {
    if (h == hook) return;
  }
  kstate.hooks.emplace_back(hook, kstate.current);
}

void RemoveKeyHook(KeyHook hook) {
  std::erase_if(kstate.hooks, [hook](const auto& entry) { return entry.first == hook; });
}

void KeypadLock() {}
void KeypadUnlock() {}

namespace internal {

void SetOverlayPainter(std::function<void()> painter) {
  kernel::output().overlay = std::move(painter);
}

void SetFrameObserver(std::function<void()> observer) {
  kernel::output().frameObserver = std::move(observer);
}

int AddFrameObserver(std::function<void()> observer) {
  int id = kernel::output().nextObserverId++;
  kernel::output().moreObservers.emplace_back(id, std::move(observer));
  return id;
}

void RemoveFrameObserver(int id) {
  std::erase_if(kernel::output().moreObservers,
                [id](const auto& entry) { return entry.first == id; });
}

}  // namespace internal

namespace host {

void SetDefaultTitle(const std::string& title) {
  kernel::defaultTitle = title;
}

void SetScreenOutput(std::unique_ptr<ScreenOutput> output) {
  kernel::output().screen = std::move(output);
  kstate.title.clear();
}

void KeyDown(int key) {
  for (const kernel::HeldKey& h : kstate.held) {
    if (h.key == key) return;  // already down: a held key is not pressed again
  }
  kernel::HeldKey held;
  held.key = key;
  held.longPress =
      internal::CallAt(CurrentTicks() + host::LONG_PRESS_TICKS, [key] { kernel::LongPress(key); });
  kstate.held.push_back(held);
  kernel::QueueItem item;
  item.call = [key] { kernel::DispatchKey(key, KEY_DOWN); };
  kstate.queue.push_back(std::move(item));
}

void KeyUp(int key) {
  auto it = std::find_if(kstate.held.begin(), kstate.held.end(),
                         [key](const kernel::HeldKey& h) { return h.key == key; });
  if (it == kstate.held.end()) return;
  if (it->longPress != 0) internal::CancelAt(it->longPress);
  kstate.held.erase(it);
  kernel::QueueItem item;
  item.call = [key] { kernel::DispatchKey(key, KEY_UP); };
  kstate.queue.push_back(std::move(item));
}

void Pointer(const PointerEvent& event) {
  const bool outside =
      event.x < 0 || event.y < 0 || event.x >= ScreenWidth() || event.y >= ScreenHeight();
  // A drag or a release that has left the screen still belongs to the press that began it: it
  // arrives at the nearest edge.
  if (outside && event.action != PointerAction::Drag && event.action != PointerAction::Release) {
    return;
  }
  PointerEvent onScreen = event;
  onScreen.x = std::clamp(event.x, 0, ScreenWidth() - 1);
  onScreen.y = std::clamp(event.y, 0, ScreenHeight() - 1);
  kernel::QueueItem item;
  item.call = [onScreen] { kernel::DispatchPointer(onScreen); };
  kstate.queue.push_back(std::move(item));
}

void TypeText(const std::string& utf8) {
  if (utf8.empty()) return;
  kernel::QueueItem item;
  item.call = [utf8] { kernel::DispatchText(utf8); };
  kstate.queue.push_back(std::move(item));
}

void WindowClosed() {
  int process = kernel::FirstRunningProgramProcess();
  if (process == 0) {
    Quit();
    return;
  }
  kernel::CloseGuisOfProcess(process);
  // A program that does not end with its screen still must not keep the host alive.
  internal::CallAt(CurrentTicks() + 2 * TICKS_PER_SECOND, [] { Quit(); });
}

std::string TopKind() {
  Gui* top = TopGui();
  return top != nullptr && top->kind != nullptr ? top->kind : "other";
}

int TopGuiIdForState() {
  return TopGuiId();
}

}  // namespace host

}  // namespace fw
