#include "matching/dense_choice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "matching/dense_costs.h"
#include "matching/dense_kernel.h"

namespace matching {
namespace {

constexpr float kNone = std::numeric_limits<float>::infinity();

// The lowest of costs[lo, hi), kNoCost for none.
std::uint32_t Lowest(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi) {
  return lo < hi ? LowestCost(costs, lo, hi) : kNoCost;
}

// The first disparity of the lowest cost among costs[0, count), or -1 where
// every one is unchosen.
std::int64_t Best(const std::uint32_t* costs, std::int64_t count) {
  const std::uint32_t lowest = Lowest(costs, 0, count);
  if (lowest == kNoCost) return -1;
  return std::find(costs, costs + count, lowest) - costs;
}

// The best disparity of each right pixel: the lowest cost of the left pixels
// xr + min + k at disparity k, which see it, the smallest k among equals.
// One pass over the row's costs in order: for a right pixel, its candidates
// come with k rising, so only a strictly lower cost replaces the one held.
std::vector<std::int32_t> RightBest(const std::uint32_t* costs, int width, int right_width,
                                    const DenseSettings& s) {
  const std::int64_t d = s.num_disparities;
  std::vector<std::uint32_t> lowest(std::size_t(std::max(right_width, 0)), kNoCost);
  std::vector<std::int32_t> best(lowest.size(), -1);
  for (std::int64_t x = 0; x < width; ++x) {
    // Right pixels x - min - k inside the right picture.
    const std::int64_t own = x - s.min_disparity;
    const std::int64_t lo = std::clamp<std::int64_t>(own - right_width + 1, 0, d);
    const std::int64_t hi = std::clamp<std::int64_t>(own + 1, lo, d);
    const std::uint32_t* c = costs + x * d;
    if (lo == hi) continue;
    // Right pixel own - k is the (hi - 1 - k)th from own - (hi - 1).
    LowerHeld(c, lo, hi, lowest.data() + (own - hi + 1), best.data() + (own - hi + 1));
  }
  return best;
}

}  // namespace

void ChooseRow(const std::uint32_t* costs, int width, int right_width, const DenseSettings& s,
               float* disparity, float* confidence) {
  const std::int64_t d = s.num_disparities;
  std::vector<std::int32_t> right_best;
  if (s.lr_check >= 0) right_best = RightBest(costs, width, right_width, s);
  for (std::int64_t x = 0; x < width; ++x) {
    const std::uint32_t* c = costs + x * d;
    disparity[x] = kNone;
    confidence[x] = 0;
    const std::int64_t best = Best(c, d);
    if (best < 0) continue;
    // The best cost more than one disparity away.
    const std::uint32_t other =
        std::min(Lowest(c, 0, std::max<std::int64_t>(best - 1, 0)), Lowest(c, best + 2, d));
    if (s.uniqueness > 0 && other != kNoCost &&
        !(std::uint64_t{c[best]} * (100 + std::uint64_t(s.uniqueness)) <
          std::uint64_t{other} * 100)) {
      continue;
    }
    if (s.lr_check >= 0) {
      const std::int64_t xr = x - s.min_disparity - best;
      const std::int64_t back = right_best[std::size_t(xr)];
      if (back < 0 || std::abs(back - best) > s.lr_check) continue;
    }
    double value = double(s.min_disparity) + double(best);
    if (s.subpixel && best > 0 && best < d - 1 && c[best - 1] != kNoCost &&
        c[best + 1] != kNoCost) {
      const std::int64_t before = c[best - 1], at = c[best], after = c[best + 1];
      const std::int64_t curve = before - 2 * at + after;
      if (curve > 0) value += double(before - after) / double(2 * curve);
    }
    disparity[x] = static_cast<float>(value);
    confidence[x] = other == kNoCost ? 1.0f
                    : other == 0     ? 0.0f
                                     : static_cast<float>(1.0 - double(c[best]) / double(other));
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
    const std::vector<float> before = map.disparity;
    std::vector<float> window;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (!std::isfinite(before[std::size_t(y) * w + x])) continue;
        window.clear();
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
