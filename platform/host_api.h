// What a host (desktop, headless, the test phone) uses to run the platform: backends chosen at
// start, drive mapping, the program registry, the event loop on the real or the virtual clock,
// key input, and a look at what the phone shows. Programs never include this header.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace fw::host {

// ---- Backends -----------------------------------------------------------------------------

// Where frames go: the desktop window, or nowhere (headless). Called on the loop thread.
struct ScreenOutput {
  virtual ~ScreenOutput() = default;
  // rgba: width * height * 4 bytes, row by row, opacity 255.
  virtual void Present(const std::uint8_t* rgba, int width, int height) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void Raise() {}
};

// Where the real loop waits: the desktop host polls its window here, the headless host sleeps.
// Wait returns when `deadline` (a steady-clock time in microseconds) has passed or Wake was
// called from another thread. It may deliver key input through fw::host::KeyDown/KeyUp.
struct EventSource {
  virtual ~EventSource() = default;
  virtual void Wait(std::int64_t deadlineMicros) = 0;
  virtual void Wake() = 0;
};

void SetScreenOutput(std::unique_ptr<ScreenOutput> output);  // nullptr: headless
void SetEventSource(std::unique_ptr<EventSource> source);    // nullptr: plain sleeping

// ---- Start and reset ------------------------------------------------------------------------

// Brings the whole platform back to its start state: no processes, GUIs, timers, hooks, drives,
// popups or players; the virtual clock at 0. Tests call it between cases.
void Reset();
void UseVirtualClock();  // time moves only through Advance()
void UseRealClock();
bool VirtualClock();
void SetScreenSize(int width, int height);
// Audio: the device through SDL2, or a null sink paced by the clock. UseDeviceAudio returns false
// (and the null sink is used) when no device can be opened.
bool UseDeviceAudio();
void UseNullAudio();
// Audio written to a WAV file (16-bit stereo, 44.1 kHz) instead of a device: exactly what the
// device would play, on whichever clock is in force. Dropped (and the file completed) by the next
// Use*Audio or Reset. False when the file cannot be written.
bool UseCaptureAudio(const std::string& wavPath);
// Times the device found no sound ready while a track was playing.
std::uint64_t AudioUnderruns();
// The process is about to exit: the device falls silent at once and is closed by the system with
// the process. (Closing it through SDL waits for the device's buffer to drain, up to a second.)
void LeaveAudioDeviceToExit();

// ---- Drives -----------------------------------------------------------------------------------

// The drive that a host maps to the whole file system ("/"), so that any file the user names
// (on the command line, by a drop, the remote or the desktop's media controls) has a phone path
// and stays in playlists and the session: 9:\home\me\song.mp3. The drives a user maps (0..4) win
// for the paths inside them; no list of drives shows it.
constexpr int FILE_SYSTEM_DRIVE = 9;

void MapDrive(int drive, const std::string& hostFolder);
void UnmapDrives();
std::string DriveFolder(int drive);  // empty when unmapped
// The host path of a phone path, or empty when the path is refused (unmapped drive, "..", ...).
std::string HostPath(const char* phonePath);
// The phone path of a host path inside a mapped drive, or empty.
std::string PhonePath(const std::string& hostPath);
// FileWriteWhole for a host path. False (with the reason in `error`) when the old file, if any,
// was left as it was.
bool WriteFileWhole(const std::string& hostPath, const void* bytes, std::size_t length,
                    std::string* error);

// ---- Programs -------------------------------------------------------------------------------

using ProgramMain = int (*)(const char* programPath, const char* parameter);
// A program runs when a path whose file name is `fileName` is executed (ExecuteFile) or when the
// host starts it. `onUnload` runs when the program's image is released.
void RegisterProgram(const std::string& fileName, const std::string& title, ProgramMain main,
                     std::function<void()> onUnload = {});
// Starts a registered program by its file name with a parameter (copied, kept alive while the
// program runs). Returns false when no such program is registered.
bool StartProgram(const std::string& fileName, const char* parameter);
bool ProgramRunning(const std::string& fileName);
int RunningProgramCount();

// ---- Names the host gives the platform, which knows no program by name (they outlive resets)

// The process that the remote control's commands are addressed to (peer "Control").
void SetControlTarget(const std::string& processName);
// The window title while the process of the top screen has no name.
void SetDefaultTitle(const std::string& title);
// The phone folder ("0:\Programs\") whose programs StartProgram starts: a program's main gets
// this folder and its file name as its path.
void SetProgramFolder(const std::string& phoneFolder);

// ---- Skin previews ------------------------------------------------------------------------------

