// Pictures from other programs' files (album covers): JPEG and PNG bytes decoded into pixels,
// and scaled to a box with an area filter. Nothing here keeps state, so it runs on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace fw::gfx {

// A picture larger than this many pixels, or wider or higher than kMaxPictureSide, is refused
// from its header alone, before any pixel memory is taken.
constexpr std::uint64_t kMaxPicturePixels = 16ull * 1024 * 1024;
constexpr int kMaxPictureSide = 16384;

// Pixels packed as the screen's: red, green, blue and opacity bytes in memory order.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;  // width * height, row by row

  std::size_t Bytes() const { return pixels.size() * sizeof(std::uint32_t); }
};

// Decodes JPEG (libjpeg-turbo) or PNG (libpng) bytes, told apart by their first bytes. A JPEG may
// be decoded at a fraction of its size (1/2, 1/4, 1/8) when it stays at least `wantWidth` ×
// `wantHeight` (0: full size). False for anything else, for damaged data, and for a picture of
// no pixels or too many.
bool DecodePicture(std::span<const std::uint8_t> bytes, int wantWidth, int wantHeight,
                   Picture* picture);

// The picture fitted into a box of `boxWidth` × `boxHeight` keeping its proportions: each pixel
// of the result is the average of the source area it covers. Empty for an empty picture or box.
Picture ScalePictureToFit(const Picture& source, int boxWidth, int boxHeight);

}  // namespace fw::gfx
