// What the "Control" peer asks beyond the player's own four commands (toggle, stop, next,
// previous): play, pause, volume, seeking, the play mode, opening a path, quitting and coming to
// the front. The remote control and the desktop's media controls both arrive here, on the loop
// thread, as message 1010 from "Control"; each request does what the matching key or menu entry
// does, so the screen, the timers and the state document follow as they would.
#include <algorithm>
#include <cstring>

#include "platform/platform.h"
#include "player/dialogs/dialogs_state.h"
#include "player/player.h"

namespace player {

namespace {

constexpr int kMillisecondsPerSecond = 1000;

void Play() {
  if (playback.PlayingStatus != 2) TogglePlayback();
}

void Pause() {
  if (playback.PlayingStatus == 2) TogglePlayback();
}

void SetPlayMode(int mode) {
  if (mode < 0 || mode >= fw::CONTROL_PLAY_MODE_COUNT) return;
  sequence.playmode = mode;
  fw::RequestRedraw();
}

// Adds a file, a folder (as a tree) or a playlist's lines to the current playlist, as the file
// manager's green key does, and plays the first line added.
void Open(const char* phonePath) {
  if (phonePath == nullptr || phonePath[0] == 0) return;
  if (fw::FileStat(phonePath) < 0 && fw::IsDirectory(phonePath) == 0) {
    if (SHOW_POPUP != 0) fw::ShowMessage(1, lgp(TextId::CannotFindFile));
    return;
  }
  int current = store.CurrentPlaylist;
  // A playlist that lists the saved playlist files gives way to the added tracks.
  int before = store.HoldsTracks[current] == 0 ? 0 : store.LineCount[current];
  AddToCurrentPlaylist(phonePath);
  if (store.LineCount[current] > before) {
    store.CurrentTrack[current] = before + 1;
    PlayTrackUnderCursor();
  }
  fw::RequestRedraw();
}

void Raise() {
  static fw::IpcRecord record;  // read by "XTask" after this handler has returned
  record = fw::IpcRecord{ipc_xtask_name, ipc.ipc_my_name,
                         static_cast<std::intptr_t>(startup.MAINCSM_ID)};
  fw::SendMessage(fw::MMI_PROCESS_ID, fw::MSG_IPC, 2, reinterpret_cast<std::intptr_t>(&record));
}

}  // namespace

bool OnControlRequest(std::uint32_t submessage, std::intptr_t data) {
  switch (static_cast<fw::ControlRequest>(submessage)) {
    case fw::ControlRequest::PLAY:
      Play();
      return true;
    case fw::ControlRequest::PAUSE:
      Pause();
      return true;
    case fw::ControlRequest::SET_VOLUME:
      SetVolumeLevel(static_cast<int>(data));
      return true;
    case fw::ControlRequest::CHANGE_VOLUME:
      SetVolumeLevel(volume.SoundVolume +
                     static_cast<int>(std::clamp<std::intptr_t>(data, -fw::CONTROL_VOLUME_MAX,
                                                                fw::CONTROL_VOLUME_MAX)));
      return true;
    case fw::ControlRequest::SEEK_TO:
      SeekTrackTo(data);
      return true;
    case fw::ControlRequest::SEEK_BY:
      SeekTrackTo(static_cast<std::int64_t>(playback.elapsedSeconds) * kMillisecondsPerSecond + data);
      return true;
    case fw::ControlRequest::SET_PLAY_MODE:
      SetPlayMode(static_cast<int>(data));
      return true;
    case fw::ControlRequest::OPEN:
      Open(reinterpret_cast<const char*>(data));
      return true;
    case fw::ControlRequest::QUIT:
      startup.Quit_Required = 1;  // the handler ends the process, as the exit question's "yes"
      return true;
    case fw::ControlRequest::RAISE:
      Raise();
      return true;
    default:
      return false;
  }
}

}  // namespace player
