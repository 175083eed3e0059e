#pragma once

#include <string>
#include <vector>

#include "matching/matching.h"

namespace stereo {

// CSV with the header "x,y,disparity" and one row per block in the order
// given: the block's top-left corner and its disparity, in logical units.
std::string BlockTable(const std::vector<matching::BlockResult>& blocks);

}  // namespace stereo
