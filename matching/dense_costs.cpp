/*
 * Builds each row's pixel choices in two ways: from running sums, and by plain per-pixel sums.
 * DenseSweeper keeps column sums of the pixel costs over the block's rows. Start primes these sums
 * for the row above the first, then each Next moves them down one row while SweepRow adds them
 * along the row and chooses. Rows must be asked for in order after Start.
 */
#include "matching/dense_costs.h"

#include <algorithm>

namespace matching {
namespace {

// The block's reach before and after its own pixel along an axis.
int Before(int size) { return (size - 1) / 2; }
// Size 4 reaches 1 before and 2 after, size 5 two each. For sizes from 1 on, before + after + 1
// equals the size, which the kept slots rely on.
int After(int size) { return size / 2; }

}  // namespace

void ReversedRow::Take(const panels::Picture& picture, int y) {
  const std::size_t width = std::size_t(picture.width);
  // Written back to front, so x = 0 holds the picture's last pixel. pairs_ must be sized for this
  // picture's width.
  std::int16_t* red_green = pairs_.data();
  std::int16_t* blue = pairs_.data() + 2 * width;
  const panels::Colour* row = picture.pixels.data() + std::size_t(y) * width;
  for (std::size_t x = 0; x < width; ++x) {
    const panels::ColourParts parts = panels::Split(row[width - 1 - x]);
    red_green[2 * x] = parts.red;
    red_green[2 * x + 1] = parts.green;
    blue[2 * x] = parts.blue;
    blue[2 * x + 1] = 0;
  }
}

DenseSweeper::DenseSweeper(const panels::Picture& left, const panels::Picture& right,
                           const DenseSettings& settings, std::size_t max_kept_bytes)
    : left_(left), right_(right), s_(settings), entering_(right.width), leaving_(right.width) {
  const std::size_t d = std::size_t(s_.num_disparities);
  row_size_ = std::size_t(left.width) * d;
  column_sums_ = AllocateLarge<std::uint32_t>(row_size_);
  fresh_.resize(d);
  stale_.resize(d);
  box_.resize(d * kBoxes);
  // Allocated only within max_kept_bytes. Otherwise kept_ stays null, and each leaving row's costs
  // are made again from its pixels.
  if (row_size_ * sizeof(std::uint16_t) * std::size_t(s_.block_height) <= max_kept_bytes) {
    kept_ = AllocateLarge<std::uint16_t>(row_size_ * std::size_t(s_.block_height));
  }
}

void DenseSweeper::Start(int first_row) {
  y_ = first_row;
  std::fill_n(column_sums_.get(), row_size_, 0u);
  if (kept_) std::fill_n(kept_.get(), row_size_ * std::size_t(s_.block_height), std::uint16_t{0});
  // The sums start as those of the row before the first, which the first
  // row's move then brings down.
  const int top = std::max(0, first_row - 1 - Before(s_.block_height));
  const int bottom = std::min(left_.height - 1, first_row - 1 + After(s_.block_height));
  // Leave -1 is an outside row costing 0, and the zeroed kept slots likewise take nothing away.
  for (int y = top; y <= bottom; ++y) MoveColumns(MoveTo(y, -1));
}

DenseRows DenseSweeper::RowsAt(int y, ReversedRow& row) const {
  DenseRows rows{};
  // Outside the left picture, left stays null and the row costs 0. Without a right row, the right
  // pointers stay null and the kernels score kOutsideCost.
  if (y >= 0 && y < left_.height) {
    rows.left = left_.pixels.data() + std::size_t(y) * left_.width;
    if (y < right_.height && right_.width > 0) {
      row.Take(right_, y);
      rows.right_red_green = row.RedGreen();
      rows.right_blue = row.Blue();
    }
  }
  rows.width = left_.width;
  rows.right_width = right_.width;
  rows.min_disparity = s_.min_disparity;
  rows.disparities = s_.num_disparities;
  return rows;
}

ColumnMove DenseSweeper::MoveTo(int enter, int leave) {
  std::uint16_t* kept = nullptr;
  if (kept_) {
    // The entering row takes the place of the one block_height rows up.
    const int slot = (enter % s_.block_height + s_.block_height) % s_.block_height;
    kept = kept_.get() + std::size_t(slot) * row_size_;
  }
  // A kept leaving row is never read again.
  return {RowsAt(enter, entering_),
          kept ? DenseRows{} : RowsAt(leave, leaving_),
          kept,
          column_sums_.get(),
          fresh_.data(),
          stale_.data()};
}

void DenseSweeper::Next(RowChoices& choices) {
  const int y = y_++;
  choices.left.resize(std::size_t(left_.width));
  choices.right_best.assign(std::size_t(right_.width), -1);
  // SweepRow needs held at kNoCost and right_best at -1 at the start of every row.
  held_.assign(std::size_t(right_.width), kNoCost);
  const RowSweep sweep{MoveTo(y + After(s_.block_height), y - 1 - Before(s_.block_height)),
                       Before(s_.block_width),
                       After(s_.block_width),
                       box_.data(),
                       held_.data(),
                       choices.right_best.data(),
                       choices.left.data()};
  SweepRow(sweep);
}

void PlainCostRow(const panels::Picture& left, const panels::Picture& right, const DenseSettings& s,
                  int y, std::vector<std::uint32_t>& costs) {
  const std::int64_t d = s.num_disparities;
  costs.assign(std::size_t(left.width) * d, 0);
  for (int x = 0; x < left.width; ++x) {
    for (std::int64_t k = 0; k < d; ++k) {
      const std::int64_t own = x - s.min_disparity - k;
      // A disparity whose own right pixel lies outside cannot be chosen.
      if (own < 0 || own >= right.width) {
        costs[std::size_t(x * d + k)] = kNoCost;
        continue;
      }
      std::uint32_t sum = 0;
      for (int by = y - Before(s.block_height); by <= y + After(s.block_height); ++by) {
        for (int bx = x - Before(s.block_width); bx <= x + After(s.block_width); ++bx) {
          // Block pixels outside the left picture add nothing; a right partner outside the right
          // picture adds kOutsideCost.
          if (by < 0 || by >= left.height || bx < 0 || bx >= left.width) continue;
          const std::int64_t rx = bx - s.min_disparity - k;
          if (rx < 0 || rx >= right.width || by >= right.height) {
            sum += kOutsideCost;
            continue;
          }
          const panels::ColourParts a = panels::Split(left.At(bx, by));
          const panels::ColourParts b = panels::Split(right.At(int(rx), by));
          sum += PixelCost(a.red - b.red, a.green - b.green, a.blue - b.blue);
        }
      }
      costs[std::size_t(x * d + k)] = sum;
    }
  }
}

}  // namespace matching
