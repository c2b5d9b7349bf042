// Text: the firmware's fonts 0..20, drawn with FreeType from one scalable font that covers Latin
// and Cyrillic (DejaVu Sans, else any TrueType font found on the machine). A character that font
// lacks (Chinese, Japanese, Korean, and every other script) is drawn from a fallback font that
// fontconfig names for it, scaled so that its line fills the same height. Fontconfig is asked
// once per missing character; the answer, and the glyph, are kept.
//
// Font numbers map to pixel sizes that grow with the number; font 7 is the small font that fits a
// row of a 132-pixel list. Each font keeps its rendered glyphs (anti-aliased coverage bitmaps and
// advances) once made, so a redraw only blends cached bitmaps. Text runs on one line from the top
// of its box; it is cut at the box and at the screen. Without any font file text measures 0 and
// draws nothing but its background.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/gfx.h"
#include "platform/internal.h"

namespace fw::gfx {
namespace {

constexpr int kFontCount = 21;
// Line heights in pixels of fonts 0..20; each font's size is chosen so that its ascender and
// descender fill exactly that height.
constexpr int kFontHeights[kFontCount] = {5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                          16, 18, 20, 22, 24, 26, 28, 30, 33, 36};
constexpr char32_t kDirectRange = 0x500;  // Latin, Greek and Cyrillic: looked up by index

struct Glyph {
  std::int16_t left = 0, top = 0;  // bitmap offset from the pen position and the baseline
  std::uint16_t width = 0, height = 0;
  std::int16_t advance = 0;
  std::uint32_t offset = 0;  // in the font's bitmap pool
};

struct Font {
  bool measured = false;
  FT_F26Dot6 size = 0;  // the em in 1/64 pixels
  int ascent = 0;
  int height = 0;
  std::vector<Glyph> glyphs;
  std::vector<std::uint8_t> bitmaps;
  std::array<std::int32_t, kDirectRange> direct{};  // glyph index + 1; 0 not yet made
  std::unordered_map<char32_t, std::int32_t> others;
};

// Fallback fonts: each file opened once, and for each character the main font lacks, the face
// that has it (null when no font on the machine has it).
struct Fallbacks {
  bool fontconfigTried = false;
  FcConfig* config = nullptr;
  std::unordered_map<std::string, FT_Face> facesByFile;
  std::unordered_map<char32_t, FT_Face> faceByCharacter;
  int lookups = 0;
};

struct TextState {
  bool tried = false;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  FT_F26Dot6 activeSize = 0;
  std::array<Font, kFontCount> fonts;
  Fallbacks fallbacks;
};
TextState& Text() {
  static TextState state;
  return state;
}

std::string FindFontFile() {
  namespace fs = std::filesystem;
  const char* preferred[] = {
      "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
      "/usr/share/fonts/TTF/DejaVuSans.ttf",
      "/usr/share/fonts/dejavu/DejaVuSans.ttf",
  };
  std::error_code ec;
  for (const char* p : preferred) {
    if (fs::is_regular_file(p, ec)) return p;
  }
  // Any other TrueType font, a sans one first.
  std::string any;
  for (const char* root : {"/usr/share/fonts", "/usr/local/share/fonts"}) {
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
    for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
      const fs::path& path = it->path();
      std::string ext = path.extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(),
                     [](unsigned char c) { return char(std::tolower(c)); });
      if (ext != ".ttf") continue;
      std::string name = path.filename().string();
      if (name.find("Sans") != std::string::npos && name.find("Bold") == std::string::npos &&
          name.find("Mono") == std::string::npos) {
        return path.string();
      }
      if (any.empty()) any = path.string();
    }
    ec.clear();
  }
  return any;
}

bool Ready() {
  TextState& t = Text();
  if (t.tried) return t.face != nullptr;
  t.tried = true;
  if (FT_Init_FreeType(&t.library) != 0) {
    t.library = nullptr;
    return false;
  }
  const std::string file = FindFontFile();
  if (file.empty() || FT_New_Face(t.library, file.c_str(), 0, &t.face) != 0) {
    t.face = nullptr;
    return false;
  }
  return true;
}

int FontIndex(int font) {
  return std::clamp(font, 0, kFontCount - 1);
}

bool UseSize(FT_F26Dot6 size) {
  TextState& t = Text();
  if (t.activeSize == size) return true;
  if (size <= 0 || FT_Set_Char_Size(t.face, 0, size, 72, 72) != 0) return false;
  t.activeSize = size;
  return true;
}

// The em size in 1/64 pixels at which a face's ascender and descender span `height` pixels.
FT_F26Dot6 SizeForHeight(FT_Face face, int height) {
  const long span = long(face->ascender) - long(face->descender);  // font units
  if (span <= 0 || face->units_per_EM == 0) return 0;
  return FT_F26Dot6(std::lround(double(height) * 64.0 * face->units_per_EM / span));
}

