#include "matching/dense_costs.h"

#include <algorithm>

#include "matching/dense_kernel.h"

namespace matching {
namespace {

// The block's reach before and after its own pixel along an axis.
int Before(int size) { return (size - 1) / 2; }
int After(int size) { return size / 2; }

// Marks the disparities whose own right pixel x - min - k lies outside.
void MarkUnchosen(int width, int right_width, const DenseSettings& s, std::uint32_t* costs) {
  const std::int64_t d = s.num_disparities;
  for (std::int64_t x = 0; x < width; ++x) {
    const std::int64_t own = x - s.min_disparity;
    const std::int64_t lo = std::clamp<std::int64_t>(own - right_width + 1, 0, d);
    const std::int64_t hi = std::clamp<std::int64_t>(own + 1, lo, d);
    std::fill(costs + x * d, costs + x * d + lo, kNoCost);
    std::fill(costs + x * d + hi, costs + x * d + d, kNoCost);
  }
}

}  // namespace

ComponentPlanes::ComponentPlanes(const panels::Picture& picture)
    : width(picture.width), height(picture.height) {
  const std::size_t size = picture.pixels.size();
  for (int c = 0; c < 3; ++c) {
    plane[c].resize(size);
    reversed[c].resize(size);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const panels::ColourParts parts = panels::Split(picture.At(x, y));
      const std::size_t at = std::size_t(y) * width;
      for (int c = 0; c < 3; ++c) {
        const std::int16_t v = c == 0 ? parts.red : c == 1 ? parts.green : parts.blue;
        plane[c][at + x] = v;
        reversed[c][at + (width - 1 - x)] = v;
      }
    }
  }
}

DenseCostRows::DenseCostRows(const ComponentPlanes& left, const ComponentPlanes& right,
                             const DenseSettings& settings, int first_row,
                             std::size_t max_kept_bytes)
    : left_(left),
      right_(right),
      s_(settings),
      y_(first_row),
      row_size_(std::size_t(left.width) * settings.num_disparities) {
  column_sums_.assign(row_size_, 0);
  add_.resize(row_size_);
  take_.resize(row_size_);
  if (row_size_ * sizeof(std::uint16_t) * std::size_t(s_.block_height) <= max_kept_bytes) {
    kept_.resize(row_size_ * std::size_t(s_.block_height));
  }
  const int top = std::max(0, first_row - Before(s_.block_height));
  const int bottom = std::min(left.height - 1, first_row + After(s_.block_height));
  for (int y = top; y <= bottom; ++y) {
    std::uint16_t* out =
        kept_.empty() ? add_.data() : kept_.data() + row_size_ * std::size_t(y % s_.block_height);
    PixelCosts(y, out);
    UpdateColumnSums(column_sums_.data(), out, nullptr, std::int64_t(row_size_));
  }
}

void DenseCostRows::PixelCosts(int y, std::uint16_t* out) const {
  DenseRows rows{};
  for (int c = 0; c < 3; ++c) {
    rows.left[c] = left_.Row(c, y);
    rows.right_reversed[c] =
        y < right_.height && right_.width > 0 ? right_.ReversedRow(c, y) : nullptr;
  }
  rows.width = left_.width;
  rows.right_width = right_.width;
  rows.min_disparity = s_.min_disparity;
  rows.disparities = s_.num_disparities;
  PixelCostRow(rows, out);
}

void DenseCostRows::Next(std::vector<std::uint32_t>& costs) {
  const std::int64_t d = s_.num_disparities;
  const std::int64_t n = std::int64_t(left_.width) * d;
  if (costs.size() != std::size_t(n)) costs.resize(std::size_t(n));
  const int y = y_++;
  // Along the row: the block of x + 1 is that of x with the column x + after
  // + 1 added and the column x - before taken.
  const int before = Before(s_.block_width);
  const int after = After(s_.block_width);
  std::uint32_t* out = costs.data();
  const std::uint32_t* sums = column_sums_.data();
  std::fill(out, out + d, 0u);
  for (int x = 0; x <= std::min(after, left_.width - 1); ++x) {
    AddAndTake(out, out, sums + x * d, nullptr, d);
  }
  for (std::int64_t x = 1; x < left_.width; ++x) {
    const std::int64_t in = x + after, gone = x - before - 1;
    AddAndTake(out + x * d, out + (x - 1) * d, in < left_.width ? sums + in * d : nullptr,
               gone >= 0 ? sums + gone * d : nullptr, d);
  }
  MarkUnchosen(left_.width, right_.width, s_, out);
  // Down the columns: ready for the next row.
  const int enter = y + 1 + After(s_.block_height);
  const int leave = y - Before(s_.block_height);
  const bool adds = enter < left_.height;
  const bool takes = leave >= 0 && y + 1 < left_.height;
  if (!kept_.empty()) {
    // The entering row takes the leaving row's place, block_height rows up.
    std::uint16_t* slot =
        kept_.data() + row_size_ * std::size_t((y + 1 + After(s_.block_height)) % s_.block_height);
    if (takes) UpdateColumnSums(column_sums_.data(), nullptr, slot, n);
    if (adds) {
      PixelCosts(enter, slot);
      UpdateColumnSums(column_sums_.data(), slot, nullptr, n);
    }
    return;
  }
  if (adds) PixelCosts(enter, add_.data());
  if (takes) PixelCosts(leave, take_.data());
  if (adds || takes) {
    UpdateColumnSums(column_sums_.data(), adds ? add_.data() : nullptr,
                     takes ? take_.data() : nullptr, n);
  }
}

void PlainCostRow(const panels::Picture& left, const panels::Picture& right, const DenseSettings& s,
                  int y, std::vector<std::uint32_t>& costs) {
  const std::int64_t d = s.num_disparities;
  costs.assign(std::size_t(left.width) * d, 0);
  for (int x = 0; x < left.width; ++x) {
    for (std::int64_t k = 0; k < d; ++k) {
      std::uint32_t sum = 0;
      for (int by = y - Before(s.block_height); by <= y + After(s.block_height); ++by) {
        for (int bx = x - Before(s.block_width); bx <= x + After(s.block_width); ++bx) {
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
  MarkUnchosen(left.width, right.width, s, costs.data());
}

}  // namespace matching
