// The screen: its size and metrics, the framebuffer that every drawing operation writes into, the
// firmware palette, and the host's look at the screen (snapshots and PNG screenshots).
//
// The framebuffer always matches the screen size; resizing clears it to black. A reset brings the
// screen back to 132 x 176 and forgets every cached image.
#include <png.h>

#include <algorithm>
#include <cstring>

#include "platform/gfx/covers.h"
#include "platform/gfx/gfx.h"
#include "platform/host_api.h"
#include "platform/internal.h"

namespace fw::gfx {

Screen& TheScreen() {
  static Screen screen;
  return screen;
}

void EnsureResetHook() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  internal::AddResetHook([] {
    internal::ResizeFramebuffer(kDefaultWidth, kDefaultHeight);
    ResetImages();
    ResetCovers();
  });
}

bool MakePaint(Colour colour, Paint* paint) {
  if (colour == nullptr) return false;
  const std::uint32_t opacity = std::min<std::uint32_t>(colour[3], 100);
  if (opacity == 0) return false;
  paint->r = colour[0];
  paint->g = colour[1];
  paint->b = colour[2];
  paint->pixel = Pack(colour[0], colour[1], colour[2]);
  paint->alpha = (opacity * 256 + 50) / 100;
  return true;
}

void FillSpan(int y, int x1, int x2, const Paint& paint) {
  Screen& s = TheScreen();
  if (y < 0 || y >= s.height) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, s.width - 1);
  if (x1 > x2) return;
  std::uint32_t* p = s.pixels.data() + std::size_t(y) * s.width + x1;
  std::uint32_t* end = p + (x2 - x1 + 1);
  if (paint.alpha >= 256) {
    std::fill(p, end, paint.pixel);
  } else {
    for (; p != end; ++p) *p = Blend(*p, paint.r, paint.g, paint.b, paint.alpha);
  }
}

void FillRect(int x1, int y1, int x2, int y2, const Paint& paint) {
  const Screen& s = TheScreen();
  y1 = std::max(y1, 0);
  y2 = std::min(y2, s.height - 1);
  for (int y = y1; y <= y2; ++y) FillSpan(y, x1, x2, paint);
}

void PutPixel(int x, int y, const Paint& paint) {
  Screen& s = TheScreen();
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  std::uint32_t& p = s.pixels[std::size_t(y) * s.width + x];
  p = paint.alpha >= 256 ? paint.pixel : Blend(p, paint.r, paint.g, paint.b, paint.alpha);
}

namespace {

// The firmware's palette: red, green, blue, opacity.
constexpr std::uint8_t kPalette[][4] = {
    {255, 255, 255, 100},  // 0 white
    {0, 0, 0, 100},        // 1 black
    {255, 0, 0, 100},      // 2 red
    {0, 160, 0, 100},      // 3 green
    {0, 0, 255, 100},      // 4 blue
    {255, 255, 0, 100},    // 5 yellow
    {255, 0, 255, 100},    // 6 magenta
    {0, 255, 255, 100},    // 7 cyan
    {128, 128, 128, 100},  // 8 grey
    {64, 64, 64, 100},     // 9 dark grey
    {192, 192, 192, 100},  // 10 light grey
    {128, 0, 0, 100},      // 11 dark red
    {0, 96, 0, 100},       // 12 dark green
    {0, 0, 128, 100},      // 13 dark blue
    {255, 128, 0, 100},    // 14 orange
    {0, 128, 255, 100},    // 15 sky blue
    {230, 230, 240, 100},  // 16 menu background
    {40, 80, 160, 100},    // 17 selection
    {20, 40, 90, 100},     // 18 header
    {255, 255, 255, 50},   // 19 white, half transparent
    {0, 0, 0, 50},         // 20 black, half transparent
    {0, 0, 0, 0},          // 21 transparent
};
constexpr int kPaletteSize = int(sizeof(kPalette) / sizeof(kPalette[0]));

}  // namespace

}  // namespace fw::gfx

namespace fw {

void SetRect(Rect* rect, int x1, int y1, int x2, int y2) {
  if (rect == nullptr) return;
  rect->x = std::int16_t(x1);
  rect->y = std::int16_t(y1);
  rect->x2 = std::int16_t(x2);
  rect->y2 = std::int16_t(y2);
}

int ScreenWidth() {
  return gfx::TheScreen().width;
}
int ScreenHeight() {
  return gfx::TheScreen().height;
}

// A title bar and a soft-key bar of about 18 pixels at 176 rows, growing with the screen.
int HeaderHeight() {
  return std::clamp(gfx::TheScreen().height / 10 + 1, 14, 40);
}
int SoftkeysHeight() {
  return std::clamp(gfx::TheScreen().height / 10 + 1, 14, 40);
}

Colour PaletteColour(int index) {
  if (index < 0 || index >= gfx::kPaletteSize) index = 1;
  return gfx::kPalette[index];
}

}  // namespace fw

namespace fw::internal {

std::uint8_t* Framebuffer() {
  gfx::EnsureResetHook();
  return reinterpret_cast<std::uint8_t*>(gfx::TheScreen().pixels.data());
}
int FramebufferWidth() {
  return gfx::TheScreen().width;
}
int FramebufferHeight() {
  return gfx::TheScreen().height;
}

void ResizeFramebuffer(int width, int height) {
  gfx::EnsureResetHook();
  gfx::Screen& s = gfx::TheScreen();
  s.width = std::clamp(width, 1, gfx::kMaxSide);
  s.height = std::clamp(height, 1, gfx::kMaxSide);
  s.pixels.assign(std::size_t(s.width) * s.height, gfx::kBlack);
}

void ClearFramebuffer() {
  gfx::Screen& s = gfx::TheScreen();
  std::fill(s.pixels.begin(), s.pixels.end(), gfx::kBlack);
}

}  // namespace fw::internal

namespace fw::host {

void SetScreenSize(int width, int height) {
  internal::ResizeFramebuffer(width, height);
}

std::vector<std::uint8_t> Snapshot(int* width, int* height) {
  RedrawScreen();
  const gfx::Screen& s = gfx::TheScreen();
  if (width != nullptr) *width = s.width;
  if (height != nullptr) *height = s.height;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(s.pixels.data());
  return std::vector<std::uint8_t>(bytes, bytes + s.pixels.size() * 4);
}

bool SaveScreenPng(const std::string& hostFile) {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba = Snapshot(&width, &height);
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(width);
  image.height = png_uint_32(height);
  image.format = PNG_FORMAT_RGBA;
  const int ok = png_image_write_to_file(&image, hostFile.c_str(), 0, rgba.data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

}  // namespace fw::host
