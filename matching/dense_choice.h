#pragma once

// From a row's choices to its disparities: the checks and the sub-pixel
// refinement; then filling and the median over the whole map.
#include <cstdint>
#include <vector>

#include "matching/dense_costs.h"
#include "matching/dense_matching.h"

namespace matching {

// The choices of a row from its block costs (costs[x * disparities + k],
// kNoCost where unchosen), pixel by pixel.
RowChoices PlainChoices(const std::vector<std::uint32_t>& costs, int width, int right_width,
                        const DenseSettings& s);

// Disparity and confidence of each pixel of a row from its choices; no
// confidence where `confidence` is null.
void DecideRow(const RowChoices& choices, const DenseSettings& s, float* disparity,
               float* confidence);

// Fills the pixels without an estimate and takes the median, as the settings ask.
void FinishMap(const DenseSettings& s, DenseMap& map);

}  // namespace matching
