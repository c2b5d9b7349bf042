// settings.txt as the listening part reads and writes it: values checked against their rows, the
// file's other lines kept as they are, changed settings rewritten in place or appended.
#include "player/listening/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

using casenames::PrintTo;

using player::DesktopSettings;
using player::SettingKey;

// One row for Set: the key and text offered, whether Set takes it, and what Get returns
// afterwards, which is the default when the value is refused.
struct ValueCase {
  const char* name;
  const char* key;
  const char* value;
  bool accepted;
  const char* stored;  // as the file writes it afterwards
};

// Loudness words match only in lower case, preamp takes decimals from -12 to 12 and drops a plus
// sign, and clip_protect takes only 0 or 1; an unknown key leaves Get with no value, so the row
// expects the empty text of value_or.
const ValueCase kValueCases[] = {
    {"LoudnessWord", "loudness", "album", true, "album"},
    {"LoudnessUnknownWord", "loudness", "loud", false, "auto"},
    {"LoudnessInOtherCase", "loudness", "Track", false, "auto"},
    {"PreampNegative", "preamp", "-6", true, "-6"},
    {"PreampWithDecimals", "preamp", "2.5", true, "2.5"},
    {"PreampWithPlusSign", "preamp", "+3", true, "3"},
    {"PreampAtTheTop", "preamp", "12", true, "12"},
    {"PreampAboveTheTop", "preamp", "12.5", false, "0"},
    {"PreampFarBelow", "preamp", "-80", false, "0"},
    {"PreampText", "preamp", "loud", false, "0"},
    {"PreampNumberAndText", "preamp", "3dB", false, "0"},
    {"PreampEmpty", "preamp", "", false, "0"},
    {"PreampInfinite", "preamp", "inf", false, "0"},
    {"ClipProtectOff", "clip_protect", "0", true, "0"},
    {"ClipProtectTwo", "clip_protect", "2", false, "1"},
    {"ClipProtectHalf", "clip_protect", "0.5", false, "1"},
    {"UnknownKey", "volume_boost", "1", false, ""},
};

class SettingValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(SettingValues, AreTakenWithinTheirRowAndRefusedOutsideIt) {
  const ValueCase& c = GetParam();
  DesktopSettings settings;
  std::string why;
  // Set returns whether it took the value and writes a reason into why only when it refuses, which
  // the next line checks both ways.
  EXPECT_EQ(settings.Set(c.key, c.value, &why), c.accepted) << why;
  EXPECT_EQ(why.empty(), c.accepted);
  EXPECT_EQ(settings.Get(c.key).value_or(""), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingValues, ::testing::ValuesIn(kValueCases), CaseName{});

TEST(SettingsFile, WithoutAFileEverySettingHasItsDefault) {
  DesktopSettings settings;
  EXPECT_EQ(settings.Loudness(), player::LoudnessMode::Auto);
  EXPECT_EQ(settings.Number(SettingKey::Preamp), 0.0);
  EXPECT_TRUE(settings.Switch(SettingKey::ClipProtect));
  // With nothing read, Text has no lines to write back.
  EXPECT_EQ(settings.Text(), "");
}

TEST(SettingsFile, ReadsValuesAndSkipsEachBadLineWithOneComplaint) {
  DesktopSettings settings;
  std::vector<std::string> complaints;
  settings.Read(
      "# my settings\r\nloudness = album\npreamp=40\nno equals here\n"
      "  clip_protect =0  \nlibrary_folder = 1:\\Music\n",
      &complaints);
  EXPECT_EQ(settings.Loudness(), player::LoudnessMode::Album);
  // The refused preamp = 40 leaves the default in force.
  EXPECT_EQ(settings.Number(SettingKey::Preamp), 0.0);
  EXPECT_FALSE(settings.Switch(SettingKey::ClipProtect));
  ASSERT_EQ(complaints.size(), 2u);
  // rfind from position 0 is a starts-with test on the complaint's "line N:" prefix, counted from
  // 1.
  EXPECT_EQ(complaints[0].rfind("line 3: preamp takes", 0), 0u) << complaints[0];
  EXPECT_EQ(complaints[1].rfind("line 4:", 0), 0u) << complaints[1];
}

TEST(SettingsFile, TheLastValidLineOfAKeyWins) {
  DesktopSettings settings;
  // 99 is out of range and skipped, so -4 stays in force; a null complaint list is accepted.
  settings.Read("preamp = 3\npreamp = -4\npreamp = 99\n", nullptr);
  EXPECT_EQ(settings.Number(SettingKey::Preamp), -4.0);
}

TEST(SettingsFile, WritesBackEveryLineItDoesNotChangeAsItWas) {
  const std::string text =
      "# my settings\nloudness=album\n\npreamp = 40\nfuture_key = some value\n  # indented\n";
  DesktopSettings settings;
  settings.Read(text, nullptr);
  // Nothing was set, so Text gives back every line byte for byte, the blank, indented, unknown and
  // refused ones included.
  EXPECT_EQ(settings.Text(), text);
}

TEST(SettingsFile, AChangedSettingRewritesItsOwnLinesAndANewOneIsAppended) {
  DesktopSettings settings;
  settings.Read("# mine\npreamp = 40\nfuture_key = x\npreamp=2\n", nullptr);
  std::string why;
  ASSERT_TRUE(settings.Set("preamp", "-6", &why));
  ASSERT_TRUE(settings.Set("loudness", "track", &why));
  // Both preamp lines take the new value in the "key = value" form; loudness had no line, so it is
  // added at the end.
  EXPECT_EQ(settings.Text(),
            "# mine\npreamp = -6\nfuture_key = x\npreamp = -6\nloudness = track\n");
  DesktopSettings again;
  std::vector<std::string> complaints;
  // Reading the rewritten text back brings no complaints and the same values.
  again.Read(settings.Text(), &complaints);
  EXPECT_TRUE(complaints.empty());
  EXPECT_EQ(again.Number(SettingKey::Preamp), -6.0);
  EXPECT_EQ(again.Loudness(), player::LoudnessMode::Track);
}

TEST(SettingsFile, TheListStepsChoicesRoundAndNumbersUpToTheTopThenTheBottom) {
  DesktopSettings settings;
  std::vector<std::string> loudness;
  for (int i = 0; i < 4; ++i) {
    // From the default auto the first step goes to off, then the choices run round in order.
    settings.StepOn(SettingKey::Loudness);
    loudness.push_back(settings.ValueText(SettingKey::Loudness));
  }
  EXPECT_EQ(loudness, (std::vector<std::string>{"off", "track", "album", "auto"}));
  std::string why;
  ASSERT_TRUE(settings.Set("preamp", "11.5", &why));
  // From 11.5 a step stops at the top, 12, and the next one wraps round to the bottom, -12.
  settings.StepOn(SettingKey::Preamp);
  EXPECT_EQ(settings.ValueText(SettingKey::Preamp), "12");
  settings.StepOn(SettingKey::Preamp);
  EXPECT_EQ(settings.ValueText(SettingKey::Preamp), "-12");
}

}  // namespace
