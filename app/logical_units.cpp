#include "app/logical_units.h"

#include <QWidget>
#include <algorithm>

#include "panels/panels.h"

namespace app {
namespace {

int Position(std::int64_t logical, int factor) {
  const std::int64_t p = logical >= 0 ? logical / factor : -((-logical + factor - 1) / factor);
  return static_cast<int>(std::clamp<std::int64_t>(p, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
}

int Size(std::int64_t logical, int factor) {
  if (logical <= 0) return 0;
  return static_cast<int>(std::min<std::int64_t>((logical + factor - 1) / factor, QWIDGETSIZE_MAX));
}

}  // namespace

QRect PixelRect(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height) {
  const panels::TwipsPerPixel f = panels::DisplayTwipsPerPixel();
  return QRect(Position(left, f.x), Position(top, f.y), Size(width, f.x), Size(height, f.y));
}

float LogicalWidth(int pixels) {
  return static_cast<float>(pixels) * static_cast<float>(panels::DisplayTwipsPerPixel().x);
}

float LogicalHeight(int pixels) {
  return static_cast<float>(pixels) * static_cast<float>(panels::DisplayTwipsPerPixel().y);
}

}  // namespace app
