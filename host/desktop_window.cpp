// The desktop window: an SDL2 window that shows the phone's screen zoomed with nearest-neighbour
// scaling, and the keyboard as the phone's keys.
//
// The window is both the platform's screen output and its event source. Each presented frame is
// converted into a surface of the window's own pixel format and stretched onto the window's
// surface (software blits, shared memory on X11): no renderer, so no GPU stack is loaded to draw a
// few hundred pixels. The loop waits inside SDL_WaitEventTimeout until its next deadline or the
// next window event, so an idle player sleeps; other threads wake it with an SDL user event. SDL's
// dummy and offscreen drivers have no event wait of their own (SDL would poll every millisecond),
// so there the loop sleeps on a condition variable and polls SDL once per wake-up. Keys go to the
// desktop keyboard (desktop_keys.h), which key scripts share; SDL's own key repeats are ignored,
// since the kernel makes the long press from the hold.
//
// The mouse becomes the platform's pointer events in screen pixels: the zoom and the letterbox of
// the picture are taken off the button, motion and wheel coordinates. Motion events are asked of
// SDL only while a button is held (a drag), so moving the mouse over an idle player does not wake
// the loop. Media keys and dropped files go to the handlers the host gave; the window's close
// button is the firmware's window close.
#include "host/desktop_window.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "host/desktop_keys.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace host {
namespace {

constexpr std::size_t kBytesPerPixel = 4;  // presented frames are RGBA

fw::PointerButton PointerButtonOf(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return fw::PointerButton::Left;
    case SDL_BUTTON_MIDDLE:
      return fw::PointerButton::Middle;
    case SDL_BUTTON_RIGHT:
      return fw::PointerButton::Right;
    default:
      return fw::PointerButton::None;
  }
}

