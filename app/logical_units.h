#pragma once

#include <QRect>
#include <cstdint>

#include "panels/panels.h"

namespace app {

// A rectangle in logical units (twips) shown as whole display pixels: a unit
// t lies in pixel floor(t / factor), and a size covers every pixel it touches,
// as the panels count their own drawable pixels.
QRect PixelRect(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height,
                panels::TwipsPerPixel factors);

// Logical length of a pixel count on one axis, as the window reports its client area.
float LogicalLength(int pixels, int factor);

}  // namespace app
