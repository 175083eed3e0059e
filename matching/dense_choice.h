#pragma once

// From the costs of a row to its disparities: the best cost, the checks,
// sub-pixel refinement; then filling and the median over the whole map.
#include <cstdint>

#include "matching/dense_matching.h"

namespace matching {

// Disparity and confidence of each pixel of a row of `width` pixels from
// its costs (costs[x * disparities + k], kNoCost where unchosen), for a right
// picture `right_width` pixels wide.
void ChooseRow(const std::uint32_t* costs, int width, int right_width, const DenseSettings& s,
               float* disparity, float* confidence);

// Fills the pixels without an estimate and takes the median, as the settings ask.
void FinishMap(const DenseSettings& s, DenseMap& map);

}  // namespace matching
