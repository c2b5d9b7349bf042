// The skin's text file: what each line gives the layout, and what is ignored.
#include "player/screen/skin_text.h"

#include <gtest/gtest.h>

#include "tests/support/case_names.h"

namespace {

using casenames::PrintTo;

// Each case pairs a skin text with the layout ParseSkinText must return. name labels the case.
struct SkinTextCase {
  const char* name;
  const char* text;
  player::SkinTextLayout expected;
};

// Builds the layout a valid cover line gives: hasCover set and the four numbers in order x, y,
// width, height. The picture is empty unless given.
player::SkinTextLayout Cover(int x, int y, int width, int height, const char* picture = "") {
  player::SkinTextLayout layout;
  layout.hasCover = true;
  layout.coverX = x;
  layout.coverY = y;
  layout.coverWidth = width;
  layout.coverHeight = height;
  layout.coverDefault = picture;
  return layout;
}

// A cover_default line alone sets the picture but leaves hasCover false.
player::SkinTextLayout DefaultOnly(const char* picture) {
  player::SkinTextLayout layout;
  layout.coverDefault = picture;
  return layout;
}

class SkinText : public ::testing::TestWithParam<SkinTextCase> {};

TEST_P(SkinText, ReadsItsLines) {
  EXPECT_EQ(player::ParseSkinText(GetParam().text), GetParam().expected);
}

// The cases set the rules. A line is `key = value`, with tabs, spaces and carriage returns around
// it trimmed, and # starts a comment line. Keys match case by case. A cover needs exactly four
// non-negative whole numbers in range with a nonzero box, otherwise the line is dropped, and the
// last good one wins. A picture path containing .. or a slash is refused. A last line without a
// newline is still read, and a space inside the name is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinText,
    ::testing::Values(
        SkinTextCase{"Empty", "", {}},
        SkinTextCase{"CoverAndDefault", "cover = 84 4 44 44\ncover_default = none.png\n",
                     Cover(84, 4, 44, 44, "none.png")},
        SkinTextCase{"BlanksCarriageReturnsAndComments",
                     "# a skin\r\n\t cover=1  2 3\t4 \r\n#cover = 9 9 9 9\r\n", Cover(1, 2, 3, 4)},
        SkinTextCase{"UnknownKeysAndLinesAreIgnored",
                     "title = 3 4\nno equals sign\n= 5\ncover = 5 6 7 8\nartist = 1 2 3\n",
                     Cover(5, 6, 7, 8)},
        SkinTextCase{"TheLastGoodCoverWins", "cover = 1 2 3 4\ncover = 5 6 7 8\n",
                     Cover(5, 6, 7, 8)},
        SkinTextCase{"ACoverOfThreeNumbersIsIgnored", "cover = 1 2 3\n", {}},
        SkinTextCase{"ACoverOfFiveNumbersIsIgnored", "cover = 1 2 3 4 5\n", {}},
        SkinTextCase{"AnEmptyBoxIsIgnored", "cover = 1 2 0 4\n", {}},
        SkinTextCase{"NegativeNumbersAreIgnored", "cover = -1 2 3 4\n", {}},
        SkinTextCase{"HugeNumbersAreIgnored", "cover = 1 2 99999999999 4\n", {}},
        SkinTextCase{"WordsAreNoNumbers", "cover = 1 2 3 4px\n", {}},
        SkinTextCase{"KeysAreCaseSensitive", "Cover = 1 2 3 4\n", {}},
        SkinTextCase{"ADefaultOutsideTheSkinFolderIsIgnored",
                     "cover_default = ..\\img\\x.png\ncover_default = a/b.png\n",
                     {}},
        SkinTextCase{"ADefaultPictureAlone", "cover_default = no cover.png",
                     DefaultOnly("no cover.png")}),
    CaseName{});

TEST(SkinTextSize, OnlyTheFirst64KilobytesAreRead) {
  // The hashes and the newline take SKIN_TEXT_MAX_BYTES - 3 bytes. The 16-byte cover line
  // therefore crosses the limit and is not read, while the same line placed first is.
  std::string text(player::SKIN_TEXT_MAX_BYTES - 4, '#');
  text += "\ncover = 1 2 3 4\n";
  EXPECT_FALSE(player::ParseSkinText(text).hasCover);
  EXPECT_TRUE(player::ParseSkinText("cover = 1 2 3 4\n" + text).hasCover);
}

}  // namespace
