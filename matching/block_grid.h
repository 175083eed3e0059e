#pragma once

#include <cstdint>
#include <string>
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

// What a run over the grid compares at most: every block against every
// candidate of its search window, a pair of samples for each sample of the
// block. Each count is a whole number held in long double, so that no
// settings and no drawable size overflow it.
struct GridWork {
  long double blocks = 0;
  long double candidates = 0;  // of one block
  long double samples = 0;     // of one block
  long double SamplePairs() const { return blocks * candidates * samples; }
};

// The work of a run over a drawable area of width x height units; none for a
// block below one unit wide or high.
GridWork WorkOf(std::int64_t width, std::int64_t height, const SearchSettings& s);

// A count as messages give it: whole below a million (144), else three
// significant digits and the power of ten (8.11e12, 2e12).
std::string RoundedCount(long double count);

// Every block of the grid in grid order: rows from the top, each from the left.
std::vector<BlockPosition> GridBlocks(std::int64_t width, std::int64_t height,
                                      const BlockParameters& p);

}  // namespace matching
