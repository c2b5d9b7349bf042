// The loudness gain's parts that need no sound: the tag texts (a lying tag is left out), and the
// choice of gain from the settings, the tags, a measurement and the play mode.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "platform/tracks/loudness.h"
#include "player/listening/loudness.h"
#include "tests/support/case_names.h"

namespace {

using casenames::PrintTo;

// A tag parser, the text it reads and the value it must give; nullopt means the text is to be left
// out.
struct TextCase {
  const char* name;
  std::optional<double> (*parse)(std::string_view);
  const char* text;
  std::optional<double> value;
};

// Gains are accepted only within ±24 dB (24 passes, -24.01 does not), with an optional dB unit in
// either case and surrounding spaces. Peaks must be above zero. R128 texts are whole numbers read
// as value/256 + 5 dB: -2816 gives -11 + 5 = -6, 0 gives 5, and +256 gives 6. 32767 is past the
// gain limit.
const TextCase kTextCases[] = {
    {"GainWithUnit", fw::replaygain::ParseGain, "-6.00 dB", -6.0},
    {"GainWithPlusAndSmallUnit", fw::replaygain::ParseGain, " +1.5 db ", 1.5},
    {"GainWithoutUnit", fw::replaygain::ParseGain, "-3.25", -3.25},
    {"GainAtTheLimit", fw::replaygain::ParseGain, "24 dB", 24.0},
    {"GainOfEightyDecibelsIsALie", fw::replaygain::ParseGain, "+80 dB", std::nullopt},
    {"GainJustBeyondTheLimit", fw::replaygain::ParseGain, "-24.01 dB", std::nullopt},
    {"GainAsText", fw::replaygain::ParseGain, "loud", std::nullopt},
    {"GainEmpty", fw::replaygain::ParseGain, "", std::nullopt},
    {"GainUnitAlone", fw::replaygain::ParseGain, "dB", std::nullopt},
    {"GainWithTrailingText", fw::replaygain::ParseGain, "-6 dB!", std::nullopt},
    {"GainNotANumber", fw::replaygain::ParseGain, "nan dB", std::nullopt},
    {"PeakBelowFullScale", fw::replaygain::ParsePeak, "0.988553", 0.988553},
    {"PeakAboveFullScale", fw::replaygain::ParsePeak, "1.2", 1.2},
    {"PeakOfZeroIsALie", fw::replaygain::ParsePeak, "0", std::nullopt},
    {"PeakNegative", fw::replaygain::ParsePeak, "-0.5", std::nullopt},
    {"PeakAsText", fw::replaygain::ParsePeak, "high", std::nullopt},
    {"R128TowardsItsReference", fw::replaygain::ParseR128Gain, "-2816", -6.0},
    {"R128Zero", fw::replaygain::ParseR128Gain, "0", 5.0},
    {"R128WithPlus", fw::replaygain::ParseR128Gain, "+256", 6.0},
    {"R128WithDecimals", fw::replaygain::ParseR128Gain, "-2816.5", std::nullopt},
    {"R128BeyondTheLimit", fw::replaygain::ParseR128Gain, "32767", std::nullopt},
    {"R128BeyondItsInteger", fw::replaygain::ParseR128Gain, "99999999999", std::nullopt},
};

class TagTexts : public ::testing::TestWithParam<TextCase> {};

TEST_P(TagTexts, AreReadAsNumbersOrLeftOut) {
  const TextCase& c = GetParam();
  // When both sides hold a value they must agree within 1e-9, and an empty result must match an
  // expected nullopt.
  const std::optional<double> value = c.parse(c.text);
  ASSERT_EQ(value.has_value(), c.value.has_value()) << c.text;
  if (value) {
    EXPECT_NEAR(*value, *c.value, 1e-9);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TagTexts, ::testing::ValuesIn(kTextCases), CaseName{});

// The settings as text, the file's tags and measurement, whether play is in order, and the gain
// and source expected.
struct ChoiceCase {
  const char* name;
  const char* loudness;
  const char* preamp;
  const char* clipProtect;
  fw::ReplayGainTags tags;
  std::optional<fw::MeasuredLoudness> measured;
  bool inOrder;
  double gainDb;
  player::GainSource source;
};

// Builds the tags in the order track gain, track peak, album gain, album peak.
fw::ReplayGainTags Tags(std::optional<double> track, std::optional<double> trackPeak,
                        std::optional<double> album, std::optional<double> albumPeak) {
  return fw::ReplayGainTags{track, trackPeak, album, albumPeak};
}

using player::GainSource;
// Clip protection caps the gain at -20·log10(peak), about 6.02 dB for a peak of 0.5. A tagged +10,
// or a preamp of 12 on -3, falls to that cap, while -6 with a peak of 0.9 is under its 0.92 dB cap
// and stays. A measurement of -8 LUFS gives -10 dB, and -30 LUFS would give +12 before the same
// cap. With no tag and no measurement, the preamp of 6 is not applied.
const ChoiceCase kChoiceCases[] = {
    {"OffPlaysAsItIs", "off", "0", "1", Tags(-6, 0.5, -9, 0.5), {}, true, 0, GainSource::None},
    {"AutoInOrderTakesTheAlbumGain",
     "auto",
     "0",
     "1",
     Tags(-6, 0.5, -9, 0.5),
     {},
     true,
     -9,
     GainSource::Album},
    {"AutoOutOfOrderTakesTheTrackGain",
     "auto",
     "0",
     "1",
     Tags(-6, 0.5, -9, 0.5),
     {},
     false,
     -6,
     GainSource::Track},
    {"TrackModeInOrder",
     "track",
     "0",
     "1",
     Tags(-6, 0.5, -9, 0.5),
     {},
     true,
     -6,
     GainSource::Track},
    {"AlbumModeOutOfOrder",
     "album",
     "0",
     "1",
     Tags(-6, 0.5, -9, 0.5),
     {},
     false,
     -9,
     GainSource::Album},
    {"AlbumWithoutAlbumGainTakesTheTrackGain",
     "album",
     "0",
     "1",
     Tags(-6, {}, {}, {}),
     {},
     true,
     -6,
     GainSource::Track},
    {"TrackWithoutTrackGainTakesTheAlbumGain",
     "track",
     "0",
     "1",
     Tags({}, {}, -9, {}),
     {},
     false,
     -9,
     GainSource::Album},
    {"PreampIsAdded",
     "track",
     "-2.5",
     "1",
     Tags(-6, {}, {}, {}),
     {},
     false,
     -8.5,
     GainSource::Track},
    {"ClipProtectionKeepsThePeakAtFullScale",
     "track",
     "0",
     "1",
     Tags(10, 0.5, {}, {}),
     {},
     false,
     -20 * std::log10(0.5),
     GainSource::Track},
    {"ClipProtectionOffLetsItClip",
     "track",
     "0",
     "0",
     Tags(10, 0.5, {}, {}),
     {},
     false,
     10,
     GainSource::Track},
    {"ClipProtectionLeavesAQuietGainAlone",
     "track",
     "0",
     "1",
     Tags(-6, 0.9, {}, {}),
     {},
     false,
     -6,
     GainSource::Track},
    {"ClipProtectionAppliesToThePreampToo",
     "track",
     "12",
     "1",
     Tags(-3, 0.5, {}, {}),
     {},
     false,
     -20 * std::log10(0.5),
     GainSource::Track},
    {"UntaggedTakesItsMeasurement",
     "auto",
     "0",
     "1",
     {},
     fw::MeasuredLoudness{-8.0, 0.5},
     true,
     -10,
     GainSource::Measured},
    {"AMeasurementIsClipProtectedByItsTruePeak",
     "auto",
     "0",
     "1",
     {},
     fw::MeasuredLoudness{-30.0, 0.5},
     false,
     -20 * std::log10(0.5),
     GainSource::Measured},
    {"UntaggedAndUnmeasuredPlaysAsItIs", "auto", "6", "1", {}, {}, true, 0, GainSource::None},
};

class GainChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(GainChoices, FollowTheSettingsThePlayModeAndWhatTheFileTells) {
  const ChoiceCase& c = GetParam();
  player::DesktopSettings settings;
  std::string why;
  // Each setting goes in as text through Set, and a refused value stops the case with the reason.
  ASSERT_TRUE(settings.Set("loudness", c.loudness, &why)) << why;
  ASSERT_TRUE(settings.Set("preamp", c.preamp, &why)) << why;
  ASSERT_TRUE(settings.Set("clip_protect", c.clipProtect, &why)) << why;
  const player::GainChoice choice =
      player::ChooseGain(settings, fw::TrackLoudness{c.tags, c.measured}, c.inOrder);
  EXPECT_NEAR(choice.gainDb, c.gainDb, 1e-9);
  EXPECT_EQ(choice.source, c.source);
}

INSTANTIATE_TEST_SUITE_P(Cases, GainChoices, ::testing::ValuesIn(kChoiceCases), CaseName{});

}  // namespace
