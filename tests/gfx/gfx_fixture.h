// A clean phone for drawing tests (the test phone: default screen, virtual clock, drive 0 on a
// fresh folder) with the screen cleared to black; helpers to read pixels and write PNG files.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/host_api.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "tests/support/media_files.h"
#include "tests/support/test_phone.h"

namespace gfxtest {

using Rgb = std::array<int, 3>;

inline std::vector<std::uint32_t> SolidImage(int width, int height, std::uint8_t r, std::uint8_t g,
                                             std::uint8_t b, std::uint8_t a) {
  // R goes in the lowest byte, so on a little-endian host the vector's bytes run R, G, B, A, the
  // order WritePng reads; for example (255, 0, 0, 255) gives 0xFF0000FF.
  const std::uint32_t px = std::uint32_t(r) | (std::uint32_t(g) << 8) | (std::uint32_t(b) << 16) |
                           (std::uint32_t(a) << 24);
  return std::vector<std::uint32_t>(std::size_t(width) * height, px);
}

inline bool WritePng(const std::filesystem::path& file, int width, int height,
                     const std::vector<std::uint32_t>& rgba) {
  return testfiles::WritePng(file.string(), width, height,
                             reinterpret_cast<const std::uint8_t*>(rgba.data()));
}

inline bool ReadPng(const std::filesystem::path& file, int* width, int* height,
                    std::vector<std::uint8_t>* rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  // The begin call fills in the size and the file's own format. Setting the format to RGBA
  // afterwards makes the finish call convert every pixel to four bytes, and PNG_IMAGE_SIZE sizes
  // the buffer for that format.
  if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  *width = int(image.width);
  *height = int(image.height);
  rgba->assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means rows packed one after another; the image is freed whether or not the
  // read succeeded.
  const int ok = png_image_finish_read(&image, nullptr, rgba->data(), 0, nullptr);
  png_image_free(&image);
  return ok != 0;
}

// A TestPhone whose framebuffer starts black, so Painted sees only what a test draws; dir_ is
// drive 0's host folder, where a file named "x" is reached as "0:\\x".
class GfxTest : public TestPhone {
 protected:
  void SetUp() override {
    TestPhone::SetUp();
    dir_ = std::filesystem::path(Root()) / "0";
    fw::internal::ClearFramebuffer();
  }

  // The framebuffer holds four bytes per pixel in rows FramebufferWidth wide; x and y must lie
  // inside it, and the fourth byte is ignored.
  static Rgb At(int x, int y) {
    const std::uint8_t* p =
        fw::internal::Framebuffer() + (std::size_t(y) * fw::internal::FramebufferWidth() + x) * 4;
    return {p[0], p[1], p[2]};
  }
  static bool Painted(int x, int y) { return At(x, y) != Rgb{0, 0, 0}; }
  static int PaintedCount() {
    int n = 0;
    for (int y = 0; y < fw::ScreenHeight(); ++y) {
      for (int x = 0; x < fw::ScreenWidth(); ++x) n += Painted(x, y) ? 1 : 0;
    }
    return n;
  }
  // The bounding box of painted pixels; false when nothing is painted.
  static bool PaintedBounds(int* x1, int* y1, int* x2, int* y2) {
    bool any = false;
    for (int y = 0; y < fw::ScreenHeight(); ++y) {
      for (int x = 0; x < fw::ScreenWidth(); ++x) {
        if (!Painted(x, y)) continue;
        // The first painted pixel seeds all four corners and later ones only widen them; with
        // nothing painted the outputs are left untouched.
        if (!any) *x1 = *x2 = x, *y1 = *y2 = y;
        *x1 = std::min(*x1, x), *x2 = std::max(*x2, x);
        *y1 = std::min(*y1, y), *y2 = std::max(*y2, y);
        any = true;
      }
    }
    return any;
  }

  std::filesystem::path dir_;
};

inline fw::WideString Wide(const std::u16string& text) {
  fw::WideString w;
  // The capacity equals the text's length, so the string starts exactly full.
  w.capacity = std::uint16_t(text.size());
  w.text = text;
  return w;
}

}  // namespace gfxtest
