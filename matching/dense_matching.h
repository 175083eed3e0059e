#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "panels/panels.h"

// A disparity for every pixel of the left picture.

namespace matching {

// How a dense map is searched and checked; sizes and disparities in pixels.
struct DenseSettings {
  // Disparities min_disparity ... min_disparity + num_disparities - 1, each
  // positive when the match lies to the left.
  std::int32_t min_disparity = 0;
  std::int32_t num_disparities = 64;
  // The block around each pixel: columns x - (width - 1) / 2 ... x + width / 2
  // (an even width reaches one column further right than left), rows alike.
  std::int32_t block_width = 9;
  std::int32_t block_height = 9;
  // Left-right consistency: a pixel keeps its disparity d only when the best
  // disparity of the right picture's pixel x - d is within this many pixels
  // of d. Negative: no check.
  std::int32_t lr_check = -1;
  // Uniqueness: the best cost times 1 + uniqueness / 100 must stay below the
  // best cost among the disparities more than one pixel away. 0: no check.
  std::int32_t uniqueness = 0;
  // The best disparity refined by the parabola through its cost and its two
  // neighbours' (whole at the range's ends and where a neighbour is missing).
  bool subpixel = false;
  // A pixel without an estimate takes the smaller of the nearest estimates
  // left and right of it on its row (the one it has where only one exists).
  bool fill = false;
  // The median of the estimates in a median x median window (odd, 3 ... 15),
  // after filling; 0: none.
  std::int32_t median = 0;
};

constexpr std::int32_t kMaxDenseDisparities = 1024;
constexpr std::int32_t kMaxDenseBlock = 255;
constexpr std::int32_t kMaxDenseMedian = 15;

// Why these settings cannot run, or an empty string.
std::string DenseRefusal(const DenseSettings& settings);

struct DenseMap {
  int width = 0;
  int height = 0;
  // Per pixel, row by row from the top: the disparity in pixels, or infinity
  // where there is no estimate.
  std::vector<float> disparity;
  // Per pixel: 1 - best cost / the best cost more than one pixel away, 0 ...
  // 1 (1 where no other disparity could be compared, 0 without an estimate);
  // empty where it was not asked for.
  std::vector<float> confidence;
};

// The dense map of a pair. The cost of a pixel pair is its colour distance
// sqrt(dr^2 + dg^2 + db^2) in sixteenths, rounded to the nearest whole number
// (PixelCost in dense_kernel.h); a block's cost is the sum over its pixels inside the
// left picture. A right pixel outside the right picture costs 16 x 442, more
// than any real pair, and a disparity whose own pixel x - d lies outside the
// right picture is never chosen. The lowest cost wins, the smallest
// disparity among equals. Rows are shared among `threads` threads; the map
// does not depend on how many. The confidence is made unless left out.
// std::invalid_argument for refused settings.
enum class Confidence { kMade, kLeftOut };
DenseMap ComputeDenseMap(const panels::Picture& left, const panels::Picture& right,
                         const DenseSettings& settings, int threads,
                         Confidence confidence = Confidence::kMade);

// The same map, each block's cost summed pixel by pixel: the reference the
// fast search is held to.
DenseMap ComputeDenseMapPlain(const panels::Picture& left, const panels::Picture& right,
                              const DenseSettings& settings);

}  // namespace matching
