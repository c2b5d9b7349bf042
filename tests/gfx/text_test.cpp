// Text: font sizes, measuring, alignment, the scroll offset, the box as a clip, colours.
#include <climits>

#include "tests/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

constexpr std::uint8_t kWhite[4] = {255, 255, 255, 100};
constexpr std::uint8_t kBlue[4] = {0, 0, 255, 100};

using TextTest = GfxTest;

TEST_F(TextTest, FontHeightsGrowWithTheFontNumberAndFontSevenFitsAListRow) {
  for (int font = 1; font <= 20; ++font) {
    // Each font 1..20 must be strictly taller than the one before it.
    EXPECT_GT(fw::FontHeight(font), fw::FontHeight(font - 1)) << "font " << font;
  }
  EXPECT_GE(fw::FontHeight(7), 11);
  EXPECT_LE(fw::FontHeight(7), 12);
  // Numbers outside 0..20 behave as the nearest font.
  EXPECT_EQ(fw::FontHeight(-3), fw::FontHeight(0));
  EXPECT_EQ(fw::FontHeight(99), fw::FontHeight(20));
}

TEST_F(TextTest, WidthsAddUpAndGrowWithTheFont) {
  const fw::WideString empty = Wide(u""), ab = Wide(u"ab"), a = Wide(u"a"), b = Wide(u"b");
  const fw::WideString latin = Wide(u"Track 01"), cyrillic = Wide(u"Трек 01");
  EXPECT_EQ(fw::TextWidth(&empty, 7), 0);
  EXPECT_EQ(fw::TextWidth(nullptr, 7), 0);
  // "ab" measures exactly "a" plus "b", so no spacing is added per string.
  EXPECT_EQ(fw::TextWidth(&ab, 7), fw::TextWidth(&a, 7) + fw::TextWidth(&b, 7));
  EXPECT_GT(fw::TextWidth(&latin, 7), 20);
  EXPECT_GT(fw::TextWidth(&cyrillic, 7), 20);  // Cyrillic has real glyphs, not nothing
  EXPECT_GT(fw::TextWidth(&latin, 12), fw::TextWidth(&latin, 7));
  EXPECT_LT(fw::TextWidth(&latin, 3), fw::TextWidth(&latin, 7));
}

TEST_F(TextTest, TextStaysWithinItsLineHeight) {
  const fw::WideString text = Wide(u"ЁЙжQy|gÅ");
  const int h = fw::FontHeight(7);
  // The box, rows 50..150, is taller than a line, so only the font's height limits the rows.
  fw::DrawText(&text, 10, 50, 131, 150, 7, 0, kWhite, nullptr);
  int x1, y1, x2, y2;
  ASSERT_TRUE(PaintedBounds(&x1, &y1, &x2, &y2));
  EXPECT_GE(y1, 50);
  EXPECT_LE(y2, 50 + h - 1);
  EXPECT_GE(x1, 10);
  EXPECT_LE(x2, 10 + fw::TextWidth(&text, 7));
}

TEST_F(TextTest, RightAlignedTextEndsAtTheRightEdgeOfTheBox) {
  const fw::WideString text = Wide(u"1.0.1.3");
  const int width = fw::TextWidth(&text, 7);
  // The last painted column must be 97..99 and the first about 100 - width, allowing two blank
  // columns at each end.
  fw::DrawText(&text, 0, 100, 99, 100 + fw::FontHeight(7), 7, fw::TEXT_ALIGNRIGHT, kWhite, nullptr);
  int x1, y1, x2, y2;
  ASSERT_TRUE(PaintedBounds(&x1, &y1, &x2, &y2));
  EXPECT_LE(x2, 99);
  EXPECT_GE(x2, 99 - 2);
  EXPECT_GE(x1, 100 - width);
  EXPECT_LE(x1, 100 - width + 2);
}

