// Frames, lines, blending, null colours and clipping, checked on the pixels that prove each rule.
#include <climits>

#include "tests/gfx/gfx_fixture.h"
#include "tests/support/case_names.h"

namespace gfxtest {
namespace {

using casenames::PrintTo;

// The fourth byte is the opacity: 100 paints the colour as it is, 50 blends it halfway and 0
// paints nothing, as the tests below check.
constexpr std::uint8_t kRed[4] = {255, 0, 0, 100};
constexpr std::uint8_t kBlue[4] = {0, 0, 255, 100};
constexpr std::uint8_t kWhiteHalf[4] = {255, 255, 255, 50};
constexpr std::uint8_t kRedHalf[4] = {255, 0, 0, 50};
constexpr std::uint8_t kClear[4] = {255, 255, 255, 0};

using ShapesTest = GfxTest;

TEST_F(ShapesTest, FrameCoversItsCornersInclusivelyWithOutlineAndFill) {
  // The box is inclusive, x 10..20 and y 20..25; the pen paints the one-pixel border and the brush
  // the inside.
  fw::DrawFrame(10, 20, 20, 25, 0, 0, 0, kRed, kBlue);
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
  EXPECT_EQ(At(10, 20), red);
  EXPECT_EQ(At(20, 25), red);
  EXPECT_EQ(At(20, 20), red);
  EXPECT_EQ(At(10, 25), red);
  EXPECT_EQ(At(15, 22), blue);
  EXPECT_EQ(At(11, 21), blue);
  EXPECT_EQ(At(19, 24), blue);
  EXPECT_EQ(At(21, 25), black);
  EXPECT_EQ(At(9, 20), black);
  EXPECT_EQ(At(10, 26), black);
  EXPECT_EQ(At(10, 19), black);
  // 11 columns (10..20) times 6 rows (20..25): outline and fill together cover exactly the box.
  EXPECT_EQ(PaintedCount(), 11 * 6);
}

TEST_F(ShapesTest, RoundedCornersCutTheCornerAndStayMirrorSymmetric) {
  fw::DrawFrame(10, 10, 40, 30, 4, 4, 0, kRed, kBlue);
  const Rgb red{255, 0, 0}, blue{0, 0, 255}, black{0, 0, 0};
  // The top-left corner: a staircase of outline pixels, the outer corner left alone.
  EXPECT_EQ(At(10, 10), black);
  EXPECT_EQ(At(11, 10), black);
  EXPECT_EQ(At(10, 11), black);
  EXPECT_EQ(At(12, 10), red);
  EXPECT_EQ(At(11, 11), red);
  EXPECT_EQ(At(10, 12), red);
  EXPECT_EQ(At(12, 11), blue);
  EXPECT_EQ(At(11, 12), blue);
  // Straight edges away from the corners are plain.
  EXPECT_EQ(At(25, 10), red);
  EXPECT_EQ(At(10, 20), red);
  EXPECT_EQ(At(25, 20), blue);
  // All four corners are the same shape.
  for (int y = 10; y <= 30; ++y) {
    for (int x = 10; x <= 40; ++x) {
      // x1 + x2 = 50 and y1 + y2 = 40, so 50 - x and 40 - y mirror a pixel across the box; (12,10)
      // pairs with (38,10) and (12,30).
      ASSERT_EQ(At(x, y), At(50 - x, y)) << x << "," << y;
      ASSERT_EQ(At(x, y), At(x, 40 - y)) << x << "," << y;
    }
  }
}

TEST_F(ShapesTest, RadiiLargerThanTheFrameAreLimitedToHalfItsSides) {
  // Radii of 100 on a 10 × 6 box are cut to half its sides, so the blob still spans x 0..9 and y
  // 0..5 while the corner pixel stays unpainted.
  fw::DrawFrame(0, 0, 9, 5, 100, 100, 0, nullptr, kBlue);
  // Still one convex blob touching every side of its box.
  int x1, y1, x2, y2;
  ASSERT_TRUE(PaintedBounds(&x1, &y1, &x2, &y2));
  EXPECT_EQ(x1, 0);
  EXPECT_EQ(y1, 0);
  EXPECT_EQ(x2, 9);
  EXPECT_EQ(y2, 5);
  EXPECT_FALSE(Painted(0, 0));
  EXPECT_TRUE(Painted(5, 3));
}

TEST_F(ShapesTest, HalfOpacityBlendsHalfway) {
  fw::DrawFrame(0, 0, 9, 9, 0, 0, 0, nullptr, kBlue);
  // Red at 50 over blue gives (255 + 0) / 2 = 127.5 in red and blue, hence {128, 0, 128};
  // EXPECT_NEAR allows 1 either way for rounding.
  fw::DrawFrame(0, 0, 9, 9, 0, 0, 0, nullptr, kRedHalf);
  fw::DrawFrame(20, 0, 29, 9, 0, 0, 0, nullptr, kWhiteHalf);
  for (const auto& [x, y, expected] :
       {std::tuple{5, 5, Rgb{128, 0, 128}}, std::tuple{25, 5, Rgb{128, 128, 128}}}) {
    const Rgb got = At(x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], expected[c], 1) << "channel " << c;
  }
  // A translucent outline and fill are each blended once: no darker seam where they meet.
  fw::internal::ClearFramebuffer();
  // Blended once over black a pixel is about 128; blended by outline and fill it would reach about
  // 191 (255 × 0.75). Black is allowed for the cut corners.
  fw::DrawFrame(0, 0, 9, 9, 2, 2, 0, kWhiteHalf, kWhiteHalf);
  for (int y = 0; y <= 9; ++y) {
    for (int x = 0; x <= 9; ++x) {
      const Rgb p = At(x, y);
      EXPECT_TRUE(p == Rgb({0, 0, 0}) || std::abs(p[0] - 128) <= 1) << x << "," << y;
    }
  }
}

TEST_F(ShapesTest, NullOrInvisibleColoursDrawNothingOfTheirPart) {
  fw::DrawFrame(5, 5, 15, 15, 0, 0, 0, nullptr, nullptr);
  fw::DrawFrame(5, 5, 15, 15, 0, 0, 0, kClear, kClear);
  fw::DrawLine(0, 0, 50, 50, 0, nullptr);
  EXPECT_EQ(PaintedCount(), 0);

  // Pen only: an empty box.
  fw::DrawFrame(5, 5, 15, 15, 0, 0, 0, kRed, nullptr);
  EXPECT_TRUE(Painted(5, 10));
  EXPECT_FALSE(Painted(10, 10));
  // Each side has 11 pixels and the four corners are shared by two sides: 44 - 4 = 40.
  EXPECT_EQ(PaintedCount(), 11 * 4 - 4);

  // Brush only: the fill reaches the edges.
  fw::internal::ClearFramebuffer();
  fw::DrawFrame(5, 5, 15, 15, 0, 0, 0, nullptr, kBlue);
  EXPECT_EQ(At(5, 5), Rgb({0, 0, 255}));
  // Without an outline the fill is not inset: all 121 pixels, the edge pixel (5,5) included.
  EXPECT_EQ(PaintedCount(), 11 * 11);
}

TEST_F(ShapesTest, PaletteHasWhiteAndBlackAndAlwaysGivesAColour) {
  const fw::Colour white = fw::PaletteColour(0), black = fw::PaletteColour(1);
  ASSERT_NE(white, nullptr);
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(std::vector<int>(white, white + 4), std::vector<int>({255, 255, 255, 100}));
  EXPECT_EQ(std::vector<int>(black, black + 4), std::vector<int>({0, 0, 0, 100}));
  for (int index : {-1, 2, 1000, INT_MAX}) EXPECT_NE(fw::PaletteColour(index), nullptr);
}

struct ClipCase {
  const char* name;
  int x1, y1, x2, y2;
  int expected;  // pixels painted on the 132 x 176 screen
};

class FrameClipTest : public GfxTest, public ::testing::WithParamInterface<ClipCase> {};

TEST_P(FrameClipTest, PaintsOnlyTheVisiblePartOfTheFrame) {
  const ClipCase& c = GetParam();
  // The rounded fill tries clipping on the rounded path; the square frame over it covers the whole
  // visible box, so the count is just the clipped area.
  fw::DrawFrame(c.x1, c.y1, c.x2, c.y2, 3, 3, 0, nullptr, kBlue);
  fw::DrawFrame(c.x1, c.y1, c.x2, c.y2, 0, 0, 0, kRed, kBlue);
  EXPECT_EQ(PaintedCount(), c.expected);
}

// Counts are the box cut to columns 0..131 and rows 0..175: "bottom_right_edge" keeps x 120..131,
// y 170..175, 12 × 6; "top_left_edge" keeps 0..4 both ways, 5 × 5.
INSTANTIATE_TEST_SUITE_P(
    Frames, FrameClipTest,
    ::testing::Values(ClipCase{"inside", 10, 10, 19, 19, 100},
                      ClipCase{"whole_screen_and_beyond", -50, -50, 500, 500, 132 * 176},
                      ClipCase{"bottom_right_edge", 120, 170, 140, 190, 12 * 6},
                      ClipCase{"top_left_edge", -5, -5, 4, 4, 25},
                      ClipCase{"at_the_last_pixel", 131, 175, 131, 175, 1},
                      ClipCase{"right_of_screen", 132, 0, 200, 10, 0},
                      ClipCase{"below_screen", 0, 176, 10, 300, 0},
                      ClipCase{"extreme", INT_MIN, INT_MIN, INT_MAX, INT_MAX, 132 * 176},
                      ClipCase{"inverted", 20, 20, 10, 30, 0}),
    CaseName{});

TEST_F(ShapesTest, LinesIncludeBothEndsAndAreCutAtTheScreen) {
  fw::DrawLine(3, 3, 7, 5, 0, kRed);
  EXPECT_TRUE(Painted(3, 3));
  EXPECT_TRUE(Painted(7, 5));
  // From (3,3) to (7,5) the line takes one pixel per column 3..7: 5 pixels, both ends included.
  EXPECT_EQ(PaintedCount(), 5);

  fw::internal::ClearFramebuffer();
  fw::DrawLine(0, 100, 131, 100, 0, kRed);
  fw::DrawLine(60, -1000, 60, 1000, 0, kRed);
  // A full row (132) and a column cut to the height (176) share (60,100), counted once: 307.
  EXPECT_EQ(PaintedCount(), 132 + 176 - 1);

  fw::internal::ClearFramebuffer();
  fw::DrawLine(-1000, -1000, 1000, 1000, 0, kRed);
  // Only (0,0)..(131,131) of the diagonal is on the 132-wide screen: 132 pixels.
  EXPECT_EQ(PaintedCount(), 132);
  for (int i = 0; i < 132; ++i) ASSERT_TRUE(Painted(i, i)) << i;

  fw::internal::ClearFramebuffer();
  fw::DrawLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, kRed);
  fw::DrawLine(INT_MAX, 0, INT_MIN, 175, 0, kRed);
  EXPECT_GT(PaintedCount(), 0);
}

