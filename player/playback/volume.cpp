// Volume and winding. The volume runs 0..14 through the keys (15 only from the configuration);
// mute keeps the volume it replaced in SVforToggle (0 = not muted). Winding pauses the firmware
// player, moves the shown elapsed time by STEP_REW seconds every SPEED_REW ticks, holds at the
// start and at the end of the track, and applies the position reached once, when the key is
// released.
#include "player/playback/playback_internal.h"
#include "player/player.h"

namespace player {

VolumeState volume;

namespace {

void ApplyVolume(int level) {
  if (playback.phandle != -1) fw::PlayerSetVolume(playback.phandle, level);
}

}  // namespace

void VolumeUp() {
  if (volume.SoundVolume < 14) volume.SoundVolume++;
  ApplyVolume(volume.SoundVolume);
  fw::RequestRedraw();
}

void VolumeDown() {
  if (volume.SoundVolume != 0) volume.SoundVolume--;
  ApplyVolume(volume.SoundVolume);
  fw::RequestRedraw();
}

void ToggleVolume() {
  if (volume.SVforToggle != 0) {
    volume.SoundVolume = volume.SVforToggle;
    volume.SVforToggle = 0;
    ApplyVolume(volume.SoundVolume);
  } else {
    volume.SVforToggle = volume.SoundVolume;
    volume.SoundVolume = 0;
    ApplyVolume(0);
  }
  fw::RequestRedraw();
}

void StartRewindToEnd() {
  if (playback.PlayingStatus == 0) return;
  volume.ModeRew = 1;
  ui.N_keypressed = 2;
  StartRewind();
}

void StartRewindToBegin() {
  if (playback.PlayingStatus == 0) return;
  volume.ModeRew = -1;
  ui.P_keypressed = 2;
  StartRewind();
}

void StartRewind() {
  if (playback.phandle == -1) return;
  if (playback.PlayingStatus == 2) {
    volume.IsRewind = 1;
    fw::PlayerPause(playback.phandle);
    StopTMR(0);
    DoRewinded();
  } else if (playback.PlayingStatus == 1) {
    volume.IsRewind = 1;
    DoRewinded();
  }
}

void DoRewinded() {
  DisableScroll();
  if (volume.StopCount == 0) {
    std::int64_t target = static_cast<std::int64_t>(playback.tm) +
                          static_cast<std::int64_t>(volume.ModeRew) * STEP_REW;
    if (target < 1) {
      volume.mlsc = 0;
      playback.tm = 0;
      volume.StopCount = 1;
    } else {
      if (target > 2000000) target = 2000000;  // milliseconds stay within 32 bits
      volume.mlsc = static_cast<std::int32_t>(1000 * target);
      playback.tm = volume.mlsc / 1000;
    }
  }
  if (playback.tm >= playback.ln) {
    playback.tm = playback.ln;
    volume.StopCount = 1;
  }
  fw::RequestRedraw();
  // A period below one tick would rewind forever within one moment.
  fw::StartTimer(&volume.tmr_rew, SPEED_REW > 0 ? SPEED_REW : 1, DoRewinded);
}

void StopRewind() {
  if (volume.IsRewind == 0) return;
  volume.StopCount = 0;
  fw::PlayerSetPosition(playback.phandle, volume.mlsc);
  playback.PlayingStatus = 2;
  EXT_REDRAW();
  volume.IsRewind = 0;
  fw::StopTimer(&volume.tmr_rew);
}

void CancelRewind() {
  if (volume.IsRewind == 0) return;
  volume.IsRewind = 0;
  volume.StopCount = 0;
  fw::StopTimer(&volume.tmr_rew);
}

}  // namespace player
