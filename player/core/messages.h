// The player's messages: what it says to other programs and hears from them through message
// 1010 (the platform's inter-process messages, addressed to a process by its name), and the idle
// time after which it ends itself.
//
// The player
//   - announces its start to its own name; a copy that already runs answers with its process id,
//     and this copy then hands that id to "XTask" and ends (CheckDoubleRun);
//   - answers another starting copy's announcement with its own process id;
//   - takes the requests of "Control" (the remote control, the desktop's media controls);
//   - names the playing track to "Grantee" and asks "XTask" to bring it to the front.
// The announcement is the one message whose answer the player reads, so it is the one record the
// part keeps; every other message is posted with a record of its own (fw::PostIpc), so messages
// posted in one turn never share a record.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "player/entry.h"

namespace player {

constexpr const char* ipc_xtask_name = "XTask";
constexpr const char* ipc_grantee_name = "Grantee";
constexpr const char* ipc_control_name = "Control";

// The player's name in an array of its own: the address tells the player's own announcement from
// another copy's.
struct OwnName {
  char text[32] = {};
  OwnName() { fw::FormatText(text, sizeof text, "%s", PROGRAM_NAME); }
};

class Messages {
 public:
  Messages() = default;
  Messages(const Messages&) = delete;
  Messages& operator=(const Messages&) = delete;

  // The name the player's messages carry as their sender ("Cadenzo").
  const char* OwnName() const { return ownName_.text; }

  // ---- Message 1010 to the player's process ---------------------------------------------------
  // Another copy's announcement gets this process's id; the player's own, seen by everyone, runs
  // the double-start check; the requests of "Control" act. Messages for others are left alone.
  void ReceiveIpc(const fw::Message& message);

  // ---- The double start -----------------------------------------------------------------------
  // Announces this start to every copy of the player (the main process's creation).
  void AnnounceStart();
  // Runs once the announcement has been seen by everyone: when a copy answered, asks "XTask" to
  // bring that copy to the front, shows "Already Started!" and ends this one.
  void CheckDoubleRun();
  // The process id a running copy answered this start's announcement with; none while none did.
  std::optional<int> AnnouncementAnswer() const;
  // This copy ends because another one runs: it must not tell the name receiver that nothing
  // plays, nor keep a session, while the running copy plays on.
  bool EndsForRunningCopy() const { return endsForRunningCopy_; }

  // ---- Requests to the platform's peers -------------------------------------------------------
  // Asks "XTask" to bring the player's screen and the window to the front.
  void BringPlayerToFront();
  // Asks "XTask" to bring the player to the front unless its screen is on top already.
  void BringPlayerToFrontIfHidden();
  // The last request to bring a copy of the player to the front, as sent; receiver and sender
  // are null before the first.
  struct RaiseRequest {
    const char* receiver = nullptr;
    const char* sender = nullptr;
    int processId = 0;  // the copy whose screen comes to the top
  };
  const RaiseRequest& LastRaise() const { return lastRaise_; }
  // Sends the track's name (zero-terminated UTF-8, cut to 1023 bytes at a whole character) to
  // "Grantee"; the message carries its own copy.
  void SendNowPlaying(const char* utf8);
  // Tells "Grantee" that nothing plays (while the settings send the track's name).
  void SendNothingPlaying();

  // ---- Auto exit --------------------------------------------------------------------------------
  // One 15-second period without a key on the player's screen has passed (the first one at the
  // start): ends the player once the setting's minutes are over, else waits for the next period.
  // Nothing while the setting is 0.
  void CountIdlePeriod();
  // A key was pressed: while the player's screen is on top, the idle time starts again.
  void NoteUserActivity();
  // The settings were read again: the idle time starts again, and the periods are counted if the
  // new setting asks for it.
  void RestartIdleTime();
  void StopAutoExit();
  bool AutoExitRuns() const { return fw::IsTimerRunning(&autoExitTimer_) != 0; }
  std::uint32_t IdlePeriods() const { return idlePeriods_; }

  // The timer stopped, every message forgotten: the start state.
  void Reset();

 private:
  void PostRaise(int processId);

  player::OwnName ownName_;
  // The announcement of this start (IpcSubmessage::Announce): a running copy writes its process
  // id into its answer.
  fw::IpcRecord announcement_;
  RaiseRequest lastRaise_;
  fw::Timer autoExitTimer_;
  std::uint32_t idlePeriods_ = 0;  // 15-second periods without a key on the player's screen
  bool endsForRunningCopy_ = false;
};

// A request from "Control": the remote control and the desktop's media controls
// (remote_control.cpp). Submessages that are no request of theirs do nothing.
void OnRemoteRequest(fw::IpcSubmessage request, const fw::IpcPayload& payload);

// The player process's message method: 1010 to the messages part, the end of the process when
// asked, the configuration reload, the idle-screen icon and the media player's events.
int OnPlayerMessage(fw::ProcessRecord* process, fw::Message* message);

}  // namespace player
