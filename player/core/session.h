// The session's keeper: it puts the last run's session back at the start, keeps the session with
// the host while the player runs, and hands it over at the end, once per run (the file's format
// and the capture of the player's state are in session.cpp). What the host set with
// SetSessionHooks (entry.h) is set once and survives a reset of the player; the run's state does
// not.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "player/entry.h"

namespace player {

class SessionKeeper {
 public:
  SessionKeeper() = default;
  SessionKeeper(const SessionKeeper&) = delete;
  SessionKeeper& operator=(const SessionKeeper&) = delete;

  // The host's hooks from now on.
  void SetHooks(SessionHooks hooks);

  // Puts the session the host offered back in place of the default playlists: its playlists,
  // cursors, played and queued lines, volume and play mode. False when there is none. The offer
  // is used once.
  bool Restore();
  // Once the player's process exists: opens the restored session's played track paused at its
  // position, and starts the watch.
  void RestorePlayback();

  // Keeps the session while the player runs (SessionHooks::keep): started with the player's
  // process (`restored`: the start put a session back, which the host holds already), stopped at
  // its end.
  void StartWatch(bool restored);
  void StopWatch();
  // A playlist's lines changed: the session is checked once the loop has done what is queued, so
  // that many lines added at once make one check.
  void NotePlaylistsEdited();
  // The watch's checks, from its timer and from the loop after an edit: the session goes to the
  // keep hook when it changed.
  void CheckOnTimer();
  void CheckAfterEdit();

  // Hands the session to the save hook, when the player runs and has not done so in this run.
  void SaveNow();

  // The run's part back to its start state; the host's hooks stay.
  void ResetRun();

 private:
  // What the host set.
  struct HookState {
    std::optional<Session> start;
    std::function<void(const std::string&)> save;
    std::function<void(const std::string&)> keep;
    bool dataFolderReadOnly = false;
  };
  struct LinesCut {
    int taken = 0;
    int offered = 0;
  };
  // One run's part: whether the session went out already, and the playback to put back once the
  // player's process exists.
  struct RunState {
    bool saved = false;
    bool playbackPending = false;
    int positionSeconds = 0;
    // While the player runs: the text last handed to `keep`, the check every interval and
    // whether a check after a playlist edit is queued on the loop.
    std::string keptText;
    fw::Timer keepTimer;
    bool keepQueued = false;
    bool restored = false;  // the start put a session back
    // The lines the session held and those the playlists took, when the limit cut some.
    LinesCut cut;
  };

  // Whether the session goes to the keep hook now.
  bool Keeping() const;
  void KeepIfChanged();

  HookState hooks_;
  RunState run_;
};

// The player's state as a session.
Session CaptureSession();

}  // namespace player
