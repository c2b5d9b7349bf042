// The loudness gain of a track about to play, from the settings and what is known of the file.
//
// `loudness = off` plays every file as it is. `track` and `album` take that gain of the file's
// ReplayGain tags (the other one when the file has only that); `auto` takes the album gain while
// a playlist plays in order (play all, repeat all) and the track gain in random mode, when one
// track repeats or when the playlist holds one track. A file without tags takes the gain of its
// measurement, once it has one. The preamp is added to any gain found; with `clip_protect` the
// gain is lowered so that the peak (of the gain taken, or the measured true peak) stays at or
// below full scale.
#pragma once

#include <string>

#include "platform/tracks/loudness.h"
#include "player/listening/settings.h"

namespace player {

enum class GainSource { None, Track, Album, Measured };
const char* GainSourceName(GainSource source);  // "none", "track", "album", "measured"

struct GainChoice {
  double gainDb = 0;
  GainSource source = GainSource::None;
  double Linear() const;
};

// `inOrder`: the tracks play one after another through a playlist of more than one.
GainChoice ChooseGain(const DesktopSettings& settings, const fw::TrackLoudness& loudness,
                      bool inOrder);

}  // namespace player