TEST_F(ShapesTest, ScreenSizeFollowsTheHostAndResetRestoresTheDefault) {
  EXPECT_EQ(fw::ScreenWidth(), 132);
  EXPECT_EQ(fw::ScreenHeight(), 176);
  EXPECT_GE(fw::HeaderHeight(), 14);
  EXPECT_LE(fw::HeaderHeight(), 22);
  EXPECT_GE(fw::SoftkeysHeight(), 14);
  EXPECT_LE(fw::SoftkeysHeight(), 22);

  // The framebuffer follows the new size, and an oversized frame is cut to 240 × 320 = 76800
  // pixels.
  fw::host::SetScreenSize(240, 320);
  EXPECT_EQ(fw::ScreenWidth(), 240);
  EXPECT_EQ(fw::ScreenHeight(), 320);
  EXPECT_EQ(fw::internal::FramebufferWidth(), 240);
  EXPECT_EQ(fw::internal::FramebufferHeight(), 320);
  fw::DrawFrame(0, 0, 1000, 1000, 0, 0, 0, nullptr, kBlue);
  EXPECT_EQ(At(239, 319), Rgb({0, 0, 255}));
  EXPECT_EQ(PaintedCount(), 240 * 320);

  fw::host::SetScreenSize(0, -5);  // nonsense is kept in range
  EXPECT_GE(fw::ScreenWidth(), 1);
  EXPECT_GE(fw::ScreenHeight(), 1);

  fw::host::Reset();
  EXPECT_EQ(fw::ScreenWidth(), 132);
  EXPECT_EQ(fw::ScreenHeight(), 176);
}

}  // namespace
}  // namespace gfxtest
