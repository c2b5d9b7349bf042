// What the platform's own modules (kernel, gfx, ui, media, hosts) offer each other. Programs never
// include this header.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/platform.h"

namespace fw::internal {

// ---- Kernel -------------------------------------------------------------------------------------

// Runs fn on the loop thread at the given tick (of the clock in force). Returns an id for
// CancelAt. Used for the platform's own timing: long presses, popup expiry, media events.
std::uint64_t CallAt(std::uint64_t tick, std::function<void()> fn);
void CancelAt(std::uint64_t id);
// Posts a message from any thread (audio threads) and wakes the loop.
void PostFromAnyThread(int process, int msg, std::uint32_t submess, std::intptr_t data);
// Runs fn on the loop thread soon; callable from any thread.
void RunOnLoop(std::function<void()> fn);
// Each module registers how to bring itself back to its start state; host::Reset runs them.
void AddResetHook(std::function<void()> hook);
// Called once after every full redraw of the top GUI, to draw popups and other overlays.
void SetOverlayPainter(std::function<void()> painter);
// Called after every redraw, once the frame has been presented (start-up measurements).
void SetFrameObserver(std::function<void()> observer);
// More observers called after every redraw (after the one above), in the order added. Returns
// an id for RemoveFrameObserver. Reset removes them all.
int AddFrameObserver(std::function<void()> observer);
void RemoveFrameObserver(int id);
// Runs one remote-control command (toggle, stop, next, prev, play, pause, volume, seek, mode,
// open, quit, raise, status; see cadenzo-remote) in this host as
// the control socket does, and gives the reply ("ok", the status text, or "error: ...").
std::string ControlCommand(const std::string& command);
// Answers everything one client sent on the control socket before closing its side, as the
// socket's server does on the loop thread: the command line cut out of the bytes (capped in
// length), an inter-process message from another host ("ipc" lines) or one of the commands above.
std::string AnswerControlBytes(const std::string& received);
// Makes this host a second host on a data root whose first host serves the control socket:
// inter-process messages (1010) then also travel to that host. Empty: no longer.
void ForwardIpcTo(const std::string& dataRoot);

// The platform's configuration editor for ".bcfg" files (ExecuteFile opens it). Returns 1 when
// it opened.
int OpenConfigEditor(const char* phonePath);

// ---- Drawing target
// -------------------------------------------------------------------------------

// The framebuffer: RGBA, width * height * 4, opacity always 255. gfx draws into it; the kernel
// presents it after a redraw.
std::uint8_t* Framebuffer();
int FramebufferWidth();
int FramebufferHeight();
void ResizeFramebuffer(int width, int height);
void ClearFramebuffer();

// How many times text drawing has asked fontconfig for a fallback font (once per character the
// main font lacks).
int FallbackFontLookups();

// ---- Files
// ------------------------------------------------------------------------------------------

// The host path of a phone path, or empty when refused (same as host::HostPath).
std::string ResolvePath(const char* phonePath);

// ---- Texts
// ------------------------------------------------------------------------------------------

// An 8-bit text as UTF-8: as it is when it is valid UTF-8, else read as Windows-1251.
std::string EightBitToUtf8(const std::string& text);
// Equal when only the case of ASCII letters differs; other bytes must match exactly.
bool SameIgnoringAsciiCase(const std::string& a, const std::string& b);

}  // namespace fw::internal
