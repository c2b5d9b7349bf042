// Playback: the track (starting, pausing, stopping it through the media player, the elapsed time),
// the sequence (which line plays next in each play mode), the volume and winding. What the other
// parts may call and read of it.
#pragma once

#include <cstdint>

#include "platform/platform.h"
#include "player/entry.h"

namespace player {

using fw::Timer;
using fw::WideString;

struct PlaybackState {
  std::int16_t playerHandle = -1;  // the media player's handle, -1: none
  PlayStatus status = PlayStatus::Stopped;
  std::int32_t lengthSeconds = 0;   // the track's length in whole seconds
  std::int32_t elapsedSeconds = 0;  // whole seconds played since the start event
  // The elapsed-time timer's first tick after the start only arms it; later ticks count.
  std::uint16_t firstSecondSkipped = 0;
  Timer elapsedTimer;
  char announced[256] = {};  // the last text sent to "Grantee"
  std::uint32_t seeks = 0;   // every jump of the position: seeking and winding
};
extern PlaybackState playback;

void PlayTrackFile(const WideString* track);
void TogglePlayback();
// As TogglePlayback, but a stopped player plays its played line again instead of the first one
// (the desktop's controls).
void TogglePlaybackResumingStopped();
void StopAllPlayback();
void PlayTrackUnderCursor();
// Starts the played line's track at `seconds` and pauses it there at once (a session coming
// back). Nothing starts when its file is missing.
void OpenPlayedTrackPaused(int seconds);
void ElapsedSecondTick();
void StopElapsedTimer(int reset);
int TrackLengthSeconds(const char* path);
PlayStatus CurrentPlayStatus();
// Acts on one media-player event (message 372's submessage).
void OnPlayerEvent(std::uint32_t submess);

constexpr int PLAY_MODE_RANDOM = 2;
constexpr int PLAY_MODE_LAST = 3;  // the modes are 0 play all, 1 repeat all, 2 random, 3 repeat one
struct SequenceState {
  std::uint16_t playmode = 0;
};
extern SequenceState sequence;

void NextTrackOrStop();
// The "next" command of the keys: a random track in random mode, else the next line.
void NextTrackInPlayMode();
// The play mode one step on (after the last comes the first) or one step back.
void StepPlayModeOn();
void StepPlayModeBack();
void NextTrack();
void RandomTrack();
void RepeatTrack();
void PreviousTrack();
void SetNextPlayed();
void PlayQueuedLine();
int random(int n);

struct VolumeState {
  std::uint16_t SoundVolume = 0;
  std::uint16_t volumeBeforeMute = 0;  // 0: not muted
  std::int32_t winding = 0;            // 1 while a wind key is held
  std::int16_t windDirection = 0;      // +1 towards the end, -1 towards the start
  std::int32_t windPositionMs = 0;     // the position applied when winding ends
  std::int32_t windAtBound = 0;        // 1 once winding has reached the start or the end
  Timer windTimer;
};
extern VolumeState volume;

void VolumeUp();
void VolumeDown();
void ToggleVolume();
// Moves the playing or paused track to that point (clamped to the track); a paused track stays
// paused. Nothing while stopped.
void SeekTrackTo(std::int64_t milliseconds);
void StartRewindToEnd();
void StartRewindToBegin();
void StartRewind();
void RewindStep();
void StopRewind();

}  // namespace player
