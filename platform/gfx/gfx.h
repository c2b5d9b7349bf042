// The drawing module's own state and helpers, shared by its files only (framebuffer, shapes,
// images, text). Nothing outside platform/gfx includes this header.
//
// The screen is kept as 32-bit pixels whose bytes are red, green, blue and opacity in memory
// order, so internal::Framebuffer() hands out the same storage as RGBA bytes. Opacity is always
// 255 on the screen. Every write goes through the clipped span and pixel helpers below, so a
// coordinate outside the screen never reaches the buffer.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace fw::gfx {

static_assert(std::endian::native == std::endian::little, "pixels are packed as R, G, B, A bytes");

constexpr int kDefaultWidth = 132;
constexpr int kDefaultHeight = 176;
constexpr int kMaxSide = 4096;
// Inputs are clamped to this range first, so that no sum or difference of coordinates overflows.
constexpr int kCoordLimit = 1 << 24;

constexpr std::uint32_t Pack(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | (g << 8) | (b << 16) | 0xFF000000u;
}
constexpr std::uint32_t kBlack = Pack(0, 0, 0);

struct Screen {
  int width = kDefaultWidth;
  int height = kDefaultHeight;
  std::vector<std::uint32_t> pixels =
      std::vector<std::uint32_t>(std::size_t(kDefaultWidth) * kDefaultHeight, kBlack);
};
Screen& TheScreen();

// Registers the module's reset with the kernel the first time any drawing state is touched.
void EnsureResetHook();

// A colour ready for drawing: opacity 0..100 scaled to 0..256.
struct Paint {
  std::uint32_t pixel = 0;  // packed, opaque
  std::uint32_t r = 0, g = 0, b = 0;
  std::uint32_t alpha = 0;  // 0 nothing .. 256 opaque
};
// False for a null colour and for opacity 0: nothing is to be drawn.
bool MakePaint(Colour colour, Paint* paint);

inline int ClampCoord(int v) {
  return v < -kCoordLimit ? -kCoordLimit : (v > kCoordLimit ? kCoordLimit : v);
}

// dst := dst * (256 - a) + src * a, rounded; a in 0..256.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                           std::uint32_t a) {
  const std::uint32_t na = 256 - a;
  const std::uint32_t dr = dst & 0xFF, dg = (dst >> 8) & 0xFF, db = (dst >> 16) & 0xFF;
  return Pack((dr * na + r * a + 128) >> 8, (dg * na + g * a + 128) >> 8,
              (db * na + b * a + 128) >> 8);
}

// Fills pixels x1..x2 (inclusive) of row y, clipped to the screen.
void FillSpan(int y, int x1, int x2, const Paint& paint);
// Fills the rectangle x1..x2, y1..y2 (inclusive), clipped to the screen.
void FillRect(int x1, int y1, int x2, int y2, const Paint& paint);
// One pixel, ignored outside the screen.
void PutPixel(int x, int y, const Paint& paint);

// Image and font caches forget everything (on reset).
void ResetImages();

}  // namespace fw::gfx
