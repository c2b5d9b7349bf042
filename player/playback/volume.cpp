// Volume, seeking and winding. Winding pauses the firmware player, moves the shown elapsed time by
// the wind step in seconds every wind-speed ticks, holds at the start and at the end of the track,
// and applies the position reached once, when the key is released.
#include <algorithm>

#include "player/playback/playback.h"
#include "player/player.h"
#include "player/program.h"

namespace player {

namespace {

constexpr std::int64_t kMillisecondsPerSecond = 1000;
// Winding stops at this many seconds, so that its position in milliseconds stays within 32 bits.
constexpr std::int64_t kMostWindingSeconds = 2000000;

}  // namespace

// The winding timer's callback takes no object, so it reaches the playback part through Program();
// each firing takes one more WindStep, which arms the timer again.
void Playback::WindTimerFired() {
  Program().playback.WindStep();
}

void Playback::ApplyVolume(int level) {
  if (track_.playerHandle != -1) fw::PlayerSetVolume(track_.playerHandle, level);
}

void Playback::SeekTo(std::int64_t milliseconds) {
  // Nothing to seek for a stopped track or a track without a firmware player handle.
  if (track_.status == PlayStatus::Stopped || track_.playerHandle == -1) return;
  // Winding is dropped first, without applying its position, so that its timer cannot later
  // overwrite the position set here.
  CancelWinding();
  const std::int64_t end =
      static_cast<std::int64_t>(std::max(track_.lengthSeconds, 0)) * kMillisecondsPerSecond;
  const std::int64_t target = std::clamp<std::int64_t>(milliseconds, 0, end);
  const bool paused = track_.status == PlayStatus::Paused;
  // The elapsed clock stops before the position moves; below, it restarts only for a track that is
  // not paused.
  StopElapsedTimer(false);
  fw::PlayerSetPosition(track_.playerHandle, static_cast<int>(target));
  track_.seeks++;
  track_.elapsedSeconds = static_cast<int>(target / kMillisecondsPerSecond);
  track_.firstSecondSkipped = true;
  if (paused) {
    // Setting the position plays on; a paused track stays so.
    fw::PlayerPause(track_.playerHandle);
  } else {
    // Any status other than Paused (Stopped returned above) leaves here as Playing, with the
    // elapsed clock ticking once a second.
    track_.status = PlayStatus::Playing;
    fw::StartTimer(&track_.elapsedTimer, fw::TICKS_PER_SECOND, ElapsedTimerFired);
  }
  fw::RequestRedraw();
}

void Playback::VolumeUp() {
  // The level stops at KEY_VOLUME_MAX, but it is sent to the player and redrawn even when it is
  // already there.
  if (volume_.level < KEY_VOLUME_MAX) volume_.level++;
  ApplyVolume(volume_.level);
  fw::RequestRedraw();
}

void Playback::VolumeDown() {
  // The level stops at 0 rather than wrapping round in its unsigned field.
  if (volume_.level != 0) volume_.level--;
  ApplyVolume(volume_.level);
  fw::RequestRedraw();
}

void Playback::ToggleMute() {
  // A non-zero beforeMute marks the muted state. Example: at level 5, muting stores 5 and sets 0,
  // and the next toggle restores 5. Muting at level 0 stores 0, so the next toggle mutes again
  // instead of restoring.
  if (volume_.beforeMute != 0) {
    volume_.level = volume_.beforeMute;
    volume_.beforeMute = 0;
    ApplyVolume(volume_.level);
  } else {
    volume_.beforeMute = volume_.level;
    volume_.level = 0;
    ApplyVolume(0);
  }
  fw::RequestRedraw();
}

void Playback::SetVolume(int level, int beforeMute) {
  // Only stores both values (narrowed to 16 bits); nothing reaches the firmware player until the
  // next ApplyVolume.
  volume_.level = static_cast<std::uint16_t>(level);
  volume_.beforeMute = static_cast<std::uint16_t>(beforeMute);
}

void Playback::StartWindingToEnd() {
  if (track_.status == PlayStatus::Stopped) return;
  Program().input.SetButtonLook(SkinButton::Next, ButtonLook::Winding);
  StartWinding(1);
}

void Playback::StartWindingToStart() {
  if (track_.status == PlayStatus::Stopped) return;
  Program().input.SetButtonLook(SkinButton::Previous, ButtonLook::Winding);
  StartWinding(-1);
}

void Playback::StartWinding(int direction) {
  // The direction is stored before the handle check, so it changes even when winding does not
  // start.
  winding_.direction = static_cast<std::int16_t>(direction);
  if (track_.playerHandle == -1) return;
  // A playing track is paused and its clock stopped; a paused one is already still; any other
  // status does not wind. The first step is taken at once rather than after one timer period.
  if (track_.status == PlayStatus::Playing) {
    winding_.active = true;
    fw::PlayerPause(track_.playerHandle);
    StopElapsedTimer(false);
    WindStep();
  } else if (track_.status == PlayStatus::Paused) {
    winding_.active = true;
    WindStep();
  }
}

void Playback::WindStep() {
  Program().screen.View().StopMarquee();
  // Once a bound is reached, steps stop moving the time, but the timer keeps running until
  // StopWinding or CancelWinding.
  if (!winding_.atBound) {
    // Example: 60 seconds elapsed, a wind step of 10, direction -1 gives a target of 50, so
    // positionMs becomes 50000.
    std::int64_t target =
        static_cast<std::int64_t>(track_.elapsedSeconds) +
        static_cast<std::int64_t>(winding_.direction) * Program().config.WindStep();
    // A target of 0 or below holds at the start. Example: 5 seconds elapsed and a backward step of
    // 10 gives -5, which becomes 0.
    if (target < 1) {
      winding_.positionMs = 0;
      track_.elapsedSeconds = 0;
      winding_.atBound = true;
    } else {
      target = std::min(target, kMostWindingSeconds);
      winding_.positionMs = static_cast<std::int32_t>(kMillisecondsPerSecond * target);
      track_.elapsedSeconds =
          static_cast<std::int32_t>(winding_.positionMs / kMillisecondsPerSecond);
    }
  }
  // Example: a 180-second track at 175 seconds with a step of 10 gives a target of 185. positionMs
  // keeps 185000, while the shown time holds at 180.
  if (track_.elapsedSeconds >= track_.lengthSeconds) {
    track_.elapsedSeconds = track_.lengthSeconds;
    winding_.atBound = true;
  }
  fw::RequestRedraw();
  // A period below one tick would wind forever within one moment.
  fw::StartTimer(&winding_.timer,
                 Program().config.WindSpeed() > 0 ? Program().config.WindSpeed() : 1,
                 WindTimerFired);
}

bool Playback::WindingClockRuns() const {
  return fw::IsTimerRunning(&winding_.timer) != 0;
}

void Playback::StopWinding() {
  // Without an active wind there is no position to apply. atBound is cleared so that the next wind
  // moves again.
  if (!winding_.active) return;
  winding_.atBound = false;
  // The position reached is applied to the firmware player once, and the track then counts as
  // Playing even if it was paused before winding.
  fw::PlayerSetPosition(track_.playerHandle, winding_.positionMs);
  track_.seeks++;
  track_.status = PlayStatus::Playing;
  OnElapsedSecond();
  winding_.active = false;
  fw::StopTimer(&winding_.timer);
}

void Playback::CancelWinding() {
  // Drops the wind without applying positionMs; the firmware player stays where and as it was.
  if (!winding_.active) return;
  winding_.active = false;
  winding_.atBound = false;
  fw::StopTimer(&winding_.timer);
}

}  // namespace player
