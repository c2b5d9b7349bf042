// ReplayGain values from a file's tags: see loudness.h.
#include <taglib/apetag.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/wavfile.h>

#include <charconv>
#include <cmath>
#include <cstdint>

#include "platform/tracks/loudness.h"

namespace fw {

namespace {

constexpr double kPeakLimit = 100.0;
constexpr double kR128StepsPerDb = 256.0;
// -18 - (-23) = 5 dB: a gain towards -23 LUFS becomes 5 dB more gain towards -18 LUFS.
constexpr double kR128ToReplayGainDb = kReplayGainReferenceLufs - kR128ReferenceLufs;
// A tag's number is short; anything longer is no number of a tagger.
constexpr std::size_t kNumberTextMax = 32;

// Blank or all-whitespace text gives an empty view, which ParseDecimal refuses.
std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// A decimal number that takes the whole text (a leading '+' allowed).
std::optional<double> ParseDecimal(std::string_view text) {
  text = Trim(text);
  // The length check runs after trimming, so padding around a short number does not count against
  // kNumberTextMax.
  if (text.empty() || text.size() > kNumberTextMax) return std::nullopt;
  // std::from_chars does not accept a leading '+', so it is dropped by hand.
  if (text[0] == '+') text.remove_prefix(1);
  double value = 0;
  // The fixed format refuses exponent forms: 1e1 stops after the 1, fails the end check below and
  // is refused.
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  // end must reach the last character, so -6.00 dB is refused here; ParseGain strips the unit
  // first.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The bounds are inclusive: plus or minus 24 dB pass, but 24.01 does not.
std::optional<double> WithinGainLimit(std::optional<double> gain) {
  if (!gain || std::fabs(*gain) > kGainLimitDb) return std::nullopt;
  return gain;
}

// The first value of a property, as UTF-8; empty when there is none.
std::string Property(const TagLib::PropertyMap& properties, const char* key) {
  const auto found = properties.find(key);
  if (found == properties.end() || found->second.isEmpty()) return {};
  // to8Bit(true) gives UTF-8, and only the first of several values is parsed.
  return found->second.front().to8Bit(true);
}

// Fills what is still missing from one tag's properties.
void AddProperties(const TagLib::PropertyMap& properties, ReplayGainTags* tags) {
  // A field already set is left alone and its tag is not parsed, so the tag handed in first wins,
  // field by field.
  auto fill = [&](std::optional<double>* field, const char* key, auto parse) {
    if (!*field) *field = parse(Property(properties, key));
  };
  fill(&tags->trackGainDb, "REPLAYGAIN_TRACK_GAIN", replaygain::ParseGain);
  fill(&tags->trackPeak, "REPLAYGAIN_TRACK_PEAK", replaygain::ParsePeak);
  fill(&tags->albumGainDb, "REPLAYGAIN_ALBUM_GAIN", replaygain::ParseGain);
  fill(&tags->albumPeak, "REPLAYGAIN_ALBUM_PEAK", replaygain::ParsePeak);
}

// Opus keeps its gains as R128 comments (and has no peaks).
void AddOpusComments(const TagLib::PropertyMap& properties, ReplayGainTags* tags) {
  // Assigned outright, since an Opus file's gains come from this one source; the peaks stay empty.
  tags->trackGainDb = replaygain::ParseR128Gain(Property(properties, "R128_TRACK_GAIN"));
  tags->albumGainDb = replaygain::ParseR128Gain(Property(properties, "R128_ALBUM_GAIN"));
}

// MP4 freeform atoms ("----:com.apple.iTunes:replaygain_track_gain"), in any case.
void AddMp4Items(const TagLib::MP4::Tag& tag, ReplayGainTags* tags) {
  static const std::string kFreeform = "----:COM.APPLE.ITUNES:";
  TagLib::PropertyMap properties;
  for (const auto& [key, item] : tag.itemMap()) {
    // Upper-casing the whole key makes both prefix and name case-blind:
    // ----:com.apple.iTunes:replaygain_track_gain yields the key REPLAYGAIN_TRACK_GAIN that
    // AddProperties looks up.
    const std::string name = key.upper().to8Bit(true);
    // rfind at position 0 is a prefix test.
    if (name.rfind(kFreeform, 0) != 0) continue;
    const TagLib::StringList values = item.toStringList();
    if (!values.isEmpty()) properties.insert(name.substr(kFreeform.size()), values);
  }
  AddProperties(properties, tags);
}

}  // namespace

namespace replaygain {

std::optional<double> ParseGain(std::string_view text) {
  text = Trim(text);
  // The unit is optional, in any case ("dB", "db").
  if (text.size() >= 2) {
    const std::string_view unit = text.substr(text.size() - 2);
    if ((unit[0] == 'd' || unit[0] == 'D') && (unit[1] == 'b' || unit[1] == 'B')) {
      text.remove_suffix(2);
    }
  }
  // ParseDecimal trims again, so the space left before a removed unit does not matter: -6.00 dB
  // ends as -6.00.
  return WithinGainLimit(ParseDecimal(text));
}

std::optional<double> ParsePeak(std::string_view text) {
  std::optional<double> peak = ParseDecimal(text);
  // Zero and negative peaks are refused, along with those above kPeakLimit.
  if (!peak || *peak <= 0 || *peak > kPeakLimit) return std::nullopt;
  return peak;
}

std::optional<double> ParseR128Gain(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  std::int32_t steps = 0;
  // Only whole numbers parse. A value outside int32 makes from_chars fail, so it is refused.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), steps);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Steps are 1/256 dB: -1280 is -5 dB towards -23 LUFS and so 0 dB towards -18, while 256 gives 1
  // + 5 = 6 dB.
  return WithinGainLimit(static_cast<double>(steps) / kR128StepsPerDb + kR128ToReplayGainDb);
}

}  // namespace replaygain

bool ReadReplayGain(const std::string& hostPath, ReplayGainTags* tags) {
  *tags = ReplayGainTags{};
  // Tags only: TagLib is not asked for audio properties.
  constexpr bool kReadProperties = false;
  TagLib::FileRef ref(hostPath.c_str(), kReadProperties);
  TagLib::File* file = ref.file();
  // A file TagLib cannot open or parse gives false, with the tags left empty.
  if (file == nullptr || !file->isValid()) return false;
  if (auto* mpeg = dynamic_cast<TagLib::MPEG::File*>(file)) {
    // ID3v2 is read before APE, so where both hold a value, the ID3v2 one is kept.
    if (mpeg->hasID3v2Tag()) AddProperties(mpeg->ID3v2Tag()->properties(), tags);
    if (mpeg->hasAPETag()) AddProperties(mpeg->APETag()->properties(), tags);
  } else if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    if (flac->hasXiphComment()) AddProperties(flac->xiphComment()->properties(), tags);
    if (flac->hasID3v2Tag()) AddProperties(flac->ID3v2Tag()->properties(), tags);
  } else if (auto* opus = dynamic_cast<TagLib::Ogg::Opus::File*>(file)) {
    AddOpusComments(opus->properties(), tags);
  } else if (auto* mp4 = dynamic_cast<TagLib::MP4::File*>(file)) {
    if (mp4->tag() != nullptr) AddMp4Items(*mp4->tag(), tags);
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    if (wav->hasID3v2Tag()) AddProperties(wav->ID3v2Tag()->properties(), tags);
  } else {
    AddProperties(file->properties(), tags);  // Ogg Vorbis, Ogg FLAC and the rest
  }
  // Peaks alone do not count: a file with peaks but no gain returns false, though the peaks stay
  // filled in.
  return !tags->Empty();
}

}  // namespace fw
