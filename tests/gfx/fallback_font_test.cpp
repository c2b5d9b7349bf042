// Characters the skin's font lacks are drawn from the fallback font that fontconfig names for
// them: a Chinese row draws the fallback font's own glyphs, not empty boxes.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/gfx/gfx_fixture.h"

namespace gfxtest {
namespace {

constexpr std::uint8_t kWhite[4] = {255, 255, 255, 100};
constexpr int kFont = 12;
constexpr int kLeft = 10;
constexpr int kTop = 40;

// A character's glyph as the fallback font draws it at a line height, coverage 0..255.
struct Coverage {
  int left = 0;  // from the pen position
  int width = 0;
  int rows = 0;
  std::vector<int> values;
  int At(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

// Asks fontconfig for a font that has `c`, as anyone would, and renders the character with
// FreeType at the size whose ascender and descender fill `lineHeight` pixels.
bool RenderWithFallbackFont(char32_t c, int lineHeight, Coverage* out, std::string* file) {
  FcConfig* config = FcInitLoadConfigAndFonts();
  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, c);
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  FcChar8* path = nullptr;
  int index = 0;
  bool found = match != nullptr && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    *file = reinterpret_cast<const char*>(path);
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  FcConfigDestroy(config);
  if (!found) return false;

  FT_Library library;
  FT_Face face;
  if (FT_Init_FreeType(&library) != 0) return false;
  bool rendered = false;
  if (FT_New_Face(library, file->c_str(), index, &face) == 0) {
    const long span = long(face->ascender) - long(face->descender);
    const FT_F26Dot6 size =
        FT_F26Dot6(std::lround(double(lineHeight) * 64.0 * face->units_per_EM / span));
    if (FT_Set_Char_Size(face, 0, size, 72, 72) == 0 &&
        FT_Load_Char(face, c, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      const FT_Bitmap& bitmap = face->glyph->bitmap;
      out->left = face->glyph->bitmap_left;
      out->width = int(bitmap.width);
      out->rows = int(bitmap.rows);
      for (int y = 0; y < out->rows; ++y) {
        for (int x = 0; x < out->width; ++x)
          out->values.push_back(bitmap.buffer[y * bitmap.pitch + x]);
      }
      rendered = true;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return rendered;
}

// The largest difference between the screen's grey and the coverage, with the glyph's top at
// `top`; pixels outside the glyph must stay black.
int Difference(const Coverage& glyph, int top) {
  int worst = 0;
  const int x0 = kLeft + glyph.left;
  for (int y = top - 2; y < top + glyph.rows + 2; ++y) {
    for (int x = x0 - 2; x < x0 + glyph.width + 2; ++x) {
      const bool inside = y >= top && y < top + glyph.rows && x >= x0 && x < x0 + glyph.width;
      const int expected = inside ? glyph.At(x - x0, y - top) : 0;
      const std::uint8_t* pixel = fw::internal::Framebuffer() +
                                  (std::size_t(y) * fw::internal::FramebufferWidth() + x) * 4;
      worst = std::max(worst, std::abs(int(pixel[0]) - expected));
    }
  }
  return worst;
}

using FallbackFontTest = GfxTest;

TEST_F(FallbackFontTest, ChineseCharactersDrawTheFallbackFontsGlyphs) {
  for (char32_t c : {U'東', U'京', U'群'}) {
    SCOPED_TRACE(std::to_string(std::uint32_t(c)));
    Coverage glyph;
    std::string file;
    ASSERT_TRUE(RenderWithFallbackFont(c, fw::FontHeight(kFont), &glyph, &file))
        << "no font on this machine has the character";
    int lit = 0;
    for (int value : glyph.values) lit += value > 0 ? 1 : 0;
    ASSERT_GT(lit, 20);

    fw::internal::ClearFramebuffer();
    const fw::WideString text = Wide(std::u16string(1, char16_t(c)));
    fw::DrawText(&text, kLeft, kTop, 131, 150, kFont, 0, kWhite, nullptr);
    // The glyph stands somewhere on the line: find the row where the screen matches it.
    int best = 255;
    for (int top = kTop - glyph.rows; top < kTop + 2 * fw::FontHeight(kFont); ++top) {
      best = std::min(best, Difference(glyph, top));
    }
    EXPECT_LE(best, 2) << "the drawn glyph is not the one of " << file;
    EXPECT_GT(fw::TextWidth(&text, kFont), fw::FontHeight(kFont) / 2);
  }
}

// Fontconfig is asked once per missing character, not once per frame.
TEST_F(FallbackFontTest, RowsDrawnAgainAskForNoFont) {
  const fw::WideString row = Wide(u"春夏秋冬 - 花鳥風月 春夏");
  const int before = fw::internal::FallbackFontLookups();
  fw::DrawText(&row, 0, 0, 131, 20, 7, 0, kWhite, nullptr);
  const int distinctMissing = 8;  // 春夏秋冬花鳥風月, drawn nowhere else
  EXPECT_EQ(fw::internal::FallbackFontLookups() - before, distinctMissing);
  for (int frame = 0; frame < 3; ++frame) {
    fw::internal::ClearFramebuffer();
    fw::DrawText(&row, 0, 0, 131, 20, 7, 0, kWhite, nullptr);
    fw::DrawText(&row, 0, 30, 131, 60, 12, 0, kWhite, nullptr);
  }
  EXPECT_EQ(fw::internal::FallbackFontLookups() - before, distinctMissing);
  EXPECT_GT(PaintedCount(), 100);
}

}  // namespace
}  // namespace gfxtest
