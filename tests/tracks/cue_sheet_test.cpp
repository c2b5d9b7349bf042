// Reading cue sheets: the tracks, their titles and sample ranges a good sheet gives, and the
// sheets that are refused (wrong times, broken text, files outside the sheet's folder), by text
// alone; and the "FILE#N" references of playlist lines.
#include <gtest/gtest.h>

#include <string>

#include "platform/sections/sections.h"
#include "tests/support/case_names.h"

namespace {

using casenames::PrintTo;

constexpr int kCdRate = 44100;
constexpr int kCdFramesPerCueFrame = 588;  // 44100 / 75

const char* const kAlbum =
    "REM GENRE Rock\r\n"
    "PERFORMER \"The Band\"\r\n"
    "TITLE \"Live Album\"\r\n"
    "FILE \"Live.flac\" WAVE\r\n"
    "  TRACK 01 AUDIO\r\n"
    "    TITLE \"Opening\"\r\n"
    "    INDEX 01 00:00:00\r\n"
    "  TRACK 02 AUDIO\r\n"
    "    TITLE \"Middle\"\r\n"
    "    PERFORMER \"Guest\"\r\n"
    "    INDEX 00 00:02:70\r\n"
    "    INDEX 01 00:03:17\r\n"
    "  TRACK 03 AUDIO\r\n"
    "    TITLE \"Closing\"\r\n"
    "    INDEX 01 01:06:41\r\n";

TEST(CueSheet, GivesEachTrackItsTitlePerformerAndRangeFromItsIndexOneToTheNext) {
  fw::SectionedFile sheet;
  // The sheet's FILE name is joined to the folder "/music/Live", so each track's audioHostPath is
  // "/music/Live/Live.flac", while audioFileName keeps the name as written.
  ASSERT_EQ(fw::ParseCueSheet(kAlbum, "/music/Live", &sheet), fw::CueProblem::None);
  EXPECT_EQ(sheet.title, "Live Album");
  EXPECT_EQ(sheet.performer, "The Band");
  ASSERT_EQ(sheet.sections.size(), 3u);
  const fw::FileSection& middle = sheet.sections[1];
  EXPECT_EQ(middle.number, 2);
  EXPECT_EQ(middle.title, "Middle");
  EXPECT_EQ(middle.performer, "Guest");
  EXPECT_EQ(sheet.sections[0].performer, "The Band") << "a track without one has the album's";
  EXPECT_EQ(middle.audioHostPath, "/music/Live/Live.flac");
  EXPECT_EQ(middle.audioFileName, "Live.flac");
  // INDEX 01 at 3 s 17 frames; the pregap (INDEX 00) stays with the track before.
  EXPECT_EQ(middle.start.Frame(kCdRate), (3 * 75 + 17) * kCdFramesPerCueFrame);
  // Track 1 ends at track 2's INDEX 01, which is 242 * 588 = 142296 frames, not at its INDEX 00 of
  // 00:02:70, which would be 220 * 588 = 129360.
  EXPECT_EQ(sheet.sections[0].end.Frame(kCdRate), middle.start.Frame(kCdRate));
  EXPECT_FALSE(sheet.sections[0].toEnd);
  // Track 2 ends where track 3's INDEX 01 starts: 01:06:41 is 66 * 75 + 41 = 4991 cue frames, and
  // 4991 * 588 = 2934708 samples.
  EXPECT_EQ(middle.end.Frame(kCdRate), ((60 + 6) * 75 + 41) * kCdFramesPerCueFrame);
  EXPECT_TRUE(sheet.sections[2].toEnd) << "the last track runs to the end of its file";
}

// The leading three bytes are a UTF-8 byte order mark that must be skipped, and the title bytes
// after it are read as Windows-1251, so the title compares equal to the UTF-8 literal below.
TEST(CueSheet, ReadsWindows1251TextAndAByteOrderMark) {
  const std::string cyrillic =
      "\xEF\xBB\xBF"
      "FILE \"a.wav\" WAVE\n  TRACK 01 AUDIO\n    TITLE \"\xCF\xE5\xF1\xED\xFF\"\n"
      "    INDEX 01 00:00:00\n";
  fw::SectionedFile sheet;
  ASSERT_EQ(fw::ParseCueSheet(cyrillic, "/m", &sheet), fw::CueProblem::None);
  ASSERT_EQ(sheet.sections.size(), 1u);
  EXPECT_EQ(sheet.sections[0].title, "Песня");
}

TEST(CueSheet, ReadsASheetWhoseLastLineHasNoEnd) {
  fw::SectionedFile sheet;
  // The final INDEX line has no newline, yet both tracks are still produced.
  ASSERT_EQ(fw::ParseCueSheet("FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n"
                              " TRACK 02 AUDIO\n INDEX 01 00:01:00",
                              "/m", &sheet),
            fw::CueProblem::None);
  EXPECT_EQ(sheet.sections.size(), 2u);
}

TEST(CueSheet, TracksOfSeveralFilesEachRunToTheEndOfTheirOwnFile) {
  const char* text =
      "FILE \"one.wav\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
      "  TRACK 02 AUDIO\n    INDEX 01 00:10:00\n"
      "FILE \"disc two/two.wav\" WAVE\n  TRACK 03 AUDIO\n    INDEX 01 00:00:00\n";
  fw::SectionedFile sheet;
  // The folder is given with a trailing slash and the FILE name contains a subfolder and a space,
  // yet the joined path has a single separator.
  ASSERT_EQ(fw::ParseCueSheet(text, "/m/", &sheet), fw::CueProblem::None);
  ASSERT_EQ(sheet.sections.size(), 3u);
  // Track 2 is not bounded by track 3, because track 3 lies in another FILE, so track 2 runs to
  // the end of one.wav.
  EXPECT_TRUE(sheet.sections[1].toEnd);
  EXPECT_EQ(sheet.sections[2].audioHostPath, "/m/disc two/two.wav");
  // Times restart with each FILE, so track 3 begins at sample 0 of its own file.
  EXPECT_EQ(sheet.sections[2].start.Frame(kCdRate), 0);
}

// Each refused sheet pairs its text with the one CueProblem the parser must return for it.
struct RefusedCase {
  const char* name;
  std::string text;
  fw::CueProblem problem;
};

class RefusedCueSheet : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCueSheet, IsRefusedForWhatIsWrongWithIt) {
  fw::SectionedFile sheet;
  // Every case is parsed against the same folder "/music", so the OutsideDrives cases depend only
  // on the FILE name.
  EXPECT_EQ(fw::ParseCueSheet(GetParam().text, "/music", &sheet), GetParam().problem);
}

