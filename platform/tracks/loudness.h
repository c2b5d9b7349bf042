// How loud a file is: the ReplayGain values its tags give, and a measurement for files without
// them.
//
// ReplayGain tags (REPLAYGAIN_TRACK_GAIN/PEAK, REPLAYGAIN_ALBUM_GAIN/PEAK) are read from ID3v2
// TXXX frames, APEv2 items, Vorbis comments and MP4 freeform atoms; Opus files give theirs as
// R128_TRACK_GAIN/R128_ALBUM_GAIN, Q7.8 dB towards -23 LUFS, which is 5 dB below ReplayGain's
// reference, so 5 dB are added. (The Opus header's own output gain is no tag: the decoder applies
// it to every Opus file.) A value that does not parse, a gain outside -24..+24 dB or a peak that
// is not above 0 is a lying tag and is left out.
//
// A file without tags is measured (loudness_measurement.cpp): its integrated loudness by EBU R 128,
// from which the gain towards -18 LUFS follows, and its sample peak. Only a file whose gain could
// lift its sound near full scale has its true peak measured as well, in a second pass: for the
// others, the sample peak times kTruePeakReach bounds the true peak far enough below full scale.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fw {

constexpr double kReplayGainReferenceLufs = -18.0;
constexpr double kR128ReferenceLufs = -23.0;
constexpr double kGainLimitDb = 24.0;  // a gain beyond this either way is refused as a lie
// The true peak (libebur128's 4x oversampling) is below the sample peak times this: each
// oversampled value is a sum of samples weighted by taps whose magnitudes add up to at most 1.87.
constexpr double kTruePeakReach = 2.0;

struct ReplayGainTags {
  std::optional<double> trackGainDb;
  std::optional<double> trackPeak;  // linear, full scale 1.0
  std::optional<double> albumGainDb;
  std::optional<double> albumPeak;
  bool Empty() const { return !trackGainDb && !albumGainDb; }
};

namespace replaygain {
// "-6.00 dB", "+1.5 dB", "-6.00": the gain in dB; nothing for text that is no number or a gain
// beyond kGainLimitDb.
std::optional<double> ParseGain(std::string_view text);
// "0.988553": a peak above 0 (at most 100, far beyond any real file's).
std::optional<double> ParsePeak(std::string_view text);
// An Opus R128 gain: a whole number of 1/256 dB towards -23 LUFS, as dB towards -18 LUFS.
std::optional<double> ParseR128Gain(std::string_view text);
}  // namespace replaygain

// The ReplayGain values of the file at a host path; false (and nothing) when it has none.
bool ReadReplayGain(const std::string& hostPath, ReplayGainTags* tags);

// A file's loudness as measured.
struct MeasuredLoudness {
  double integratedLufs = 0;
  // Linear: the true peak, or where it was not measured, the bound of kTruePeakReach times the
  // sample peak above it.
  double truePeak = 0;
  bool truePeakMeasured = true;
  // The ReplayGain of the measurement: the gain that brings it to -18 LUFS.
  double GainDb() const { return kReplayGainReferenceLufs - integratedLufs; }
};

// Decodes the whole file and measures it (any thread); nothing when it does not decode or is
// silent. The true peak is measured too (a second decode, oversampled around its loud stretches)
// when the gain towards -18 LUFS plus `preampDb` could lift the bound of the peak above full
// scale, where clip protection needs it.
std::optional<MeasuredLoudness> MeasureLoudness(const std::string& hostPath, double preampDb = 0);

// The measurement of a file made before (this run), while the file is unchanged.
std::optional<MeasuredLoudness> KnownLoudness(const std::string& hostPath);
// Measures a file once in the background unless it is known or under way: a worker thread
// decodes it, and the result is kept on the loop thread. On the virtual clock a measurement takes
// no time: KnownLoudness waits for one under way.
void MeasureLoudnessInBackground(const std::string& hostPath, double preampDb = 0);

// What the player asks about a track, by its phone path: its tags' values, else a measurement
// made before (which it asks for in the background when there is none).
struct TrackLoudness {
  ReplayGainTags tags;
  std::optional<MeasuredLoudness> measured;
};
TrackLoudness LoudnessOfTrack(const char* phonePath);
void MeasureTrackInBackground(const char* phonePath, double preampDb = 0);

// Keeping measurements past the run: each measurement finished in the background is handed, on
// the loop thread, to the keeper set (with the file's size and modification time when measured);
// one kept from before is handed back with RememberLoudness and used while the file keeps that
// size and time.
struct LoudnessFinding {
  std::string phonePath;
  std::int64_t sizeBytes = 0;
  std::int64_t modifiedNanos = 0;
  MeasuredLoudness loudness;
};
void SetLoudnessKeeper(std::function<void(const LoudnessFinding&)> keeper);
// The size and modification time of a track's file; false when it is no file.
bool TrackFileStamp(const char* phonePath, std::int64_t* sizeBytes, std::int64_t* modifiedNanos);
void RememberLoudness(const char* phonePath, std::int64_t sizeBytes, std::int64_t modifiedNanos,
                      const MeasuredLoudness& loudness);

// The loudness gain (linear, above 0) of the tracks the media player starts from now on, on top of
// the volume; 1 until set, and after a reset.
void SetTrackGain(float linear);
// A level (0..1) on top of the volume for every track, at once: the sleep timer's fade. 1 until
// set, and after a reset.
void SetSoundFade(float level);
// The playing speed (0.5 .. 2.0, the pitch kept) from now on; at 1, the default, the sound is
// exactly as decoded.
void SetPlaybackSpeed(float speed);

}  // namespace fw
