// State and steps that only the playback folder uses.
#pragma once

#include <cstdint>
#include <set>

#include "player/player.h"

namespace player {

struct PlaybackPrivate {
  // The pseudo-random generator's state, mixed with the clock at every draw, so that two draws
  // within one tick still differ.
  std::uint32_t randomState = 0x9E3779B9u;
  // A track that ends without having started did not play (the media player ends a file that it
  // cannot decode at once). failedLines holds the lines of the played playlist (failedPlaylist)
  // that failed since a track last started; once every line has failed, or the one line of the
  // repeat-one mode, playback stops instead of trying the same files again and again without
  // end. Lines, not attempts: random mode draws the same broken line more than once.
  bool trackStarted = false;
  int failedPlaylist = -1;
  std::set<int> failedLines;
  // The played track's path as its length was asked for (from the drive digit on): asked again
  // when the media player tells that the exact length of an estimated one is known.
  fw::PathText lengthPath;
  // The track was paused because its sound went (the sound server quit): it plays on when the
  // sound comes back, unless the user has done something else with it since.
  bool heldForLostSound = false;
};
extern PlaybackPrivate playback_private;

// The failure record above: the played line failed; a track started (or a fresh start); whether
// every line of the played playlist has failed since.
void NoteFailedLine();
void ForgetFailedLines();
bool EveryLineFailed();

// The line after the played one (the queued line first) becomes the played one, the player
// stopped before; false when none follows (the played playlist holds no tracks, or its last line
// was played: playback then stops, the played line back on the first).
bool ChooseNextLineOrStop();

// Ends winding without applying its position (the track it wound is stopped or replaced).
void CancelRewind();
// Playback has come to a stop: no winding, no elapsed time, status stopped. The firmware player
// is left to the caller.
void MarkStopped();

}  // namespace player
