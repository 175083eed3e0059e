#pragma once

// The cost of every disparity for one row of left pixels: a block's sum of
// pixel costs, made by running sums (DenseCostRows) or pixel by pixel
// (PlainCostRow), the two always equal.
#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "matching/dense_matching.h"

namespace matching {

// A disparity that cannot be chosen: its own right pixel lies outside.
constexpr std::uint32_t kNoCost = std::numeric_limits<std::uint32_t>::max();

// A picture as three planes of 16-bit components, rows from the top, and
// each row of it reversed.
struct ComponentPlanes {
  int width = 0;
  int height = 0;
  std::array<std::vector<std::int16_t>, 3> plane;
  std::array<std::vector<std::int16_t>, 3> reversed;

  explicit ComponentPlanes(const panels::Picture& picture);
  const std::int16_t* Row(int c, int y) const {
    return plane[c].data() + std::ptrdiff_t(y) * width;
  }
  const std::int16_t* ReversedRow(int c, int y) const {
    return reversed[c].data() + std::ptrdiff_t(y) * width;
  }
};

// Cost rows one after another from `first_row` on: column sums of the pixel
// costs over the block's rows kept as the block moves down, and summed along
// the row as the block moves right.
class DenseCostRows {
 public:
  // At most this much memory keeps the pixel costs of the block's rows.
  static constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;

  DenseCostRows(const ComponentPlanes& left, const ComponentPlanes& right,
                const DenseSettings& settings, int first_row,
                std::size_t max_kept_bytes = kMaxKeptBytes);
  // costs[x * disparities + k] of row `y`, the row after the last one asked
  // for (the first time, first_row).
  void Next(std::vector<std::uint32_t>& costs);

 private:
  void PixelCosts(int y, std::uint16_t* out) const;

  const ComponentPlanes& left_;
  const ComponentPlanes& right_;
  DenseSettings s_;
  int y_;
  std::size_t row_size_;
  std::vector<std::uint32_t> column_sums_;
  // The pixel costs of the block's rows, row y at y % block_height, so that a
  // leaving row need not be made again; empty where they would take more
  // than max_kept_bytes.
  std::vector<std::uint16_t> kept_;
  std::vector<std::uint16_t> add_, take_;
};

// The same costs for row `y`, each block summed pixel by pixel.
void PlainCostRow(const panels::Picture& left, const panels::Picture& right,
                  const DenseSettings& settings, int y, std::vector<std::uint32_t>& costs);

}  // namespace matching
