// Volume and winding. The volume runs 0..14 through the keys (15 only from the configuration);
// mute keeps the volume it replaced in volumeBeforeMute (0 = not muted). Winding pauses the
// firmware player, moves the shown elapsed time by STEP_REW seconds every SPEED_REW ticks, holds at
// the start and at the end of the track, and applies the position reached once, when the key is
// released.
#include <algorithm>

#include "player/playback/playback_internal.h"
#include "player/player.h"

namespace player {

VolumeState volume;

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;

void ApplyVolume(int level) {
  if (playback.playerHandle != -1) fw::PlayerSetVolume(playback.playerHandle, level);
}

}  // namespace

void SeekTrackTo(std::int64_t milliseconds) {
  if (playback.status == PlayStatus::Stopped || playback.playerHandle == -1) return;
  CancelRewind();
  std::int64_t end =
      static_cast<std::int64_t>(std::max(playback.lengthSeconds, 0)) * kMillisecondsPerSecond;
  std::int64_t target = std::clamp<std::int64_t>(milliseconds, 0, end);
  bool paused = playback.status == PlayStatus::Paused;
  StopElapsedTimer(0);
  fw::PlayerSetPosition(playback.playerHandle, static_cast<int>(target));
  playback.seeks++;
  playback.elapsedSeconds = static_cast<int>(target / kMillisecondsPerSecond);
  playback.firstSecondSkipped = 1;
  if (paused) {
    fw::PlayerPause(
        playback.playerHandle);  // setting the position plays on; a paused track stays so
  } else {
    playback.status = PlayStatus::Playing;
    fw::StartTimer(&playback.elapsedTimer, fw::TICKS_PER_SECOND, ElapsedSecondTick);
  }
  fw::RequestRedraw();
}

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
  if (volume.volumeBeforeMute != 0) {
    volume.SoundVolume = volume.volumeBeforeMute;
    volume.volumeBeforeMute = 0;
    ApplyVolume(volume.SoundVolume);
  } else {
    volume.volumeBeforeMute = volume.SoundVolume;
    volume.SoundVolume = 0;
    ApplyVolume(0);
  }
  fw::RequestRedraw();
}

void StartRewindToEnd() {
  if (playback.status == PlayStatus::Stopped) return;
  volume.windDirection = 1;
  SetSkinButton(SkinButton::Next, ButtonLook::Winding);
  StartRewind();
}

void StartRewindToBegin() {
  if (playback.status == PlayStatus::Stopped) return;
  volume.windDirection = -1;
  SetSkinButton(SkinButton::Previous, ButtonLook::Winding);
  StartRewind();
}

void StartRewind() {
  if (playback.playerHandle == -1) return;
  if (playback.status == PlayStatus::Playing) {
    volume.winding = 1;
    fw::PlayerPause(playback.playerHandle);
    StopElapsedTimer(0);
    RewindStep();
  } else if (playback.status == PlayStatus::Paused) {
    volume.winding = 1;
    RewindStep();
  }
}

void RewindStep() {
  StopMarquee();
  if (volume.windAtBound == 0) {
    std::int64_t target = static_cast<std::int64_t>(playback.elapsedSeconds) +
                          static_cast<std::int64_t>(volume.windDirection) * STEP_REW;
    if (target < 1) {
      volume.windPositionMs = 0;
      playback.elapsedSeconds = 0;
      volume.windAtBound = 1;
    } else {
      if (target > 2000000) target = 2000000;  // milliseconds stay within 32 bits
      volume.windPositionMs = static_cast<std::int32_t>(1000 * target);
      playback.elapsedSeconds = volume.windPositionMs / 1000;
    }
  }
  if (playback.elapsedSeconds >= playback.lengthSeconds) {
    playback.elapsedSeconds = playback.lengthSeconds;
    volume.windAtBound = 1;
  }
  fw::RequestRedraw();
  // A period below one tick would rewind forever within one moment.
  fw::StartTimer(&volume.windTimer, SPEED_REW > 0 ? SPEED_REW : 1, RewindStep);
}

void StopRewind() {
  if (volume.winding == 0) return;
  volume.windAtBound = 0;
  fw::PlayerSetPosition(playback.playerHandle, volume.windPositionMs);
  playback.seeks++;
  playback.status = PlayStatus::Playing;
  ElapsedSecondTick();
  volume.winding = 0;
  fw::StopTimer(&volume.windTimer);
}

void CancelRewind() {
  if (volume.winding == 0) return;
  volume.winding = 0;
  volume.windAtBound = 0;
  fw::StopTimer(&volume.windTimer);
}

}  // namespace player
