#pragma once

#include <cstdint>

#include "panels/panels.h"

namespace matching {

struct Rgb16 {
  std::int16_t red = 0, green = 0, blue = 0;
};

// Splits a colour value by signed division by 256, remainders taking the sign
// of the dividend: 0x00BBGGRR gives its three bytes, -1 gives red -1, green 0,
// blue 0.
void SplitRGB(panels::Colour c, std::int16_t& red, std::int16_t& green, std::int16_t& blue);

// Mean Euclidean colour distance of the sample pairs of two equally sized
// blocks, as a percentage of 442. One sample per display pixel, row by row,
// the distances added in that order. std::invalid_argument when the block
// holds no sample (bw or bh below 1).
double BlockDifference(const panels::Panel& left, const panels::Panel& right, std::int32_t x,
                       std::int32_t y, std::int32_t x2, std::int32_t y2, std::int32_t bw,
                       std::int32_t bh);

// Horizontal offset of the best match of the left block (x, y, bw, bh) among
// the candidates within rx across and ry down, scored by BlockDifference.
// Only scores strictly below 3 * TwipsPerPixelY are accepted, the first
// candidate wins a tie, and with no accepted candidate the result is -x.
// This is the plain reading of every sample through Point; the fast engine
// is checked against it. `accepted`, when given, tells whether any candidate
// was accepted (-x and a real match at position 0 are the same number).
std::int32_t FindDisparity(const panels::Panel& left, const panels::Panel& right, std::int32_t x,
                           std::int32_t y, std::int32_t bw, std::int32_t bh, std::int32_t rx,
                           std::int32_t ry, bool* accepted = nullptr);

}  // namespace matching