// The fallback face for a character the main font lacks, asked of fontconfig on first use.
FT_Face FallbackFace(char32_t c) {
  TextState& t = Text();
  Fallbacks& fallbacks = t.fallbacks;
  auto known = fallbacks.faceByCharacter.find(c);
  if (known != fallbacks.faceByCharacter.end()) return known->second;
  FT_Face& found = fallbacks.faceByCharacter[c];
  if (!fallbacks.fontconfigTried) {
    fallbacks.fontconfigTried = true;
    fallbacks.config = FcInitLoadConfigAndFonts();
  }
  if (fallbacks.config == nullptr) return nullptr;
  ++fallbacks.lookups;

  FcPattern* pattern = FcPatternCreate();
  FcCharSet* wanted = FcCharSetCreate();
  FcCharSetAddChar(wanted, FcChar32(c));
  FcPatternAddCharSet(pattern, FC_CHARSET, wanted);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(fallbacks.config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(fallbacks.config, pattern, &result);
  FcChar8* file = nullptr;
  int index = 0;
  FcCharSet* covered = nullptr;
  // The best match may still lack the character: then no font has it.
  if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
      FcPatternGetCharSet(match, FC_CHARSET, 0, &covered) == FcResultMatch &&
      FcCharSetHasChar(covered, FcChar32(c))) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    std::string key =
        std::string(reinterpret_cast<const char*>(file)) + "#" + std::to_string(index);
    auto open = fallbacks.facesByFile.find(key);
    if (open != fallbacks.facesByFile.end()) {
      found = open->second;
    } else {
      FT_Face face = nullptr;
      if (FT_New_Face(t.library, reinterpret_cast<const char*>(file), index, &face) != 0) {
        face = nullptr;
      }
      fallbacks.facesByFile[key] = face;
      found = face;
    }
  }
  if (match != nullptr) FcPatternDestroy(match);
  FcCharSetDestroy(wanted);
  FcPatternDestroy(pattern);
  return found;
}

Font& Measured(int fontIndex) {
  Font& f = Text().fonts[fontIndex];
  if (f.measured) return f;
  f.measured = true;
  f.height = kFontHeights[fontIndex];
  f.ascent = f.height * 4 / 5;
  if (Ready()) {
    const FT_Face face = Text().face;
    const long span = long(face->ascender) - long(face->descender);  // font units
    if (span > 0 && face->units_per_EM > 0) {
      f.size = FT_F26Dot6(std::lround(double(f.height) * 64.0 * face->units_per_EM / span));
      f.ascent = int(std::lround(double(f.height) * face->ascender / span));
    }
  }
  return f;
}

// The glyph of a character in a font, rendered on first use; nullptr without a font file.
const Glyph* GlyphOf(Font& f, char32_t c) {
  std::int32_t* slot = nullptr;
  if (c < kDirectRange) {
    slot = &f.direct[c];
  } else {
    slot = &f.others[c];
  }
  if (*slot != 0) return &f.glyphs[std::size_t(*slot - 1)];
  if (!Ready() || !UseSize(f.size)) return nullptr;

  Glyph g;
  if (c >= 0x20) {  // control characters take no room
    FT_Face face = Text().face;
    if (FT_Get_Char_Index(face, FT_ULong(c)) == 0) {
      FT_Face fallback = FallbackFace(c);
      const FT_F26Dot6 fallbackSize = fallback != nullptr ? SizeForHeight(fallback, f.height) : 0;
      if (fallbackSize > 0 && FT_Set_Char_Size(fallback, 0, fallbackSize, 72, 72) == 0) {
        face = fallback;
      }
    }
    if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      const FT_GlyphSlot s = face->glyph;
      const FT_Bitmap& bm = s->bitmap;
      g.advance = std::int16_t((s->advance.x + 32) >> 6);
      g.left = std::int16_t(s->bitmap_left);
      g.top = std::int16_t(s->bitmap_top);
      if (bm.pixel_mode == FT_PIXEL_MODE_GRAY || bm.pixel_mode == FT_PIXEL_MODE_MONO) {
        g.width = std::uint16_t(bm.width);
        g.height = std::uint16_t(bm.rows);
        g.offset = std::uint32_t(f.bitmaps.size());
        f.bitmaps.resize(f.bitmaps.size() + std::size_t(bm.width) * bm.rows);
        std::uint8_t* out = f.bitmaps.data() + g.offset;
        for (unsigned row = 0; row < bm.rows; ++row) {
          const unsigned char* in = bm.buffer + std::ptrdiff_t(row) * bm.pitch;
          for (unsigned col = 0; col < bm.width; ++col) {
            out[std::size_t(row) * bm.width + col] =
                bm.pixel_mode == FT_PIXEL_MODE_GRAY
                    ? std::uint8_t(bm.num_grays <= 2 || bm.num_grays == 256
                                       ? in[col]
                                       : std::min(255, in[col] * 255 / (bm.num_grays - 1)))
                    : std::uint8_t((in[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0);
          }
        }
      }
    }
  }
  f.glyphs.push_back(g);
  // The slot may have moved if `others` grew; look it up again.
  const std::int32_t index = std::int32_t(f.glyphs.size());
  if (c < kDirectRange) {
    f.direct[c] = index;
  } else {
    f.others[c] = index;
  }
  return &f.glyphs.back();
}

// Walks the code points of a UTF-16 text; a lone surrogate reads as U+FFFD.
template <typename Fn>
void ForEachChar(const std::u16string& s, Fn fn) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    char32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (!fn(c)) return;
  }
}