// How the host draws a skin's main screen for the skin editor's preview (fw::AskSkinPreview): the
// skin folder `skinFolder` (a host path) with its file `fileName` holding `bytes`; the picture as
// PNG bytes, empty when it could not be drawn. Called on a worker thread, or on the loop with the
// virtual clock. Without a drawer no preview is drawn.
using SkinPreviewDrawer =
    std::function<std::string(const std::string& skinFolder, const std::string& fileName,
                              const std::vector<std::uint8_t>& bytes)>;
void SetSkinPreviewDrawer(SkinPreviewDrawer drawer);
// True while a preview asked for is being drawn.
bool SkinPreviewPending();

// ---- The loop ---------------------------------------------------------------------------------

// Delivers posted messages, GUI events, deferred calls and due timers until nothing is left to
// do at the current time. Never moves the virtual clock.
void RunUntilIdle();
// Virtual clock: lets `ticks` pass, firing every timer in order at its own time.
void Advance(std::uint64_t ticks);
// The same for a typed duration (Advance(Ticks{100}), Advance(1s)), rounded to whole ticks.
template <class Rep, class Period>
void Advance(std::chrono::duration<Rep, Period> time) {
  Advance(static_cast<std::uint64_t>(std::chrono::round<Ticks>(time).count()));
}
// Real clock: runs until no program is left or Quit() is called; sleeps between events.
void RunLoop();
void Quit();
bool QuitRequested();

// ---- File descriptors serviced by the loop ----------------------------------------------------

// Watches `fd` for the poll(2) `events` (POLLIN, POLLOUT). Whenever it is ready, `onReady` runs
// on the loop thread with the poll(2) result, in order with messages and timers (a helper thread
// only waits and posts; it runs no host code). The descriptor is not watched again until onReady
// has returned the events to wait for next; 0 ends the watch. The caller keeps the descriptor
// open while it is watched. Returns the watch's id (0 when it cannot be watched). Loop thread.
int WatchFd(int fd, short events, std::function<short(short revents)> onReady);
// Changes what a watch waits for (e.g. POLLOUT while output is queued). Loop thread.
void SetWatchEvents(int watchId, short events);
// Ends a watch; its callback does not run afterwards. Loop thread. Reset ends every watch.
void UnwatchFd(int watchId);

// ---- Keys ---------------------------------------------------------------------------------------

// One press (403) and, while held, one long press (405) LONG_PRESS_TICKS later (about 0.6 s);
// KeyUp releases (404). Events go through the key hooks first, then to the top GUI.
constexpr int LONG_PRESS_TICKS = 130;
void KeyDown(int key);
void KeyUp(int key);
void ShowIdleScreen();  // the host's Home key
// A pointer event (see PointerEvent) for the GUI on top; queued like a key and delivered on the
// loop thread to that GUI's pointer method. Presses, double clicks and wheel turns outside the
// screen are dropped; drags and releases outside it arrive at the nearest edge.
void Pointer(const PointerEvent& event);
// Letters typed on the desktop's keyboard (UTF-8), queued like a key and delivered on the loop
// thread to the top GUI's text method; a GUI without one ignores them.
void TypeText(const std::string& utf8);
// The desktop window was closed: the firmware closes the first program's screens, as when the
// phone closes the player's screen (message 152 follows).
void WindowClosed();

// ---- What the phone shows ------------------------------------------------------------------

// The current screen as RGBA (width * height * 4), drawn fresh.
std::vector<std::uint8_t> Snapshot(int* width, int* height);
bool SaveScreenPng(const std::string& hostFile);
// "menu", "dialog", "question", "idle", a GUI's own kind, or "other".
std::string TopKind();
int TopGuiIdForState();
std::vector<std::string> PopupHistory();  // UTF-8, oldest first
std::string NowPlaying();                 // the last text sent to "Grantee", UTF-8
std::string ProcessName(int id);          // UTF-8

// ---- Other hosts on the same data root ------------------------------------------------------

// Opens the control socket for this data root (private to the user). False when another host
// already serves it.
bool StartControlSocket(const std::string& dataRoot);
void StopControlSocket();
// Sends one remote command ("toggle", "stop", "next", "prev", "status") to the host of that
// data root; the reply text comes back. False when no host serves the root.
bool SendRemoteCommand(const std::string& dataRoot, const std::string& command, std::string* reply);
// The host answers "status" with this.
void SetStatusProvider(std::function<std::string()> provider);
// Commands the platform does not know itself ("set KEY VALUE") go to this provider first, on the
// loop thread: its reply ("ok", a value, "error: ..."), or empty when the command is not its own.
void SetCommandProvider(std::function<std::string(const std::string& command)> provider);
// The host answers the command `verb` (with or without an argument after a space) with what
// `answer` returns for the argument; on the loop thread. An empty function removes the verb.
void SetCommandAnswer(const std::string& verb,
                      std::function<std::string(const std::string& argument)> answer);

}  // namespace fw::host
