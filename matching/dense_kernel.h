#pragma once

// The inner loops of the dense search, built for each vector unit and chosen
// by the unit in use (see fast_matching.h).
#include <cmath>
#include <cstdint>
#include <limits>

#include "panels/picture.h"

namespace matching {

// A right pixel outside the right picture costs more than any colour
// distance of pictures with components 0 ... 255 (at most 16 x 441.7).
constexpr std::uint16_t kOutsideCost = 16 * 442;

// A disparity that cannot be chosen: its own right pixel lies outside.
constexpr std::uint32_t kNoCost = std::numeric_limits<std::uint32_t>::max();

// The cost of a pixel pair whose components differ by dr, dg and db: their
// distance sqrt(s), s = dr^2 + dg^2 + db^2, in sixteenths, rounded to the
// nearest whole number. No distance lies halfway, since (n + 1/2)^2 is never
// the whole number 256 s, so the cost is the n >= 1 with
// n^2 - n < 256 s <= n^2 + n, or 0 for s = 0.
inline std::uint16_t PixelCost(std::int32_t dr, std::int32_t dg, std::int32_t db) {
  const std::int64_t t =
      256 * (std::int64_t{dr} * dr + std::int64_t{dg} * dg + std::int64_t{db} * db);
  std::int64_t n = std::llround(std::sqrt(static_cast<double>(t)));
  while (n * n + n < t) ++n;
  while (n > 0 && n * n - n >= t) --n;
  return static_cast<std::uint16_t>(n);
}

// One row of left pixels and the same row of the right picture. The right
// row runs from its last pixel to its first as pairs of 16-bit components:
// red and green of each pixel, then blue and 0.
struct DenseRows {
  const panels::Colour* left;           // null where the row lies outside: it costs nothing
  const std::int16_t* right_red_green;  // null where the right picture has no such row
  const std::int16_t* right_blue;
  std::int32_t width;  // of the left row
  std::int32_t right_width;
  std::int32_t min_disparity;
  std::int32_t disparities;
};

// What a pixel's block costs tell about its disparity.
struct PixelChoice {
  std::int32_t best;     // the first disparity (from 0) of the lowest cost, -1 for none
  std::uint32_t at;      // its cost
  std::uint32_t before;  // the cost at best - 1 and at best + 1, kNoCost where
  std::uint32_t after;   // that disparity cannot be chosen
  std::uint32_t other;   // the lowest cost more than one disparity away, kNoCost for none

  bool operator==(const PixelChoice&) const = default;
};

// The column sums of a band of rows as the block moves down by one row: the
// costs of `enter` added and those of `leave` taken, for every column. Where
// `kept` is not null it holds the leaving row's costs ([x * disparities + k])
// and receives the entering row's, and `leave` is not read.
struct ColumnMove {
  DenseRows enter;
  DenseRows leave;
  std::uint16_t* kept;
  std::uint32_t* sums;   // [x * disparities + k]
  std::uint16_t* fresh;  // room for a column's costs
  std::uint16_t* stale;  // the same
};

// How many pixels' block costs a row's sweep may keep at once.
constexpr int kBoxes = 16;

// One row of the sweep: the column sums moved down to it column by column,
// the block's costs summed along the row, and each pixel's choice made.
struct RowSweep {
  ColumnMove move;
  std::int32_t before;  // the block's reach left of its pixel
  std::int32_t after;   // and right of it
  std::uint32_t* box;   // room for kBoxes pixels' block costs, each disparities long
  // The best cost and disparity so far of each right pixel, from the last
  // one to the first; the caller starts them at kNoCost and -1.
  std::uint32_t* held;
  std::int32_t* held_best;
  PixelChoice* choices;  // one per left pixel
};

void MoveColumns(const ColumnMove& move);
void SweepRow(const RowSweep& sweep);

}  // namespace matching