int Width(const WideString* text, int fontIndex) {
  Font& f = Measured(fontIndex);
  int width = 0;
  ForEachChar(text->text, [&](char32_t c) {
    const Glyph* g = GlyphOf(f, c);
    if (g != nullptr) width += g->advance;
    return true;
  });
  return width;
}

void BlitGlyph(const Font& f, const Glyph& g, int penX, int baseline, int clipX1, int clipY1,
               int clipX2, int clipY2, const Paint& paint) {
  const int gx = penX + g.left, gy = baseline - g.top;
  const int x1 = std::max(gx, clipX1), x2 = std::min(gx + int(g.width) - 1, clipX2);
  const int y1 = std::max(gy, clipY1), y2 = std::min(gy + int(g.height) - 1, clipY2);
  if (x1 > x2 || y1 > y2) return;
  Screen& s = TheScreen();
  for (int y = y1; y <= y2; ++y) {
    const std::uint8_t* cov = f.bitmaps.data() + g.offset + std::size_t(y - gy) * g.width;
    std::uint32_t* row = s.pixels.data() + std::size_t(y) * s.width;
    for (int x = x1; x <= x2; ++x) {
      const std::uint32_t c = cov[x - gx];
      if (c == 0) continue;
      const std::uint32_t a = ((c + (c >> 7)) * paint.alpha) >> 8;
      row[x] = a >= 256 ? paint.pixel : Blend(row[x], paint.r, paint.g, paint.b, a);
    }
  }
}

void DrawTextAt(const WideString* text, int x1, int y1, int x2, int y2, int xOffset, int font,
                int flags, Colour pen, Colour brush) {
  if (text == nullptr) return;
  x1 = ClampCoord(x1);
  y1 = ClampCoord(y1);
  x2 = ClampCoord(x2);
  y2 = ClampCoord(y2);
  xOffset = ClampCoord(xOffset);
  if (x2 < x1 || y2 < y1) return;
  Paint brushPaint;
  if (MakePaint(brush, &brushPaint)) FillRect(x1, y1, x2, y2, brushPaint);
  Paint penPaint;
  if (!MakePaint(pen, &penPaint) || text->text.empty()) return;

  const int fontIndex = FontIndex(font);
  Font& f = Measured(fontIndex);
  if (!Ready()) return;
  const Screen& s = TheScreen();
  const int clipX1 = std::max(x1, 0), clipX2 = std::min(x2, s.width - 1);
  const int clipY1 = std::max(y1, 0), clipY2 = std::min(y2, s.height - 1);
  if (clipX1 > clipX2 || clipY1 > clipY2) return;

  int penX = x1 - xOffset;
  if (flags & TEXT_ALIGNRIGHT) {
    penX = x2 + 1 - Width(text, fontIndex) - xOffset;
  } else if (flags & TEXT_ALIGNMIDDLE) {
    penX = x1 + (x2 - x1 + 1 - Width(text, fontIndex)) / 2 - xOffset;
  }
  const int baseline = y1 + f.ascent;
  ForEachChar(text->text, [&](char32_t c) {
    const Glyph* g = GlyphOf(f, c);
    if (g == nullptr) return false;
    if (penX > clipX2) return false;  // the rest lies right of the box
    BlitGlyph(f, *g, penX, baseline, clipX1, clipY1, clipX2, clipY2, penPaint);
    penX += g->advance;
    return true;
  });
}

}  // namespace
}  // namespace fw::gfx

namespace fw {

void DrawText(const WideString* text, int x1, int y1, int x2, int y2, int font, int flags,
              Colour pen, Colour brush) {
  gfx::DrawTextAt(text, x1, y1, x2, y2, 0, font, flags, pen, brush);
}

void DrawScrollText(const WideString* text, int x1, int y1, int x2, int y2, int xOffset, int font,
                    int flags, Colour pen, Colour brush) {
  gfx::DrawTextAt(text, x1, y1, x2, y2, xOffset, font, flags, pen, brush);
}

int internal::FallbackFontLookups() {
  return gfx::Text().fallbacks.lookups;
}

int TextWidth(const WideString* text, int font) {
  if (text == nullptr) return 0;
  return gfx::Width(text, gfx::FontIndex(font));
}

int FontHeight(int font) {
  return gfx::Measured(gfx::FontIndex(font)).height;
}

}  // namespace fw
