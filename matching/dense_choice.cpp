/*
 * Turns a row's block costs into disparities and confidences, then finishes the whole map.
 * PlainChoices gives each left pixel its PixelChoice and each right pixel its best disparity.
 * DecideRow applies the uniqueness and left-right checks and the sub-pixel step to those choices.
 * FinishMap fills gaps and takes the median once every row is decided. Infinity marks a pixel
 * without an estimate throughout.
 */
#include "matching/dense_choice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace matching {
namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();

}  // namespace

RowChoices PlainChoices(const std::vector<std::uint32_t>& costs, int width, int right_width,
                        const DenseSettings& s) {
  const std::int64_t d = s.num_disparities;
  RowChoices out;
  for (std::int64_t x = 0; x < width; ++x) {
    const std::uint32_t* c = costs.data() + x * d;
    PixelChoice choice{-1, kNoCost, kNoCost, kNoCost, kNoCost};
    for (std::int64_t k = 0; k < d; ++k) {
      // Strict < keeps the first of equal lowest costs, and kNoCost entries are never taken.
      if (c[k] != kNoCost && (choice.best < 0 || c[k] < choice.at)) {
        choice.best = std::int32_t(k);
        choice.at = c[k];
      }
    }
    for (std::int64_t k = 0; k < d && choice.best >= 0; ++k) {
      // The two neighbours of the best are left out, and kNoCost entries cannot lower the minimum.
      if (std::abs(k - choice.best) > 1) choice.other = std::min(choice.other, c[k]);
    }
    if (choice.best > 0) choice.before = c[choice.best - 1];
    if (choice.best >= 0 && choice.best + 1 < d) choice.after = c[choice.best + 1];
    out.left.push_back(choice);
  }
  // Each right pixel xr is seen by the left pixel xr + min + k at disparity k.
  for (std::int64_t xr = right_width - 1; xr >= 0; --xr) {
    // Counting xr down stores right_best from the last right pixel to the first. Every visited
    // cost is open, since its right pixel is xr itself, so the first k seen always becomes best.
    std::int32_t best = -1;
    std::uint32_t lowest = kNoCost;
    for (std::int64_t k = 0; k < d; ++k) {
      const std::int64_t x = xr + s.min_disparity + k;
      if (x < 0 || x >= width) continue;
      const std::uint32_t cost = costs[std::size_t(x * d + k)];
      if (best < 0 || cost < lowest) {
        best = std::int32_t(k);
        lowest = cost;
      }
    }
    out.right_best.push_back(best);
  }
  return out;
}

void DecideRow(const RowChoices& choices, const DenseSettings& s, float* disparity,
               float* confidence) {
  const std::int64_t right_width = std::int64_t(choices.right_best.size());
  for (std::size_t x = 0; x < choices.left.size(); ++x) {
    const PixelChoice& c = choices.left[x];
    disparity[x] = kNone;
    if (confidence) confidence[x] = 0;
    if (c.best < 0) continue;
    // A pixel is kept only where at*(100+uniqueness) < other*100, done in 64 bits so the products
    // cannot overflow. With uniqueness 10 and other 100, at 90 gives 9900 and passes, while at 91
    // gives 10010 and is dropped.
    if (s.uniqueness > 0 && c.other != kNoCost &&
        !(std::uint64_t{c.at} * (100 + std::uint64_t(s.uniqueness)) <
          std::uint64_t{c.other} * 100)) {
      continue;
    }
    if (s.lr_check >= 0) {
      // right_best runs from the last right pixel, hence index right_width - 1 - xr. A chosen
      // disparity is open, so xr lies inside the right row.
      const std::int64_t xr = std::int64_t(x) - s.min_disparity - c.best;
      const std::int64_t back = choices.right_best[std::size_t(right_width - 1 - xr)];
      if (back < 0 || std::abs(back - c.best) > s.lr_check) continue;
    }
    double value = double(s.min_disparity) + double(c.best);
    if (s.subpixel && c.before != kNoCost && c.after != kNoCost) {
      const std::int64_t before = c.before, at = c.at, after = c.after;
      // Fits a parabola through the three costs: before 10, at 4, after 6 gives curve 8 and adds
      // 4/16 = 0.25 towards the cheaper side.
      const std::int64_t curve = before - 2 * at + after;
      if (curve > 0) value += double(before - after) / double(2 * curve);
    }
    disparity[x] = static_cast<float>(value);
    if (!confidence) continue;
    // at is the lowest cost, so other 0 means at is 0 too.
    confidence[x] = c.other == kNoCost ? 1.0f
                    : c.other == 0     ? 0.0f
                                       : static_cast<float>(1.0 - double(c.at) / double(c.other));
  }
}

void FinishMap(const DenseSettings& s, DenseMap& map) {
  const int w = map.width, h = map.height;
  if (s.fill) {
    for (int y = 0; y < h; ++y) {
      float* row = map.disparity.data() + std::size_t(y) * w;
      // The nearest estimate to the left of each pixel, then to the right.
      std::vector<float> left(std::size_t(w), kNone);
      for (int x = 0, seen = -1; x < w; ++x) {
        if (std::isfinite(row[x])) seen = x;
        if (seen >= 0) left[std::size_t(x)] = row[seen];
      }
      // Each gap takes the smaller of its nearest estimates on either side, so [5, inf, inf, 3]
      // becomes [5, 3, 3, 3]. A row with no estimate stays infinite.
      float right = kNone;
      for (int x = w - 1; x >= 0; --x) {
        if (std::isfinite(row[x])) {
          right = row[x];
          continue;
        }
        row[x] = std::min(left[std::size_t(x)], right);
      }
    }
  }
  if (s.median > 0) {
    const int half = s.median / 2;
    // The window reads a copy, so filtered values never feed later windows; pixels without an
    // estimate stay as they are.
    const std::vector<float> before = map.disparity;
    std::vector<float> window;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!std::isfinite(before[std::size_t(y) * w + x])) continue;
        window.clear();
        // The window is 2*(median/2)+1 wide, clipped at the map edges, and holds only finite
        // values. It is never empty, because its centre is finite.
        for (int wy = std::max(0, y - half); wy <= std::min(h - 1, y + half); ++wy) {
          for (int wx = std::max(0, x - half); wx <= std::min(w - 1, x + half); ++wx) {
            const float v = before[std::size_t(wy) * w + wx];
            if (std::isfinite(v)) window.push_back(v);
          }
        }
        // The lower of the two middle values where there is an even number.
        const auto middle = window.begin() + std::ptrdiff_t(window.size() - 1) / 2;
        std::nth_element(window.begin(), middle, window.end());
        map.disparity[std::size_t(y) * w + x] = *middle;
      }
    }
  }
}

}  // namespace matching
