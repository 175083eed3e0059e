#pragma once

#include <cstdint>
#include <vector>

#include "matching/search.h"

namespace matching {

// One axis of the block grid: positions 1, 1 + step, 1 + 2 * step, ... while
// they do not pass `limit` (the drawable size in logical units). Positions
// are counted in 64 bits, so the step after the last one never wraps.
struct GridAxis {
  std::int64_t limit = 0;
  std::int32_t step = 1;  // at least 1

  std::int64_t Count() const { return limit < 1 ? 0 : (limit - 1) / step + 1; }
  std::int32_t At(std::int64_t k) const { return static_cast<std::int32_t>(1 + k * step); }
};

// Blocks of the grid over a drawable area of width x height units.
std::int64_t GridBlockCount(std::int64_t width, std::int64_t height, const BlockParameters& p);

// floor((height / bh) x (width / bw)) in double precision: the count the
// progress is measured against, which the grid may pass near its end.
double ExpectedBlockCount(std::int64_t width, std::int64_t height, const BlockParameters& p);

// Every block of the grid in grid order: rows from the top, each from the left.
std::vector<BlockPosition> GridBlocks(std::int64_t width, std::int64_t height,
                                      const BlockParameters& p);

}  // namespace matching
