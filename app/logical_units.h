#pragma once

#include <QRect>
#include <cstdint>

namespace app {

// A rectangle in logical units (twips) shown as whole display pixels: a unit
// t lies in pixel floor(t / factor), and a size covers every pixel it touches,
// as the panels count their own drawable pixels.
QRect PixelRect(std::int64_t left, std::int64_t top, std::int64_t width, std::int64_t height);

// Logical size of a pixel count on each axis, as the window reports its client area.
float LogicalWidth(int pixels);
float LogicalHeight(int pixels);

}  // namespace app