std::int64_t SteadyMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct SdlWindow {
  SDL_Window* window = nullptr;
  SDL_Surface* frame = nullptr;  // the phone's screen in the window surface's pixel format
  SDL_Rect picture{0, 0, 0, 0};  // where the zoomed screen lands in the window
  int zoom = 1;
  Uint32 wakeEvent = 0;
  bool sdlWaits = true;  // false: the video driver cannot wait for events (dummy, offscreen)
  std::mutex wakeMutex;
  std::condition_variable wakeSignal;
  bool woken = false;
  bool hasFrame = false;
  std::vector<std::uint8_t> shownFrame;  // the picture on the window, as it was presented
  std::array<int, 2> shownSize{0, 0};    // the window surface's size when it was last painted
  WindowHandlers handlers;
  std::unique_ptr<DesktopKeyboard> keyboard;             // made with the handlers
  fw::PointerButton dragging = fw::PointerButton::None;  // the button held since its press

  ~SdlWindow() {
    if (frame != nullptr) SDL_FreeSurface(frame);
    if (window != nullptr) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  // The largest whole zoom that fits the window, centred.
  void Layout(int windowWidth, int windowHeight, int width, int height) {
    zoom = std::max(1, std::min(windowWidth / width, windowHeight / height));
    picture = {(windowWidth - width * zoom) / 2, (windowHeight - height * zoom) / 2, width * zoom,
               height * zoom};
  }

  // Paints the whole window: the letterbox black, the picture zoomed (the first frame, and after
  // a resize or an exposure).
  void Show() {
    SDL_Surface* surface = SDL_GetWindowSurface(window);  // remade by SDL after a resize
    if (surface == nullptr) return;
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (frame != nullptr && hasFrame) {
      if (frame->format->format != surface->format->format) {
        SDL_FreeSurface(frame);  // the window moved to a screen of another format
        frame = nullptr;
        hasFrame = false;
      } else {
        Layout(surface->w, surface->h, frame->w, frame->h);
        SDL_Rect target = picture;
        SDL_BlitScaled(frame, nullptr, surface, &target);
      }
    }
    SDL_UpdateWindowSurface(window);
    shownSize = {surface->w, surface->h};
  }

  // A frame goes to the window as far as it differs from the one shown: a player's frame mostly
  // differs from the one before in a line of text or a bar, and often not at all. Only the rows
  // between the first and the last changed one are converted, zoomed and sent to the windowing
  // system.
  void Present(const std::uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width <= 0 || height <= 0) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    const Uint32 format = surface->format->format;
    const std::size_t rowBytes = static_cast<std::size_t>(width) * kBytesPerPixel;
    const std::size_t frameBytes = rowBytes * static_cast<std::size_t>(height);
    if (frame == nullptr || frame->w != width || frame->h != height ||
        frame->format->format != format) {
      if (frame != nullptr) SDL_FreeSurface(frame);
      frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, SDL_BITSPERPIXEL(format), format);
      hasFrame = false;
      if (frame == nullptr) return;
      SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    }
    const auto changedRow = [&](int row) {
      return std::memcmp(rgba + row * rowBytes, shownFrame.data() + row * rowBytes, rowBytes) != 0;
    };
    int first = 0;
    int last = height;
    const bool whole = !hasFrame || shownFrame.size() != frameBytes ||
                       shownSize != std::array<int, 2>{surface->w, surface->h};
    if (!whole) {
      while (first < height && !changedRow(first)) ++first;
      if (first == height) return;  // the window shows this picture already
      while (!changedRow(last - 1)) --last;
    }
    shownFrame.assign(rgba, rgba + frameBytes);
    SDL_ConvertPixels(width, last - first, SDL_PIXELFORMAT_RGBA32, rgba + first * rowBytes,
                      static_cast<int>(rowBytes), format,
                      static_cast<std::uint8_t*>(frame->pixels) + first * frame->pitch,
                      frame->pitch);
    hasFrame = true;
    if (whole) {
      Show();
      return;
    }
    SDL_Rect source{0, first, width, last - first};
    SDL_Rect target{picture.x, picture.y + first * zoom, width * zoom, (last - first) * zoom};
    SDL_BlitScaled(frame, &source, surface, &target);
    SDL_UpdateWindowSurfaceRects(window, &target, 1);
  }

  // Window pixels to screen pixels.
  void ToScreen(int windowX, int windowY, int* x, int* y) const {
    *x = (windowX - picture.x) / zoom;
    *y = (windowY - picture.y) / zoom;
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        fw::host::WindowClosed();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          fw::host::WindowClosed();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          ReleaseAll();
        } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                   e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
          Show();
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
      case SDL_MOUSEMOTION:
      case SDL_MOUSEWHEEL:
        HandleMouse(e);
        break;
      case SDL_DROPFILE:
        if (e.drop.file != nullptr) {
          if (handlers.drop) handlers.drop(e.drop.file);
          SDL_free(e.drop.file);
        }
        break;
      case SDL_KEYDOWN:
        if (e.key.repeat == 0) {
          keyboard->Down(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
        }
        break;
      case SDL_KEYUP:
        keyboard->Up(e.key.keysym.scancode);
        break;
      default:
        break;
    }
  }

  // Mouse events as pointer events in screen pixels; the wheel has no position of its own and
  // takes the pointer's.
  void HandleMouse(const SDL_Event& e) {
    fw::PointerEvent event;
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        event.button = PointerButtonOf(e.button.button);
        if (event.button == fw::PointerButton::None) return;
        event.action = e.button.clicks >= 2 && event.button == fw::PointerButton::Left
                           ? fw::PointerAction::DoubleClick
                           : fw::PointerAction::Press;
        ToScreen(e.button.x, e.button.y, &event.x, &event.y);
        dragging = event.button;
        SDL_EventState(SDL_MOUSEMOTION, SDL_ENABLE);
        break;
      case SDL_MOUSEBUTTONUP:
        event.button = PointerButtonOf(e.button.button);
        if (event.button == fw::PointerButton::None) return;
        event.action = fw::PointerAction::Release;
        ToScreen(e.button.x, e.button.y, &event.x, &event.y);
        if (event.button == dragging) StopDragging();
        break;
      case SDL_MOUSEMOTION:
        if (dragging == fw::PointerButton::None || e.motion.state == 0) {
          StopDragging();  // the button came up outside the window
          return;
        }
        event.action = fw::PointerAction::Drag;
        event.button = dragging;
        ToScreen(e.motion.x, e.motion.y, &event.x, &event.y);
        break;
      case SDL_MOUSEWHEEL: {
        int steps = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
        if (steps == 0) return;
        int windowX = 0, windowY = 0;
        SDL_GetMouseState(&windowX, &windowY);
        event.action = fw::PointerAction::Wheel;
        ToScreen(windowX, windowY, &event.x, &event.y);
        event.wheelSteps = steps;
        break;
      }
      default:
        return;
    }
    fw::host::Pointer(event);
  }

  // Motion matters only while a button is held: without one, SDL drops it before it could wake
  // the loop.
  void StopDragging() {
    dragging = fw::PointerButton::None;
    SDL_EventState(SDL_MOUSEMOTION, SDL_DISABLE);
  }

  // Waits for the deadline or an event; then handles every event that is waiting.
  void Wait(std::int64_t deadlineMicros) {
    if (!sdlWaits) {
      SDL_Event waiting;
      bool handled = false;
      while (SDL_PollEvent(&waiting) == 1) {
        Handle(waiting);
        handled = true;
      }
      if (handled) return;  // the loop looks at its work again before it sleeps
      {
        std::unique_lock lock(wakeMutex);
        wakeSignal.wait_until(
            lock, std::chrono::steady_clock::time_point(std::chrono::microseconds(deadlineMicros)),
            [this] { return woken; });
        woken = false;
      }
      SDL_Event e;
      while (SDL_PollEvent(&e) == 1) Handle(e);
      return;
    }
    const std::int64_t now = SteadyMicros();
    int timeoutMs = 0;
    if (deadlineMicros > now) {
      const std::int64_t left = deadlineMicros - now;
      timeoutMs = int(std::min<std::int64_t>(left / 1000 + 1, INT_MAX / 2));
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, timeoutMs) == 1) {
      Handle(e);
      while (SDL_PollEvent(&e) == 1) Handle(e);
    }
  }

  void Wake() {
    if (!sdlWaits) {
      {
        std::lock_guard lock(wakeMutex);
        woken = true;
      }
      wakeSignal.notify_one();
      return;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = wakeEvent;
    SDL_PushEvent(&e);
  }

  // A key released while the window had no focus never reaches us: release what is held.
  void ReleaseAll() {
    keyboard->ReleaseAll();
    StopDragging();
  }
};

