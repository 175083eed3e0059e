#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "matching/settings.h"
#include "panels/panels.h"

namespace matching {

struct BlockResult {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t disparity = 0;
  bool accepted = false;  // false: no candidate scored below the threshold (disparity is -x)
};

// A block search that also tells whether a candidate was accepted.
using MatchSearch = std::function<std::int32_t(
    const panels::Panel& left, const panels::Panel& right, std::int32_t x, std::int32_t y,
    std::int32_t bw, std::int32_t bh, std::int32_t rx, std::int32_t ry, bool* accepted)>;

// Every block of the run's grid over the left panel as it stands (rows from
// y = 1 while y <= ScaleHeight, columns from x = 1 while x <= ScaleWidth), in
// grid order. The blocks are shared among `threads` threads (at least one);
// the result does not depend on how many.
std::vector<BlockResult> ComputeDisparityGrid(const panels::Panel& left, const panels::Panel& right,
                                              const BlockParameters& p, int threads,
                                              const MatchSearch& search);

}  // namespace matching
