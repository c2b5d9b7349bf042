// Playback: the track (starting, pausing, stopping it through the media player, the elapsed time),
// the sequence (which line of the played playlist plays next in each play mode), the volume and
// winding. Every change goes through the operations below, which keep these rules:
//
// - at most one media-player handle is held (-1: none); a stopped track's handle stays until the
//   next track starts;
// - the status never claims a track that does not play; the elapsed seconds count what was
//   played since the start event (paused time not counted) and never pass the track's length;
// - the volume runs 0..14 through the keys (15 only from the configuration); a mute keeps the
//   volume it replaced, and unmuting brings it back;
// - winding holds the track paused, moves the shown time and applies the position reached once,
//   when it ends; it ends whenever its track is stopped or replaced.
#pragma once

#include <cstdint>
#include <set>

#include "platform/path_text.h"
#include "platform/platform.h"
#include "player/entry.h"

namespace player {

class Playlists;

// What comes after a track that has ended. The numbers are those of the configuration, the
// session file and the remote control.
enum class PlayMode : std::uint8_t { PlayAll = 0, RepeatAll = 1, Random = 2, RepeatOne = 3 };
constexpr int PLAY_MODE_COUNT = 4;
// The mode of that number; false when the number names none.
bool PlayModeOfNumber(int number, PlayMode* mode);

// Draws line numbers for the random play mode from the clock and a generator of our own, mixed at
// every draw, so that two draws within one clock tick still differ.
class RandomLines {
 public:
  // A number 1..lines (1 when there are none).
  int Draw(int lines);

 private:
  static constexpr std::uint32_t kSeed = 0x9E3779B9u;
  std::uint32_t state_ = kSeed;
};

// The volume the keys step up to (the configuration may set one more).
constexpr int KEY_VOLUME_MAX = 14;

class Playback {
 public:
  // Playback runs in the played playlist of `playlists`, which it reads and moves the played line
  // of.
  explicit Playback(Playlists& playlists) : playlists_(playlists) {}
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // ---- Looking at it --------------------------------------------------------------------------
  PlayStatus Status() const { return track_.status; }
  int ElapsedSeconds() const { return track_.elapsedSeconds; }
  int LengthSeconds() const { return track_.lengthSeconds; }
  // Every jump of the position so far: seeking and winding.
  std::uint32_t Seeks() const { return track_.seeks; }
  // The media player's handle of the track (-1: none), for asking it the sound's position.
  int PlayerHandle() const { return track_.playerHandle; }
  int Volume() const { return volume_.level; }
  // The volume a mute replaced; 0 when not muted.
  int VolumeBeforeMute() const { return volume_.beforeMute; }
  PlayMode Mode() const { return mode_; }
  bool IsWinding() const { return winding_.active; }
  // True once winding has reached the start or the end of the track.
  bool WindingAtBound() const { return winding_.atBound; }
  // The position that winding applies when it ends, in milliseconds.
  int WindingPositionMs() const { return winding_.positionMs; }
  // True while the elapsed time is counted (the track plays).
  bool ElapsedClockRuns() const;
  // True while winding moves the shown time on.
  bool WindingClockRuns() const;

  // ---- The track ------------------------------------------------------------------------------
  // Plays `track` (a line's phone path); a missing file hands on to the line after it, until one
  // plays or the played playlist ends.
  void PlayTrack(const fw::WideString* track);
  // Stopped: the played playlist's first line plays; paused: it plays on; playing: it pauses.
  void TogglePlayback();
  // As TogglePlayback, but a stopped player plays its played line again instead of the first one
  // (the desktop's controls).
  void TogglePlaybackResumingStopped();
  // Stops the track, its winding and its elapsed time.
  void StopAll();
  // The cursor line of the current playlist plays; in a list of playlist files, that playlist
  // opens.
  void PlayCursorLine();
  // Starts the played line's track at `seconds` and pauses it there at once (a session coming
  // back). Nothing starts when its file is missing.
  void OpenPlayedTrackPaused(int seconds);
  // Acts on one media-player event (the player message's submessage: handle and event).
  void OnPlayerEvent(std::uint32_t submessage);
  // What the screen shows of a track when none plays: the status and the clock as given, no
  // media player asked (pictures of the main screen and of the idle icon drawn for a state).
  void ShowTrackState(PlayStatus status, int elapsedSeconds, int lengthSeconds);

  // ---- The sequence ---------------------------------------------------------------------------
  // The "next" command of the keys: a random track in random mode, else the next line.
  void NextInPlayMode();
  // The next line (the queued one first; after the last comes the first) plays.
  void Next();
  // The line before plays (before the first comes the last).
  void Previous();
  void SetPlayMode(PlayMode mode);
  // The play mode one step on (after the last comes the first) or one step back.
  void StepPlayModeOn();
  void StepPlayModeBack();

