#include "matching/block_matching.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace matching {
namespace {

std::int32_t Clamp32(std::int64_t v) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

using panels::Colour;

void SplitRGB(Colour c, std::int16_t& red, std::int16_t& green, std::int16_t& blue) {
  // C++ integer division truncates toward zero and the remainder takes the
  // sign of the dividend, which is exactly what is wanted here.
  red = static_cast<std::int16_t>(c % 256);
  const std::int32_t q = c / 256;
  green = static_cast<std::int16_t>(q % 256);
  blue = static_cast<std::int16_t>((q / 256) % 256);
}

double BlockDifference(const panels::Panel& left, const panels::Panel& right, std::int32_t x,
                       std::int32_t y, std::int32_t x2, std::int32_t y2, std::int32_t bw,
                       std::int32_t bh) {
  const panels::TwipsPerPixel f = panels::DisplayTwipsPerPixel();
  double sum = 0;
  double count = 0;
  // Coordinates are summed in 64 bits so that nothing wraps; each sample point
  // is then handed over in the panels' single-precision coordinate type.
  for (std::int64_t r = 0; r <= std::int64_t{bh} - 1; r += f.y) {
    for (std::int64_t s = 0; s <= std::int64_t{bw} - 1; s += f.x) {
      const Colour cl = left.Point(static_cast<float>(x + s), static_cast<float>(y + r));
      const Colour cr = right.Point(static_cast<float>(x2 + s), static_cast<float>(y2 + r));
      std::int16_t lr, lg, lb, rr, rg, rb;
      SplitRGB(cl, lr, lg, lb);
      SplitRGB(cr, rr, rg, rb);
      const double dr = lr - rr;
      const double dg = lg - rg;
      const double db = lb - rb;
      sum = sum + std::sqrt(dr * dr + dg * dg + db * db);
      count = count + 1;
    }
  }
  if (count == 0) throw std::invalid_argument("a block must be at least one unit wide and high");
  return sum / count / 442 * 100;
}

std::int32_t FindDisparity(const panels::Panel& left, const panels::Panel& right, std::int32_t x,
                           std::int32_t y, std::int32_t bw, std::int32_t bh, std::int32_t rx,
                           std::int32_t ry, bool* accepted) {
  const panels::TwipsPerPixel f = panels::DisplayTwipsPerPixel();
  const double threshold = 3.0 * f.y;
  double best_score = threshold;
  std::int64_t best_position = 0;
  for (std::int64_t j = -std::int64_t{ry}; j <= ry; j += f.y) {
    for (std::int64_t i = std::int64_t{x} - rx; i <= std::int64_t{x} + rx; i += f.x) {
      // A candidate beyond the 32-bit range has every sample outside the
      // right panel, and so has the nearest representable position.
      const double score = BlockDifference(left, right, x, y, Clamp32(i), Clamp32(y + j), bw, bh);
      if (score < best_score) {
        best_score = score;
        best_position = i;
      }
    }
  }
  if (accepted) *accepted = best_score < threshold;
  return static_cast<std::int32_t>(best_position - x);
}

}  // namespace matching
