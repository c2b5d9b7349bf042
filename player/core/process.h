// The player's run in its host, from main to the release of the program's own image: the player's
// process with the name the task list shows ("Cadenzo - track.mp3"), its main screen and that
// screen's rectangle, and whether the user asked to quit. The platform keeps pointers to the
// process's descriptor and name and to the screen's rectangle for as long as they are in use, so
// they keep their places for the life of the part, across resets too.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace player {

class Process {
 public:
  // Not running: no process, no screen, no quit asked for, an empty name.
  Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // ---- The run ----------------------------------------------------------------------------------
  // Between Begin and End.
  bool Running() const { return run_.running; }
  // The run begins with the program's own image, which is released last.
  void Begin(void* programImage);
  // The run is over; hands back the program's image for its release.
  void* End();

  // ---- The player's process ---------------------------------------------------------------------
  // The process id, 0 before the first creation.
  std::uint32_t ProcessId() const { return run_.processId; }
  // Creates the player's process (its handlers are the player's, its name the one kept here).
  void CreatePlayerProcess();
  // What the task list shows: the player's name, and ` - ` and the track's name when one is given.
  void UpdateName(const fw::WideString* trackName);
  const fw::WideString& Name() const { return name_; }

  // ---- The main screen --------------------------------------------------------------------------
  // The id of the player's main screen, 0 before it opens.
  std::uint32_t ScreenGuiId() const { return run_.screenGuiId; }
  // The main screen's rectangle.
  const fw::Rect& ScreenArea() const { return run_.screenArea; }
  // Opens `gui` (filled by the caller but for its canvas) as the player's main screen over
  // `area`; returns its id.
  int OpenScreen(fw::Gui* gui, const fw::Rect& area);

  // ---- Quitting ---------------------------------------------------------------------------------
  // The user asked to quit: the process ends at its next message.
  bool QuitRequested() const { return run_.quitRequested; }
  void RequestQuit() { run_.quitRequested = true; }

  // Back to the start state; the descriptor, the name and the rectangle keep their places.
  void Reset();

 private:
  // What a reset brings back to its start values in one step.
  struct RunState {
    fw::Rect screenArea;
    std::uint32_t processId = 0;
    std::uint32_t screenGuiId = 0;
    void* programImage = nullptr;
    bool quitRequested = false;
    bool running = false;
  };

  fw::WideString name_;
  fw::ProcessDescriptor descriptor_;
  RunState run_;
};

// ---- Start-up and shutdown (startup.cpp)
// --------------------------------------------------------- The player's process's creation and
// close handlers: the creation opens the main screen, the close defers ReleaseProgram.
void OnPlayerProcessCreated(fw::ProcessRecord* process);
void OnPlayerProcessClosed(fw::ProcessRecord* process);
// The clean-up after the player's process closed: keeps the session, stops the timers and
// playback, frees the playlists and texts and, last, the program's own image. Runs once per start.
void ReleaseProgram();
// The exit question's answer: 0 ("yes") asks the process to quit.
void QuitCallbackProc(int answer);
// Asks "Exit?" before quitting.
void DoExit();
// Frees `data` with `freeFn` (nothing without one): the screens' release method.
void FreeWith(void* data, fw::FreeFunction freeFn);

}  // namespace player
