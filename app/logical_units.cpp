/*
 * Converts rectangles in logical units to whole-pixel QRects, and pixel counts back to logical
 * lengths.
 */
#include "app/logical_units.h"

#include <QWidget>
#include <algorithm>

namespace app {
namespace {

int Position(std::int64_t logical, int factor) {
  // Clamped both ways, since positions may be negative; the cast to int cannot overflow.
  return static_cast<int>(std::clamp<std::int64_t>(
      panels::PixelOf(static_cast<double>(logical), factor), -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

int Size(std::int64_t logical, int factor) {
  return static_cast<int>(
      std::min<std::int64_t>(panels::PixelsCovering(logical, factor), QWIDGETSIZE_MAX));
}

}  // namespace

QRect PixelRect(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                panels::TwipsPerPixel factors) {
  return QRect(Position(left, factors.x), Position(top, factors.y), Size(width, factors.x),
               Size(height, factors.y));
}

float LogicalLength(int pixels, int factor) {
  return static_cast<float>(pixels) * static_cast<float>(factor);
}

}  // namespace app
