#pragma once

#include <cstdint>

// Logical units are twips, 1/1440 inch. A display's twips-per-pixel factors
// turn them into pixels; every conversion between the two lives here.

namespace panels {

// The largest factor: one inch per pixel.
inline constexpr int kMaxTwipsPerPixel = 1440;

struct TwipsPerPixel {
  int x = 15;
  int y = 15;

  friend bool operator==(const TwipsPerPixel&, const TwipsPerPixel&) = default;
};

// 1440 / dpi, rounded to the nearest whole number with halves going to the
// even neighbour, held within 1 ... kMaxTwipsPerPixel so that every loop stepping by it
// advances. A missing or unusable dpi (not finite, zero or negative) counts as 96.
int TwipsFromDpi(double dpi);
TwipsPerPixel TwipsFromDpi(double dpi_x, double dpi_y);

// The logical length of a whole number of pixels, in 64 bits: no wrap.
constexpr std::int64_t UnitsOf(std::int64_t pixels, int factor) { return pixels * factor; }

// The pixel that holds a logical coordinate: floor(logical / factor).
// Far-away coordinates are pinned at +-1e12 pixels, well outside every panel,
// so that nothing downstream can overflow.
std::int64_t PixelOf(double logical, int factor);

// A disparity in pixels as the disparity files have it (PFM, KITTI's PNG, a
// truth): positive when the match lies to the left. A search's offset is the
// other way round, in logical units (the match's position - the block's):
// -offset / factor, in double precision, computed without wrapping.
double DisparityPixels(std::int32_t offset, int factor);

// The pixels first ... last that a box from logical coordinate `from` to `to`
// (from <= to) covers as a panel paints it: the pixels holding both ends
// included. Boxes that share an edge share its pixels, and the one painted
// later shows there.
struct PixelSpan {
  std::int64_t first = 0;
  std::int64_t last = -1;
  bool Holds(std::int64_t pixel) const { return pixel >= first && pixel <= last; }
};
PixelSpan SpanBetween(double from, double to, int factor);

// Whole pixels a logical length covers (a partly covered pixel counts); none
// for a length of 0 or less.
std::int64_t PixelsCovering(std::int64_t logical, int factor);

}  // namespace panels
