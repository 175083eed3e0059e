#pragma once

#include <cstdint>
#include <vector>

#include "matching/search.h"
#include "panels/panels.h"

namespace matching {

struct BlockResult {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t disparity = 0;
  bool accepted = false;  // false: no candidate scored below the threshold (disparity is -x)
};

// Every block of the run's grid over the left panel as it stands, searched
// and listed in grid order. The blocks are shared among `threads` threads (at
// least one); the result does not depend on how many.
std::vector<BlockResult> ComputeDisparityGrid(const panels::Panel& left, const panels::Panel& right,
                                              const SearchSettings& settings, int threads,
                                              const BlockSearch& search);

}  // namespace matching
