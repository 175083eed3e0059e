#pragma once

// The block costs of a row of left pixels at every disparity and what they
// choose: made by running sums (DenseSweeper) or pixel by pixel
// (PlainCostRow), the two always agreeing.
#include <cstdint>
#include <vector>

#include "matching/dense_kernel.h"
#include "matching/dense_matching.h"
#include "matching/large_array.h"

namespace matching {

// A right row made ready for the pixel costs: from its last pixel to its
// first, as pairs of 16-bit components, red and green of each pixel in the
// first half, blue and 0 in the second.
class ReversedRow {
 public:
  explicit ReversedRow(int width) : pairs_(4 * std::size_t(width)) {}
  void Take(const panels::Picture& picture, int y);
  const std::int16_t* RedGreen() const { return pairs_.data(); }
  const std::int16_t* Blue() const { return pairs_.data() + pairs_.size() / 2; }

 private:
  std::vector<std::int16_t> pairs_;
};

// A row's choices and the right view's best disparities.
struct RowChoices {
  std::vector<PixelChoice> left;  // one per left pixel
  // Per right pixel, from the last to the first: its best disparity (from
  // 0), -1 for none.
  std::vector<std::int32_t> right_best;
};

// Rows one after another, in one sweep each: column sums of the pixel costs
// over the block's rows kept as the block moves down, and summed along the
// row as the block moves right.
class DenseSweeper {
 public:
  // At most this much memory keeps the pixel costs of the block's rows.
  static constexpr std::size_t kMaxKeptBytes = std::size_t{64} << 20;

  DenseSweeper(const panels::Picture& left, const panels::Picture& right,
               const DenseSettings& settings, std::size_t max_kept_bytes = kMaxKeptBytes);
  // Starts again at row `first_row`.
  void Start(int first_row);
  // The choices of the row after the last one asked for (after Start, its
  // first_row).
  void Next(RowChoices& choices);

 private:
  // Row y of both pictures, the right one made ready in `row`.
  DenseRows RowsAt(int y, ReversedRow& row) const;
  ColumnMove MoveTo(int enter, int leave);

  const panels::Picture& left_;
  const panels::Picture& right_;
  DenseSettings s_;
  int y_ = 0;
  std::size_t row_size_;  // width x disparities
  LargeArray<std::uint32_t> column_sums_;
  // The pixel costs of the block's rows, row y in slot y mod block_height, so
  // that a leaving row need not be made again; null where they would take
  // more than max_kept_bytes.
  LargeArray<std::uint16_t> kept_;
  std::vector<std::uint16_t> fresh_, stale_;
  ReversedRow entering_, leaving_;
  std::vector<std::uint32_t> box_, held_;
};

// The block costs of row `y`, each summed pixel by pixel:
// costs[x * disparities + k], kNoCost where unchosen.
void PlainCostRow(const panels::Picture& left, const panels::Picture& right,
                  const DenseSettings& settings, int y, std::vector<std::uint32_t>& costs);

}  // namespace matching