// The window is shared by the two backends the platform holds; whichever is dropped last closes
// it.
class WindowOutput final : public fw::host::ScreenOutput {
 public:
  explicit WindowOutput(std::shared_ptr<SdlWindow> w) : w_(std::move(w)) {}
  void Present(const std::uint8_t* rgba, int width, int height) override {
    w_->Present(rgba, width, height);
  }
  void SetTitle(const std::string& title) override {
    SDL_SetWindowTitle(w_->window, title.c_str());
  }
  void Raise() override {
    SDL_ShowWindow(w_->window);
    SDL_RaiseWindow(w_->window);
  }

 private:
  std::shared_ptr<SdlWindow> w_;
};

class WindowEvents final : public fw::host::EventSource {
 public:
  explicit WindowEvents(std::shared_ptr<SdlWindow> w) : w_(std::move(w)) {}
  void Wait(std::int64_t deadlineMicros) override { w_->Wait(deadlineMicros); }
  void Wake() override { w_->Wake(); }

 private:
  std::shared_ptr<SdlWindow> w_;
};

}  // namespace

bool OpenDesktopWindow(int scale, WindowHandlers handlers) {
  scale = std::clamp(scale, 1, 16);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The host ends the programs itself on SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // The first click on an unfocused window already counts.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  // The window surface through the windowing system's own shared memory, not a GL texture.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;

  auto w = std::make_shared<SdlWindow>();
  w->keyboard = std::make_unique<DesktopKeyboard>(handlers);
  w->handlers = std::move(handlers);
  const int width = fw::internal::FramebufferWidth(), height = fw::internal::FramebufferHeight();
  w->window = SDL_CreateWindow("Cadenzo", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               width * scale, height * scale, SDL_WINDOW_RESIZABLE);
  if (w->window == nullptr || SDL_GetWindowSurface(w->window) == nullptr) return false;
  w->Layout(width * scale, height * scale, width, height);
  w->sdlWaits = DesktopDisplayIsReal();
  w->wakeEvent = SDL_RegisterEvents(1);
  if (w->wakeEvent == Uint32(-1)) w->wakeEvent = SDL_USEREVENT;
  SDL_StopTextInput();
  SDL_EventState(SDL_TEXTINPUT, SDL_DISABLE);
  SDL_EventState(SDL_TEXTEDITING, SDL_DISABLE);
  SDL_EventState(SDL_MOUSEMOTION, SDL_DISABLE);  // enabled while a button is held
  SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
  w->Show();

  fw::host::SetScreenOutput(std::make_unique<WindowOutput>(w));
  fw::host::SetEventSource(std::make_unique<WindowEvents>(w));
  return true;
}

