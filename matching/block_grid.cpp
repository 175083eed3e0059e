/*
 * Lays out the block grid and sizes a run over it. GridAxis gives each axis's positions.
 * GridBlockCount and GridBlocks go row by row, then column by column. WorkOf multiplies blocks,
 * candidates and samples in long double, and RoundedCount formats such counts for messages.
 */
#include "matching/block_grid.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace matching {

std::int64_t GridBlockCount(std::int64_t width, std::int64_t height, const BlockParameters& p) {
  // E.g. 24 x 40 units with bh 3 and bw 4: (23 / 3 + 1) x (39 / 4 + 1) = 8 x 10 = 80 blocks.
  return GridAxis{height, p.bh}.Count() * GridAxis{width, p.bw}.Count();
}

double ExpectedBlockCount(std::int64_t width, std::int64_t height, const BlockParameters& p) {
  // 24 / 3 x 40 / 4 = 80 matches the grid. At 25 high the grid has 9 rows (90 blocks), but
  // floor(8.33 x 10) = 83, so the count passes the expected figure.
  return std::floor(static_cast<double>(height) / p.bh * (static_cast<double>(width) / p.bw));
}

GridWork WorkOf(std::int64_t width, std::int64_t height, const SearchSettings& s) {
  const BlockParameters& p = s.block;
  const panels::TwipsPerPixel f = s.factors;
  GridWork work;
  // A block without a sample has no grid, and nothing to compare.
  if (p.bw < 1 || p.bh < 1) return work;
  // Each factor is converted to long double before multiplying, so the product cannot overflow as
  // int64 would.
  work.blocks = static_cast<long double>(GridAxis{height, p.bh}.Count()) *
                static_cast<long double>(GridAxis{width, p.bw}.Count());
  work.candidates = static_cast<long double>(CandidatesAlong(p.ry, f.y)) *
                    static_cast<long double>(CandidatesAlong(p.rx, f.x));
  work.samples = static_cast<long double>(SamplesAlong(p.bh, f.y)) *
                 static_cast<long double>(SamplesAlong(p.bw, f.x));
  return work;
}

std::string RoundedCount(long double count) {
  char text[64];
  // The negated test also sends NaN here, and infinity is printed whole.
  if (!(count >= 1e6L) || std::isinf(count)) {
    std::snprintf(text, sizeof text, "%.0Lf", count);
    return text;
  }
  // d.dde+N, its mantissa without trailing zeros and its exponent without a sign.
  std::snprintf(text, sizeof text, "%.2Le", count);
  std::string mantissa(text, std::strchr(text, 'e'));
  mantissa.erase(mantissa.find_last_not_of('0') + 1);
  if (mantissa.back() == '.') mantissa.pop_back();
  return mantissa + "e" + std::to_string(std::atoi(std::strchr(text, 'e') + 1));
}

std::vector<BlockPosition> GridBlocks(std::int64_t width, std::int64_t height,
                                      const BlockParameters& p) {
  const GridAxis rows{height, p.bh};
  const GridAxis cols{width, p.bw};
  std::vector<BlockPosition> blocks;
  // Reserves the exact count, the same product that GridBlockCount gives.
  blocks.reserve(static_cast<std::size_t>(rows.Count() * cols.Count()));
  for (std::int64_t r = 0; r < rows.Count(); ++r) {
    // Columns supply x and rows supply y, so blocks run left to right within each row, top row
    // first.
    for (std::int64_t c = 0; c < cols.Count(); ++c) blocks.push_back({cols.At(c), rows.At(r)});
  }
  return blocks;
}

}  // namespace matching
