// Rectangles with rounded corners and straight lines.
//
// A frame covers its corners inclusively, x1..x2 and y1..y2. Its shape is drawn row by row as one
// span per row, pulled in at the corners along a quarter ellipse of the given radii. The outline
// (pen) is the one-pixel border of that shape; the fill (brush) covers the rest, or the whole shape
// when there is no pen. Each pixel is drawn once, so a translucent frame blends evenly. A frame
// whose corners are given the wrong way round (x2 < x1 or y2 < y1) is empty.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "platform/gfx/gfx.h"

namespace fw::gfx {
namespace {

struct RoundedShape {
  int x1, y1, x2, y2;
  int rx, ry;
};

// How far row y of the shape is pulled in from each side.
int Inset(const RoundedShape& s, int y) {
  if (s.rx <= 0 || s.ry <= 0) return 0;
  const int fromEdge = std::min(y - s.y1, s.y2 - y);
  if (fromEdge >= s.ry) return 0;
  const double dy = (s.ry - fromEdge - 0.5) / s.ry;
  const double dx = s.rx * std::sqrt(std::max(0.0, 1.0 - dy * dy));
  return s.rx - int(std::lround(dx));
}

}  // namespace
}  // namespace fw::gfx

namespace fw {

void DrawFrame(int x1, int y1, int x2, int y2, int cornerX, int cornerY, int /*flags*/, Colour pen,
               Colour brush) {
  gfx::Paint penPaint, brushPaint;
  const bool hasPen = gfx::MakePaint(pen, &penPaint);
  const bool hasBrush = gfx::MakePaint(brush, &brushPaint);
  if (!hasPen && !hasBrush) return;
  x1 = gfx::ClampCoord(x1);
  y1 = gfx::ClampCoord(y1);
  x2 = gfx::ClampCoord(x2);
  y2 = gfx::ClampCoord(y2);
  if (x2 < x1 || y2 < y1) return;

  gfx::RoundedShape shape{x1, y1, x2, y2, 0, 0};
  shape.rx = std::clamp(cornerX, 0, (x2 - x1 + 1) / 2);
  shape.ry = std::clamp(cornerY, 0, (y2 - y1 + 1) / 2);

  const gfx::Screen& screen = gfx::TheScreen();
  const int firstRow = std::max(y1, 0);
  const int lastRow = std::min(y2, screen.height - 1);
  for (int y = firstRow; y <= lastRow; ++y) {
    const int inset = gfx::Inset(shape, y);
    const int left = x1 + inset, right = x2 - inset;
    if (!hasPen) {
      gfx::FillSpan(y, left, right, brushPaint);
      continue;
    }
    if (y == y1 || y == y2) {
      gfx::FillSpan(y, left, right, penPaint);
      continue;
    }
    // Pixels of this row that the rows above and below do not cover belong to the outline.
    const int insetAbove = gfx::Inset(shape, y - 1), insetBelow = gfx::Inset(shape, y + 1);
    const int leftEnd = std::max(left, x1 + std::max(insetAbove, insetBelow) - 1);
    const int rightStart = std::min(right, x2 - std::max(insetAbove, insetBelow) + 1);
    if (leftEnd + 1 >= rightStart) {
      gfx::FillSpan(y, left, right, penPaint);
      continue;
    }
    gfx::FillSpan(y, left, leftEnd, penPaint);
    gfx::FillSpan(y, rightStart, right, penPaint);
    if (hasBrush) gfx::FillSpan(y, leftEnd + 1, rightStart - 1, brushPaint);
  }
}

// A one-pixel line from (x1, y1) to (x2, y2), both ends included. Only the part on the screen is
// walked, so far-away ends cost nothing.
void DrawLine(int x1, int y1, int x2, int y2, int /*style*/, Colour colour) {
  gfx::Paint paint;
  if (!gfx::MakePaint(colour, &paint)) return;
  x1 = gfx::ClampCoord(x1);
  y1 = gfx::ClampCoord(y1);
  x2 = gfx::ClampCoord(x2);
  y2 = gfx::ClampCoord(y2);
  const gfx::Screen& screen = gfx::TheScreen();
  const std::int64_t dx = std::int64_t(x2) - x1, dy = std::int64_t(y2) - y1;
  // Rounded division, halves away from zero, so that both ends land exactly.
  auto along = [](std::int64_t start, std::int64_t num, std::int64_t den) {
    if (den < 0) num = -num, den = -den;
    const std::int64_t q = (std::llabs(num) * 2 + den) / (2 * den);
    return start + (num < 0 ? -q : q);
  };
  if (dx == 0 && dy == 0) {
    gfx::PutPixel(x1, y1, paint);
    return;
  }
  if (std::llabs(dx) >= std::llabs(dy)) {
    const int from = std::max(std::min(x1, x2), 0);
    const int to = std::min(std::max(x1, x2), screen.width - 1);
    for (int x = from; x <= to; ++x) {
      gfx::PutPixel(x, int(along(y1, (x - std::int64_t(x1)) * dy, dx)), paint);
    }
  } else {
    const int from = std::max(std::min(y1, y2), 0);
    const int to = std::min(std::max(y1, y2), screen.height - 1);
    for (int y = from; y <= to; ++y) {
      gfx::PutPixel(int(along(x1, (y - std::int64_t(y1)) * dx, dy)), y, paint);
    }
  }
}

}  // namespace fw
