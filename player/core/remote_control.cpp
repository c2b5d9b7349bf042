// What the "Control" peer asks of the player: the remote control and the desktop's media
// controls both arrive here, on the loop thread, as message 1010 from "Control". Whatever one of
// the player's actions does is asked for as that action, from ActionSource::Remote (which the
// key lock does not hold back), so the screen, the timers and the state document follow as they
// do for a key. What no action does in one go is made of actions (a volume step or a play mode
// reached step by step) or done by the part that owns it (seeking by playback, opening by the
// playlist store, quitting and coming to the front by the program).
#include <algorithm>
#include <string>

#include "platform/platform.h"
#include "player/core/lang.h"
#include "player/dialogs/file_manager.h"
#include "player/input/actions.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;

// The skin button an action draws pressed; a remote request has no release to put it back up.
SkinButton ButtonOf(Action action) {
  switch (action) {
    case Action::NextTrack:
      return SkinButton::Next;
    case Action::PreviousTrack:
      return SkinButton::Previous;
    case Action::StepPlayMode:
      return SkinButton::Mode;
    default:
      return SkinButton::None;
  }
}

void Request(Action action) {
  RequestAction(action, ActionSource::Remote);
  Program().input.SetButtonLook(ButtonOf(action), ButtonLook::Up);
  fw::RequestRedraw();
}

bool IsPlaying() {
  return Program().playback.Status() == PlayStatus::Playing;
}

// The play mode by steps of the mode switch (it goes round all of them).
void StepPlayModeTo(int mode) {
  if (mode < 0 || mode >= fw::CONTROL_PLAY_MODE_COUNT) return;
  for (int steps = 0;
       steps < fw::CONTROL_PLAY_MODE_COUNT && static_cast<int>(Program().playback.Mode()) != mode;
       ++steps) {
    Request(Action::StepPlayMode);
  }
}

// Adds a file, a folder (as a tree) or a playlist's lines to the current playlist, as the file
// manager's green key does, and plays the first line added. The answer says when nothing was
// added (an error), and how many lines were loaded of how many when a full playlist left some out.
void Open(const char* phonePath) {
  if (phonePath == nullptr || phonePath[0] == 0) return;
  if (fw::FileStat(phonePath) < 0 && fw::IsDirectory(phonePath) == 0) {
    if (Program().config.ShowPopups())
      fw::ShowMessage(fw::MESSAGE_NOTICE, LangText(TextId::CannotFindFile));
    fw::AnswerControlRequest("error: nothing was added: the file cannot be found");
    return;
  }
  const int current = Program().playlists.Current();
  // A playlist that lists the saved playlist files gives way to the added tracks.
  const int before =
      Program().playlists.HoldsTracks(current) ? Program().playlists.LineCount(current) : 0;
  const LinesAdded result = AddToCurrentPlaylist(phonePath);
  if (Program().playlists.LineCount(current) > before) {
    Program().playlists.SetCursor(current, before + 1);
    Request(Action::PlayTrackUnderCursor);
  }
  fw::RequestRedraw();
  const int offered = result.added + result.leftOut;
  if (result.added == 0 && result.leftOut > 0) {
    const std::string answer = "error: nothing was added: the playlist is full (" +
                               std::to_string(Program().playlists.LineCount(current)) + " lines; " +
                               CutText(CutCount::Lines, 0, offered) + ")";
    fw::AnswerControlRequest(answer.c_str());
  } else if (result.added == 0) {
    fw::AnswerControlRequest("error: nothing was added: nothing there can be played");
  } else if (result.leftOut > 0) {
    fw::AnswerControlRequest(("ok: " + CutText(CutCount::Lines, result.added, offered)).c_str());
  }
}

}  // namespace

void OnRemoteRequest(fw::IpcSubmessage request, const fw::IpcPayload& payload) {
  switch (request) {
    case fw::IpcSubmessage::TogglePlayback:
      Request(Action::TogglePlayback);
      break;
    case fw::IpcSubmessage::StopPlayback:
      Request(Action::StopPlayback);
      break;
    case fw::IpcSubmessage::NextTrack:
      Request(Action::NextTrack);
      break;
    case fw::IpcSubmessage::PreviousTrack:
      Request(Action::PreviousTrack);
      break;
    case fw::IpcSubmessage::Play:
      if (!IsPlaying()) Request(Action::TogglePlayback);
      break;
    case fw::IpcSubmessage::Pause:
      if (IsPlaying()) Request(Action::TogglePlayback);
      break;
    case fw::IpcSubmessage::SetVolume:
      if (const auto* volume = std::get_if<fw::IpcVolumeStep>(&payload)) {
        StepVolumeTo(std::clamp(volume->step, 0, fw::CONTROL_VOLUME_MAX), ActionSource::Remote);
      }
      break;
    case fw::IpcSubmessage::ChangeVolume:
      if (const auto* volume = std::get_if<fw::IpcVolumeChange>(&payload)) {
        const int change =
            std::clamp(volume->steps, -fw::CONTROL_VOLUME_MAX, fw::CONTROL_VOLUME_MAX);
        StepVolumeTo(std::clamp(Program().playback.Volume() + change, 0, fw::CONTROL_VOLUME_MAX),
                     ActionSource::Remote);
      }
      break;
    case fw::IpcSubmessage::SeekTo:
      if (const auto* seek = std::get_if<fw::IpcSeekPosition>(&payload)) {
        Program().playback.SeekTo(seek->milliseconds);
      }
      break;
    case fw::IpcSubmessage::SeekBy:
      if (const auto* seek = std::get_if<fw::IpcSeekOffset>(&payload)) {
        Program().playback.SeekTo(static_cast<std::int64_t>(Program().playback.ElapsedSeconds()) *
                                      kMillisecondsPerSecond +
                                  seek->milliseconds);
      }
      break;
    case fw::IpcSubmessage::SetPlayMode:
      if (const auto* mode = std::get_if<fw::IpcPlayMode>(&payload)) StepPlayModeTo(mode->mode);
      break;
    case fw::IpcSubmessage::Open:
      if (const auto* path = std::get_if<fw::IpcPath>(&payload)) Open(path->utf8.c_str());
      break;
    case fw::IpcSubmessage::Quit:
      // The handler ends the process, as the exit question's "yes".
      Program().process.RequestQuit();
      break;
    case fw::IpcSubmessage::Raise:
      Program().messages.BringPlayerToFront();
      break;
    default:
      break;
  }
}

}  // namespace player
