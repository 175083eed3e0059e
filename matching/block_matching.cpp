/*
 * Compares blocks of two panels and picks each block's best candidate. BlockDifference samples a
 * block every f.x by f.y units, adds the Euclidean RGB distance at each sample, and passes the sum
 * and the sample count to ScoreOf. FindDisparity scores every candidate of the ±rx by ±ry window
 * with BlockDifference. It keeps the lowest score below AcceptanceThreshold and returns that
 * candidate's horizontal offset and whether any candidate was accepted.
 */
#include "matching/block_matching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace matching {
namespace {

std::int32_t Clamp32(std::int64_t v) {
  // Saturates rather than wrapping, so far candidates stay far.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

using panels::Colour;

void SplitRGB(Colour c, std::int16_t& red, std::int16_t& green, std::int16_t& blue) {
  const panels::ColourParts parts = panels::Split(c);
  red = parts.red;
  green = parts.green;
  blue = parts.blue;
}

double BlockDifference(const panels::Panel& left, const panels::Panel& right, BlockPosition block,
                       BlockPosition candidate, const SearchSettings& settings) {
  const panels::TwipsPerPixel f = settings.factors;
  const std::int32_t bw = settings.block.bw;
  const std::int32_t bh = settings.block.bh;
  double sum = 0;
  double count = 0;
  // Coordinates are summed in 64 bits so that nothing wraps; each sample point
  // is then handed over in the panels' single-precision coordinate type.
  for (std::int64_t r = 0; r <= std::int64_t{bh} - 1; r += f.y) {
    for (std::int64_t s = 0; s <= std::int64_t{bw} - 1; s += f.x) {
      const Colour cl =
          left.Point(static_cast<float>(block.x + s), static_cast<float>(block.y + r));
      const Colour cr =
          right.Point(static_cast<float>(candidate.x + s), static_cast<float>(candidate.y + r));
      std::int16_t lr, lg, lb, rr, rg, rb;
      SplitRGB(cl, lr, lg, lb);
      SplitRGB(cr, rr, rg, rb);
      // Channel differences are taken as int16 and widened to double, so their squares cannot
      // overflow.
      const double dr = lr - rr;
      const double dg = lg - rg;
      const double db = lb - rb;
      sum = sum + std::sqrt(dr * dr + dg * dg + db * db);
      count = count + 1;
    }
  }
  // No sample is taken only when bw or bh is below one, because then the loops never run.
  if (count == 0) throw std::invalid_argument("a block must be at least one unit wide and high");
  return ScoreOf(sum, count);
}

Match FindDisparity(const panels::Panel& left, const panels::Panel& right, BlockPosition block,
                    const SearchSettings& settings) {
  const panels::TwipsPerPixel f = settings.factors;
  const BlockParameters& p = settings.block;
  const double threshold = AcceptanceThreshold(f);
  // Starting at the threshold keeps only candidates strictly below it. Among equal scores, the
  // first one scanned stays: top row first, then leftmost.
  double best_score = threshold;
  std::int64_t best_position = 0;
  // Vertical offsets are tried, but only the winner's horizontal position is kept.
  for (std::int64_t j = -std::int64_t{p.ry}; j <= p.ry; j += f.y) {
    for (std::int64_t i = std::int64_t{block.x} - p.rx; i <= std::int64_t{block.x} + p.rx;
         i += f.x) {
      // A candidate beyond the 32-bit range has every sample outside the
      // right panel, and so has the nearest representable position.
      const double score =
          BlockDifference(left, right, block, {Clamp32(i), Clamp32(block.y + j)}, settings);
      if (score < best_score) {
        best_score = score;
        best_position = i;
      }
    }
  }
  // E.g. block.x 100 and best i 70 give a disparity of -30. The flag is false when no candidate
  // scored below the threshold.
  return {static_cast<std::int32_t>(best_position - block.x), best_score < threshold};
}

}  // namespace matching
