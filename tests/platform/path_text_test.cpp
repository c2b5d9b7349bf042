// The bounded path: every path of up to PATH_CHARS characters fits whole, in any script; a longer
// one is refused and leaves the path as it was, never cut into another path.
#include "platform/path_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_names.h"

namespace {

using casenames::PrintTo;

std::string Repeated(const std::string& text, int times) {
  std::string result;
  for (int n = 0; n < times; ++n) result += text;
  return result;
}

struct LengthCase {
  const char* name;
  std::string path;
  bool fits;
};

class PathLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(PathLength, FitsWholeOrIsRefused) {
  const LengthCase& c = GetParam();
  fw::PathText path;
  ASSERT_TRUE(path.Assign("0:\\before"));
  EXPECT_EQ(path.Assign(c.path.c_str()), c.fits);
  EXPECT_EQ(path.c_str(), c.fits ? c.path : std::string("0:\\before"));

  fw::PathText formatted;
  ASSERT_TRUE(formatted.Assign("0:\\before"));
  EXPECT_EQ(formatted.Format("%s%s", "0:\\", c.path.c_str() + 3), c.fits);
  EXPECT_EQ(formatted.c_str(), c.fits ? c.path : std::string("0:\\before"));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathLength,
    ::testing::Values(
        LengthCase{"AsciiOfTheLimit", "0:\\" + std::string(fw::PATH_CHARS - 3, 'a'), true},
        LengthCase{"AsciiOneOver", "0:\\" + std::string(fw::PATH_CHARS - 2, 'a'), false},
        // Two bytes a character: twice the bytes of the limit still fit.
        LengthCase{"CyrillicOfTheLimit", "0:\\" + Repeated("\xD0\x96", fw::PATH_CHARS - 3), true},
        LengthCase{"CyrillicOneOver", "0:\\" + Repeated("\xD0\x96", fw::PATH_CHARS - 2), false},
        // Four bytes a character, the longest UTF-8 has.
        LengthCase{"FourByteOfTheLimit", "0:\\" + Repeated("\xF0\x9F\x8E\xB5", fw::PATH_CHARS - 3),
                   true},
        LengthCase{"FourByteOneOver", "0:\\" + Repeated("\xF0\x9F\x8E\xB5", fw::PATH_CHARS - 2),
                   false},
        // Not UTF-8: the phone code page, a character a byte.
        LengthCase{"CodePageOfTheLimit", "0:\\" + std::string(fw::PATH_CHARS - 3, '\xC6'), true},
        LengthCase{"CodePageOneOver", "0:\\" + std::string(fw::PATH_CHARS - 2, '\xC6'), false}),
    CaseName{});

TEST(PathText, FromWideTakesALineOfTheLimitAndRefusesALongerOne) {
  fw::WideText line(fw::PATH_CHARS + 1);
  const std::string full = "0:\\" + Repeated("\xD0\x96", fw::PATH_CHARS - 3);
  fw::Utf8ToWide(line, full.c_str(), fw::PATH_CHARS);
  fw::PathText path;
  EXPECT_TRUE(path.FromWide(line));
  EXPECT_EQ(path.c_str(), full);

  fw::Utf8ToWide(line, (full + "x").c_str(), fw::PATH_CHARS + 1);
  EXPECT_FALSE(path.FromWide(line));
  EXPECT_TRUE(path.empty());
}

TEST(PathText, TruncateKeepsTheFolderOfAFile) {
  fw::PathText path;
  ASSERT_TRUE(path.Assign("0:\\Music\\song.mp3"));
  path.Truncate(9);
  EXPECT_STREQ(path.c_str(), "0:\\Music\\");
  EXPECT_EQ(path.back(), '\\');
  path.Truncate(100);  // beyond the end: unchanged
  EXPECT_STREQ(path.c_str(), "0:\\Music\\");
}

}  // namespace
