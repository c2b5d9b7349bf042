#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/platform.h"
#include "tests/support/case_names.h"

namespace {

using casenames::PrintTo;

struct WideDeleter {
  void operator()(fw::WideString* ws) const { fw::WideFree(ws); }
};
using Wide = std::unique_ptr<fw::WideString, WideDeleter>;
Wide MakeWide(int capacity) {
  return Wide(fw::WideAlloc(capacity));
}

std::string Utf8(const fw::WideString* ws) {
  return fw::Utf16ToUtf8(ws->text);
}

TEST(WideFormat, Conversions) {
  auto ws = MakeWide(64);
  auto name = MakeWide(16);
  fw::TextToWide(name.get(), "track01.mp3", 16);

  fw::WideFormat(ws.get(), "%s - %w", "Cadenzo", name.get());
  EXPECT_EQ(Utf8(ws.get()), "Cadenzo - track01.mp3");

  fw::WideFormat(ws.get(), "%02i:%02i", 3, 45);
  EXPECT_EQ(Utf8(ws.get()), "03:45");

  fw::WideFormat(ws.get(), "%02i:%02i", 125, 7);  // wider values are not cut
  EXPECT_EQ(Utf8(ws.get()), "125:07");

  fw::WideFormat(ws.get(), "%04d|%3u|%d%%|%c", -5, 7u, 50, 'x');
  EXPECT_EQ(Utf8(ws.get()), "-005|  7|50%|x");

  // "%t" is phone code page text: Windows-1251 bytes for "Привет".
  fw::WideFormat(ws.get(), "%t!", "\xCF\xF0\xE8\xE2\xE5\xF2");
  EXPECT_EQ(Utf8(ws.get()), "Привет!");

  fw::WideFormat(ws.get(), "%s|%w", static_cast<const char*>(nullptr),
                 static_cast<fw::WideString*>(nullptr));
  EXPECT_EQ(Utf8(ws.get()), "(null)|");
}

TEST(WideFormat, CutAtCapacity) {
  auto ws = MakeWide(5);
  fw::WideFormat(ws.get(), "%s and more", "abcdef");
  EXPECT_EQ(Utf8(ws.get()), "abcde");
  fw::WideFormat(ws.get(), "%05i%05i", 1, 2);
  EXPECT_EQ(Utf8(ws.get()), "00001");

  // A character outside the basic plane takes two units and is never split.
  auto small = MakeWide(2);
  auto pair = MakeWide(4);
  fw::Utf8ToWide(pair.get(), "a\xF0\x9F\x8E\xB5", 4);  // "a" + a musical note
  ASSERT_EQ(fw::WideLength(pair.get()), 3);
  fw::WideFormat(small.get(), "%w", pair.get());
  EXPECT_EQ(Utf8(small.get()), "a");
  fw::WideCopy(small.get(), pair.get());
  EXPECT_EQ(Utf8(small.get()), "a");
}

struct Utf8Case {
  const char* name;
  const char* input;
  const char* expected;  // UTF-8 of the decoded text, U+FFFD for each invalid sequence
};

class Utf8Decoding : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, InvalidSequencesBecomeReplacement) {
  auto ws = MakeWide(32);
  fw::Utf8ToWide(ws.get(), GetParam().input, 32);
  EXPECT_EQ(Utf8(ws.get()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8Decoding,
    ::testing::Values(Utf8Case{"Ascii", "plain", "plain"}, Utf8Case{"Cyrillic", "Жук", "Жук"},
                      Utf8Case{"CutAtTheTerminator", "a\xC3", "a\xEF\xBF\xBD"},
                      Utf8Case{"TruncatedThreeByte", "\xE2\x82", "\xEF\xBF\xBD"},
                      Utf8Case{"Overlong", "\xC0\xAF!", "\xEF\xBF\xBD!"},
                      Utf8Case{"Surrogate", "\xED\xA0\x80x", "\xEF\xBF\xBDx"},
                      Utf8Case{"NeverValidBytes", "\xFF\xFEz", "\xEF\xBF\xBD\xEF\xBF\xBDz"},
                      Utf8Case{"BadSecondByte", "\xE2\x28\xA1", "\xEF\xBF\xBD(\xEF\xBF\xBD"},
                      Utf8Case{"FourByte", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"}),
    CaseName{});

TEST(Utf8, MaxCharsAndEncodingWholeCharacters) {
  auto ws = MakeWide(32);
  fw::Utf8ToWide(ws.get(), "Привет", 3);
  EXPECT_EQ(Utf8(ws.get()), "При");

  fw::Utf8ToWide(ws.get(), "aЖb", 32);
  EXPECT_EQ(fw::Utf8Length(ws.get()), 4);
  char buffer[8];
  // "a" then "Ж" (two bytes) would need four bytes with the terminator: only "a" fits in 3.
  EXPECT_EQ(fw::WideToUtf8(buffer, 3, ws.get()), 1);
  EXPECT_STREQ(buffer, "a");
  EXPECT_EQ(fw::WideToUtf8(buffer, sizeof buffer, ws.get()), 4);
  EXPECT_STREQ(buffer, "aЖb");

  // A lone surrogate in a wide text comes out as U+FFFD, never as broken UTF-8.
  ws->text.clear();
  ws->text.push_back(u'x');
  ws->text.push_back(static_cast<char16_t>(0xD800));
  EXPECT_EQ(fw::WideToUtf8(buffer, sizeof buffer, ws.get()), 4);
  EXPECT_TRUE(fw::IsValidUtf8(buffer));
}

TEST(Cp1251, EveryByteRoundTrips) {
  std::string all;
  for (int c = 1; c < 256; ++c) {
    if (c != 0x98) all.push_back(static_cast<char>(c));  // 0x98 has no character
  }
  auto ws = MakeWide(300);
  fw::TextToWide(ws.get(), all.c_str(), 300);
  ASSERT_EQ(fw::WideLength(ws.get()), static_cast<int>(all.size()));
  EXPECT_EQ(ws->text[0xC0 - 1 - 1], u'А');  // 0xC0 is the capital A, 0xFF the small ya
  EXPECT_EQ(ws->text.back(), u'я');
  char back[300];
  EXPECT_EQ(fw::WideToText(back, sizeof back, ws.get()), static_cast<int>(all.size()));
  EXPECT_EQ(std::string(back), all);
  EXPECT_EQ(fw::Utf8ToCp1251(fw::Cp1251ToUtf8(all)), all);

  // Characters the code page lacks become '?'; the buffer is cut and terminated.
  fw::Utf8ToWide(ws.get(), "日本ok", 10);
  EXPECT_EQ(fw::WideToText(back, 4, ws.get()), 3);
  EXPECT_STREQ(back, "??o");
}

TEST(Texts, FormatTextAndValidity) {
  char small[6];
  EXPECT_EQ(fw::FormatText(small, sizeof small, "%s%s", "0:\\ZBin\\", "skin.cfg"), 5);
  EXPECT_STREQ(small, "0:\\ZB");

  EXPECT_TRUE(fw::IsValidUtf8("Привет \xEF\xBF\xBD"));
  EXPECT_FALSE(fw::IsValidUtf8("\xCF\xF0\xE8"));  // Windows-1251 bytes
  EXPECT_FALSE(fw::IsValidUtf8(std::string("a\0b", 3)));
  EXPECT_EQ(fw::Utf8ToUtf16("ё"), u"ё");
}

}  // namespace
