#pragma once

#include <cstdint>
#include <functional>

#include "panels/panels.h"

// What a block search takes and gives, and the rules of its score.

namespace matching {

// The four settings of a run in logical units, each a whole non-negative
// 32-bit number.
struct BlockParameters {
  std::int32_t bw = 0;  // block width
  std::int32_t bh = 0;  // block height
  std::int32_t rx = 0;  // horizontal deviation
  std::int32_t ry = 0;  // vertical deviation
};

// Everything a block search depends on besides the two panels: the block and
// the search window in logical units, and the factors that step every loop by
// one pixel.
struct SearchSettings {
  BlockParameters block;
  panels::TwipsPerPixel factors;
};

// The top-left corner of a block, in logical units.
struct BlockPosition {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The outcome of one block search: the offset of the best candidate from the
// block's own position (best position - x, in logical units), and whether any
// candidate was accepted at all. Without one the offset is -x, which a real
// match at position 0 also gives.
struct Match {
  std::int32_t disparity = 0;
  bool accepted = false;
};

// A block search: FindDisparity or an equivalent with the same results.
using BlockSearch = std::function<Match(const panels::Panel& left, const panels::Panel& right,
                                        BlockPosition block, const SearchSettings& settings)>;

// Most threads one run shares its work among.
inline constexpr int kMaxThreads = 256;

// Only scores strictly below this are accepted: 3 x the vertical factor.
double AcceptanceThreshold(panels::TwipsPerPixel factors);

// The score of a finished sum of distances over `count` sample pairs:
// sum / count / 442 * 100, left to right, a percentage of 442.
double ScoreOf(double sum, double count);

// Samples along one axis of a block `size` units long: one each `factor`
// units from 0 to size - 1; none for a size below 1.
std::int64_t SamplesAlong(std::int32_t size, int factor);

// Candidates along one axis for a `deviation`: one each `factor` units from
// -deviation to +deviation; none for a negative deviation.
std::int64_t CandidatesAlong(std::int32_t deviation, int factor);

}  // namespace matching