// Builds a one-file, one-track sheet where only the file name and the INDEX 01 time vary, so each
// refused case changes a single thing.
std::string OneTrack(const std::string& file, const std::string& index) {
  return "FILE \"" + file + "\" WAVE\n  TRACK 01 AUDIO\n    INDEX 01 " + index + "\n";
}

// Times are refused when seconds exceed 59, frames reach 75 or contain letters, or a later track
// starts earlier. Sheets without tracks or with a TRACK before any FILE are broken text. FILE
// names that are absolute, climb above the folder or name a drive are outside.
INSTANTIATE_TEST_SUITE_P(
    Sheets, RefusedCueSheet,
    ::testing::Values(
        RefusedCase{"SecondsPastSixty", OneTrack("a.wav", "00:61:00"), fw::CueProblem::WrongTimes},
        RefusedCase{"FramesPastSeventyFive", OneTrack("a.wav", "00:01:80"),
                    fw::CueProblem::WrongTimes},
        RefusedCase{"TimeWithLetters", OneTrack("a.wav", "00:0x:00"), fw::CueProblem::WrongTimes},
        RefusedCase{"TracksOutOfOrder",
                    "FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 01 00:05:00\n"
                    " TRACK 02 AUDIO\n INDEX 01 00:04:00\n",
                    fw::CueProblem::WrongTimes},
        RefusedCase{"TrackWithoutIndexOne",
                    "FILE \"a.wav\" WAVE\n TRACK 01 AUDIO\n INDEX 00 00:00:00\n",
                    fw::CueProblem::WrongTimes},
        RefusedCase{"NoTracks", "REM nothing here\n", fw::CueProblem::BrokenText},
        RefusedCase{"NotACueSheet", "\x89PNG\r\n\x1a\n garbage { } \"", fw::CueProblem::BrokenText},
        RefusedCase{"TrackBeforeAnyFile", "TRACK 01 AUDIO\n INDEX 01 00:00:00\n",
                    fw::CueProblem::BrokenText},
        RefusedCase{"AbsoluteFile", OneTrack("/etc/passwd", "00:00:00"),
                    fw::CueProblem::OutsideDrives},
        RefusedCase{"FileAboveTheFolder", OneTrack("..\\..\\secret.wav", "00:00:00"),
                    fw::CueProblem::OutsideDrives},
        RefusedCase{"FileOnAnotherDrive", OneTrack("C:\\Music\\a.wav", "00:00:00"),
                    fw::CueProblem::OutsideDrives}),
    CaseName{});

struct ReferenceCase {
  const char* name;
  const char* path;
  bool isReference;
  const char* file;
  int number;
};

class TrackReference : public ::testing::TestWithParam<ReferenceCase> {};

// Only a trailing '#' followed by a positive number of at most a few digits, with a file before
// it, counts. For example, "#3" and "#12" are split off, while "#0", an empty number, seven
// digits, a '#' inside a folder name or a bare "#5" are not.
TEST_P(TrackReference, IsCutIntoItsFileAndNumberOnlyWhenItEndsInHashAndANumber) {
  const ReferenceCase& c = GetParam();
  std::string file;
  int number = 0;
  ASSERT_EQ(fw::SplitTrackReference(c.path, &file, &number), c.isReference);
  // On a refused path the outputs are not checked, so the empty file and 0 in those cases are
  // placeholders.
  if (!c.isReference) return;
  EXPECT_EQ(file, c.file);
  EXPECT_EQ(number, c.number);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, TrackReference,
    ::testing::Values(
        ReferenceCase{"CueTrack", "1:\\Live\\Live.cue#3", true, "1:\\Live\\Live.cue", 3},
        ReferenceCase{"Chapter", "1:\\Books\\Dune.m4b#12", true, "1:\\Books\\Dune.m4b", 12},
        ReferenceCase{"HashInAFolderName", "1:\\#1 Hits\\a.mp3", false, "", 0},
        ReferenceCase{"ZeroIsNoTrack", "1:\\a.cue#0", false, "", 0},
        ReferenceCase{"NoNumber", "1:\\a.cue#", false, "", 0},
        ReferenceCase{"TooLongANumber", "1:\\a.cue#1234567", false, "", 0},
        ReferenceCase{"OnlyAHash", "#5", false, "", 0}),
    CaseName{});

}  // namespace