TEST_F(TextTest, ScrollOffsetShiftsTheTextLeftWithinTheBox) {
  const fw::WideString text = Wide(u"A rather long track name, Длинное имя");
  const int h = fw::FontHeight(7);
  const int boxLeft = 20, boxRight = 110, offset = 7;
  fw::DrawScrollText(&text, boxLeft, 0, boxRight, h, 0, 7, 0, kWhite, nullptr);
  std::vector<Rgb> plain;
  for (int y = 0; y <= h; ++y) {
    for (int x = 0; x < fw::ScreenWidth(); ++x) plain.push_back(At(x, y));
  }
  fw::internal::ClearFramebuffer();
  fw::DrawScrollText(&text, boxLeft, 0, boxRight, h, offset, 7, 0, kWhite, nullptr);

  int compared = 0;
  for (int y = 0; y <= h; ++y) {
    for (int x = 0; x < fw::ScreenWidth(); ++x) {
      if (x < boxLeft || x > boxRight) {
        ASSERT_FALSE(Painted(x, y)) << "outside the box at " << x << "," << y;
      } else if (x + offset <= boxRight) {
        ASSERT_EQ(At(x, y), plain[std::size_t(y) * fw::ScreenWidth() + x + offset])
            << x << "," << y;
        compared += Painted(x, y) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(compared, 50);  // the comparison saw real text
}

TEST_F(TextTest, RightAlignedScrollTextShiftsLeftFromTheRightEdge) {
  const fw::WideString text = Wide(u"00:00");
  const int h = fw::FontHeight(7);
  fw::DrawScrollText(&text, 0, 0, 99, h, 10, 7, fw::TEXT_ALIGNRIGHT, kWhite, nullptr);
  int x1, y1, x2, y2;
  ASSERT_TRUE(PaintedBounds(&x1, &y1, &x2, &y2));
  // Right aligned the text ends at 97..99; an offset of 10 moves that end to 87..89.
  EXPECT_LE(x2, 89);
  EXPECT_GE(x2, 87);
}

TEST_F(TextTest, TheBoxClipsTextAndTheBrushFillsTheBox) {
  const fw::WideString text = Wide(u"WWWWWWWWWWWWWWWWWWWWWWWW");
  // 24 W's at font 12 exceed both the 31 columns and the 6 rows of the box, so every edge clips.
  fw::DrawText(&text, 30, 40, 60, 45, 12, 0, kWhite, nullptr);
  int x1, y1, x2, y2;
  ASSERT_TRUE(PaintedBounds(&x1, &y1, &x2, &y2));
  EXPECT_GE(x1, 30);
  EXPECT_LE(x2, 60);
  EXPECT_GE(y1, 40);
  EXPECT_LE(y2, 45);

  fw::internal::ClearFramebuffer();
  fw::DrawText(&text, 30, 40, 60, 45, 7, 0, nullptr, kBlue);  // no pen: background only
  EXPECT_EQ(PaintedCount(), 31 * 6);
  for (int y = 40; y <= 45; ++y) {
    for (int x = 30; x <= 60; ++x) ASSERT_EQ(At(x, y), Rgb({0, 0, 255}));
  }

  fw::internal::ClearFramebuffer();
  fw::DrawText(&text, 30, 40, 60, 45, 7, 0, nullptr, nullptr);
  fw::DrawText(nullptr, 30, 40, 60, 45, 7, 0, kWhite, kBlue);
  // Without pen and brush, or without text, nothing is painted, not even the background.
  EXPECT_EQ(PaintedCount(), 0);
}

TEST_F(TextTest, TextOffTheScreenOrWithHugeCoordinatesIsCutSafely) {
  // Besides letters, an emoji taking two 16-bit units and a lone high surrogate.
  const fw::WideString text = Wide(u"Edge of the screen \U0001F3B5 \xD800 end");
  const int h = fw::FontHeight(20);
  fw::DrawText(&text, 100, 170, 500, 170 + h, 20, 0, kWhite, kBlue);
  fw::DrawText(&text, -300, -10, 40, h - 10, 20, fw::TEXT_ALIGNRIGHT, kWhite, nullptr);
  fw::DrawScrollText(&text, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 7, 0, kWhite, nullptr);
  fw::DrawScrollText(&text, 0, 0, 131, 175, INT_MAX, 7, fw::TEXT_ALIGNRIGHT, kWhite, nullptr);
  EXPECT_GT(PaintedCount(), 0);
  EXPECT_GT(fw::TextWidth(&text, 7), 0);
}

}  // namespace
}  // namespace gfxtest