  // ---- Volume, seeking and winding ------------------------------------------------------------
  void VolumeUp();
  void VolumeDown();
  // Mutes, or brings back the volume a mute replaced.
  void ToggleMute();
  // The volume and the one a mute replaced (0: not muted) as given, the track's sound with them
  // (the configuration's default at the start, a session coming back).
  void SetVolume(int level, int beforeMute = 0);
  // Moves the playing or paused track to that point (clamped to the track); a paused track stays
  // paused. Nothing while stopped.
  void SeekTo(std::int64_t milliseconds);
  // Winding towards the end or the start begins (while a track plays or is paused).
  void StartWindingToEnd();
  void StartWindingToStart();
  // Winding ends: the track plays on from the position reached.
  void StopWinding();

  // The player's process goes: the track stops, and no timer of playback runs on.
  void EndRun();
  // The media player's handle is forgotten: a new player process starts with none.
  void ForgetMediaPlayer() { track_.playerHandle = -1; }

  // Back to the start state: no track, no timers, volume 0, play all.
  void Reset();

 private:
  struct Track {
    std::int16_t playerHandle = -1;
    PlayStatus status = PlayStatus::Stopped;
    std::int32_t lengthSeconds = 0;
    std::int32_t elapsedSeconds = 0;
    // The elapsed-time timer's first tick after the start only arms it; later ticks count.
    bool firstSecondSkipped = false;
    fw::Timer elapsedTimer;
    std::uint32_t seeks = 0;
    // The played track's path as its length was asked for (from the drive digit on): asked again
    // when the media player tells that the exact length of an estimated one is known.
    fw::PathText lengthPath;
    // The start event has come: a track that ends without it did not play (the media player ends
    // a file that it cannot decode at once).
    bool started = false;
    // The track was paused because its sound went (the sound server quit): it plays on when the
    // sound comes back, unless the user has done something else with it since.
    bool heldForLostSound = false;
  };
  // The lines of the played playlist (`playlist`) that failed since a track last started; once
  // every line has failed, or the one line of the repeat-one mode, playback stops instead of
  // trying the same files again and again without end. Lines, not attempts: random mode draws the
  // same broken line more than once.
  struct FailedLines {
    int playlist = -1;
    std::set<int> lines;
  };
  struct VolumeLevel {
    std::uint16_t level = 0;
    std::uint16_t beforeMute = 0;  // 0: not muted
  };
  struct Winding {
    bool active = false;          // while a wind key is held
    std::int16_t direction = 0;   // +1 towards the end, -1 towards the start
    std::int32_t positionMs = 0;  // the position applied when winding ends
    bool atBound = false;         // winding has reached the start or the end
    fw::Timer timer;
  };
  // What came of starting one track.
  enum class StartResult : std::uint8_t {
    Done,     // it plays, or there was nothing to do
    Missing,  // its file is missing: the next line's turn
  };

  // The timers' callbacks, which reach the running player's playback: the platform's timers carry
  // no pointer of ours.
  static void ElapsedTimerFired();
  static void WindTimerFired();

  // track.cpp
  StartResult PlayOne(const fw::WideString* track);
  void FollowTheSound();
  void OnElapsedSecond();
  void StopElapsedTimer(bool reset);
  // Playback has come to a stop: no winding, no elapsed time, status stopped. The media player is
  // left to the caller.
  void MarkStopped();
  void OnTrackEnded();

  // sequence.cpp
  // The common start of a change of line; false when the played playlist holds no tracks.
  bool BeginChange();
  // The line after the played one (the queued line first) becomes the played one; false when
  // none follows (the played playlist holds no tracks, or its last line was played: playback then
  // stops, the played line back on the first).
  bool ChooseNextLineOrStop();
  void NextOrStop();
  void RandomLine();
  void RepeatLine();
  void PlayQueuedLine();
  void NoteFailedLine();
  void ForgetFailedLines();
  bool EveryLineFailed() const;

  // volume.cpp
  void ApplyVolume(int level);
  void StartWinding(int direction);
  void WindStep();
  // Ends winding without applying its position (the track it wound is stopped or replaced).
  void CancelWinding();

  Playlists& playlists_;
  Track track_;
  FailedLines failed_;
  PlayMode mode_ = PlayMode::PlayAll;
  VolumeLevel volume_;
  Winding winding_;
  RandomLines randomLines_;
};

// The track's length in whole seconds as the media information tells it (0: unknown).
int TrackLengthSeconds(const char* path);
// Queues the cursor line of the current playlist to play next.
void QueueCursorLine();

}  // namespace player
