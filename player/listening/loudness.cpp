// The loudness gain of a track: see loudness.h.
#include "player/listening/loudness.h"

#include <algorithm>
#include <cmath>

namespace player {

namespace {

constexpr double kDecibelsPerDecade = 20.0;

// Amplitude ratios use 20·log10; for example, a linear 0.5 is about -6.02 dB. The only caller here
// passes a peak above 0.
double DecibelsOf(double linear) {
  return kDecibelsPerDecade * std::log10(linear);
}

}  // namespace

const char* GainSourceName(GainSource source) {
  switch (source) {
    case GainSource::Track:
      return "track";
    case GainSource::Album:
      return "album";
    case GainSource::Measured:
      return "measured";
    case GainSource::None:
      break;
  }
  return "none";
}

// This is the inverse of DecibelsOf: 0 dB gives 1.0, and -6 dB gives about 0.501.
double GainChoice::Linear() const {
  return std::pow(10.0, gainDb / kDecibelsPerDecade);
}

GainChoice ChooseGain(const DesktopSettings& settings, const fw::TrackLoudness& loudness,
                      bool inOrder) {
  const LoudnessMode mode = settings.Loudness();
  if (mode == LoudnessMode::Off) return {};
  const bool album = mode == LoudnessMode::Album || (mode == LoudnessMode::Auto && inOrder);
  const fw::ReplayGainTags& tags = loudness.tags;
  GainChoice choice;
  std::optional<double> peak;
  // The album gain is taken when it is wanted, or when it is the only tag gain present. The track
  // gain is used otherwise, and a measurement only when neither tag gain exists.
  const bool useAlbum = tags.albumGainDb && (album || !tags.trackGainDb);
  if (useAlbum) {
    choice = {*tags.albumGainDb, GainSource::Album};
    peak = tags.albumPeak;
  } else if (tags.trackGainDb) {
    choice = {*tags.trackGainDb, GainSource::Track};
    peak = tags.trackPeak;
  } else if (loudness.measured) {
    choice = {loudness.measured->GainDb(), GainSource::Measured};
    peak = loudness.measured->truePeak;
  } else {
    return {};
  }
  // The preamp is added to the chosen gain before clip protection, so the cap below also limits
  // the preamp.
  choice.gainDb += settings.Number(SettingKey::Preamp);
  if (settings.Switch(SettingKey::ClipProtect) && peak && *peak > 0) {
    // The gain is capped so that gain plus the peak's level stays at or below 0 dB. A peak of 0.9
    // caps the gain at about +0.92 dB, so +3 dB becomes +0.92 dB.
    choice.gainDb = std::min(choice.gainDb, -DecibelsOf(*peak));
  }
  return choice;
}

}  // namespace player
