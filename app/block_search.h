#pragma once

#include <cstdint>

#include "matching/matching.h"

namespace app {

// The block search behind the window's Start button: the fast form, which gives
// exactly the plain FindDisparity's result.
inline std::int32_t WindowBlockSearch(const panels::Panel& left, const panels::Panel& right,
                                      std::int32_t x, std::int32_t y, std::int32_t bw,
                                      std::int32_t bh, std::int32_t rx, std::int32_t ry) {
  return matching::FindDisparityFast(left, right, x, y, bw, bh, rx, ry);
}

}  // namespace app
