#pragma once

// The inner loops of the dense search, built for each vector unit and chosen
// by the unit in use (see fast_matching.h).
#include <cstdint>

namespace matching {

// A right pixel outside the right picture costs more than any colour
// distance in sixteenths (at most 16 x 441.7).
constexpr std::uint16_t kOutsideCost = 16 * 442;

// The cost of a pixel pair whose components differ by dr, dg and db:
// floor(16 * sqrt(dr^2 + dg^2 + db^2) + 0.5), in single precision.
inline std::uint16_t PixelCost(std::int32_t dr, std::int32_t dg, std::int32_t db) {
  const std::int32_t s = dr * dr + dg * dg + db * db;
  return static_cast<std::uint16_t>(
      static_cast<std::int32_t>(16.0f * __builtin_sqrtf(static_cast<float>(s)) + 0.5f));
}

// One row of pixels and its neighbour in the other picture, as planes of
// components; the right row runs from its last pixel to its first.
struct DenseRows {
  const std::int16_t* left[3];
  const std::int16_t* right_reversed[3];  // null where the right picture has no such row
  std::int32_t width;                     // of the left row
  std::int32_t right_width;
  std::int32_t min_disparity;
  std::int32_t disparities;
};

// out[x * disparities + k]: the cost of left pixel x against right pixel
// x - min_disparity - k, or kOutsideCost where that lies outside.
void PixelCostRow(const DenseRows& rows, std::uint16_t* out);
// sums[i] += add[i] - take[i] for i < n; either of add and take may be null.
void UpdateColumnSums(std::uint32_t* sums, const std::uint16_t* add, const std::uint16_t* take,
                      std::int64_t n);
// The lowest of costs[lo, hi), 0xFFFFFFFF for none.
std::uint32_t LowestCost(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi);
// For each k in [lo, hi) whose costs[k] is below held[hi - 1 - k]: that
// entry takes costs[k], and held_k's the disparity k.
void LowerHeld(const std::uint32_t* costs, std::int64_t lo, std::int64_t hi, std::uint32_t* held,
               std::int32_t* held_k);
// out[i] = a[i] + b[i] - c[i] for i < n; b and c may be null.
void AddAndTake(std::uint32_t* out, const std::uint32_t* a, const std::uint32_t* b,
                const std::uint32_t* c, std::int64_t n);

}  // namespace matching