bool DesktopDisplayIsReal() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 &&
         std::strcmp(driver, "dummy") != 0;
}

bool DisplayNamedInEnvironment() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] != '\0') return true;
  }
  return false;
}

std::string KeyboardHelp(bool forPlayer) {
  const std::string mouse =
      forPlayer ? "Mouse: click the skin's buttons, rows, progress bar and volume; double click a "
                  "row to\n"
                  "  play it; the wheel moves the cursor (over the volume: the volume); right "
                  "click opens\n"
                  "  the menu. Drop files or folders on the window to add them to the playlist.\n"
                : "Mouse: click a row, an element or a colour to choose it; drag an element to "
                  "move it,\n"
                  "  a corner of the progress bar or the scroll bar to resize it; the wheel steps "
                  "the\n"
                  "  chosen value.\n";
  if (!forPlayer) {
    return "Keys:\n"
           "  F1                    the left command at the bottom of the screen\n"
           "  F2                    the right command at the bottom of the screen (back)\n"
           "  F4, Escape            back, or leave (asks first)\n"
           "  Enter                 open the chosen row, or accept\n"
           "  arrows                choose a row; change the value or position\n"
           "  0-9, keypad 0-9       enter digits\n"
           "  Ctrl+Z                undo (F4 or Escape held: undo too)\n"
           "  Ctrl+Y, Ctrl+Shift+Z  redo\n" +
           mouse;
  }
  return "Keys on the player's screen (the default key map, czkeys.cfg; F10 or ? shows what\n"
         "they do at any moment):\n"
         "  F1                    menu\n"
         "  F2, F4, Escape        exit (asks first)\n"
         "  F3                    load the default playlists\n"
         "  Enter                 play the line under the cursor\n"
         "  Up, Down              cursor up / down (held: it runs)\n"
         "  Left, Right           previous / next of the five playlists\n"
         "  0                     stop\n"
         "  1, 3 (held)           wind back / forward\n"
         "  2, 8                  six lines up / down\n"
         "  4, 6                  previous / next track\n"
         "  5                     play / pause (after stop: the first line)\n"
         "  7                     clear the playlist\n"
         "  9                     file manager\n"
         "  *, keypad *, Shift+8  mute; held: playlist edit mode\n"
         "  #, keypad /, Shift+3  play mode; held: key lock\n"
         "On every screen:\n"
         "  Space                 play / pause; held: next track\n"
         "  +, =, PageUp          volume up; held: next track\n"
         "  -, PageDown           volume down; held: previous track\n"
         "  Home                  idle screen (the player keeps running)\n"
         "  F10, ?                key help of the screen shown\n"
         "  media keys            play/pause, stop, next, previous, mute, volume\n"
         "In menus and dialogs: Up/Down choose, Enter or F1 opens, F2 or Escape goes back.\n" +
         mouse;
}

}  // namespace host
