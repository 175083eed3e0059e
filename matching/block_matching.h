#pragma once

#include <cstdint>

#include "matching/search.h"
#include "panels/panels.h"

namespace matching {

// Splits a colour value into its red, green and blue components (see
// panels::Split): 0x00BBGGRR gives its three bytes, -1 gives red -1, green 0,
// blue 0.
void SplitRGB(panels::Colour c, std::int16_t& red, std::int16_t& green, std::int16_t& blue);

// Mean Euclidean colour distance of the sample pairs of the block at `block`
// in the left panel and the equally sized one at `candidate` in the right
// panel, as a percentage of 442. One sample each factor's units, row by row,
// the distances added in that order. std::invalid_argument when the block
// holds no sample (bw or bh below 1).
double BlockDifference(const panels::Panel& left, const panels::Panel& right, BlockPosition block,
                       BlockPosition candidate, const SearchSettings& settings);

// The best match of the left block among the candidates within rx across and
// ry down, scored by BlockDifference. Only scores strictly below the
// acceptance threshold are accepted, the first candidate wins a tie, and with
// no accepted candidate the disparity is -x. This is the plain reading of
// every sample through Point; the fast engine is checked against it.
Match FindDisparity(const panels::Panel& left, const panels::Panel& right, BlockPosition block,
                    const SearchSettings& settings);

}  // namespace matching
