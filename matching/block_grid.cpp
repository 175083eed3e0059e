#include "matching/block_grid.h"

#include <cmath>

namespace matching {

std::int64_t GridBlockCount(std::int64_t width, std::int64_t height, const BlockParameters& p) {
  return GridAxis{height, p.bh}.Count() * GridAxis{width, p.bw}.Count();
}

double ExpectedBlockCount(std::int64_t width, std::int64_t height, const BlockParameters& p) {
  return std::floor(static_cast<double>(height) / p.bh * (static_cast<double>(width) / p.bw));
}

std::vector<BlockPosition> GridBlocks(std::int64_t width, std::int64_t height,
                                      const BlockParameters& p) {
  const GridAxis rows{height, p.bh};
  const GridAxis cols{width, p.bw};
  std::vector<BlockPosition> blocks;
  blocks.reserve(static_cast<std::size_t>(rows.Count() * cols.Count()));
  for (std::int64_t r = 0; r < rows.Count(); ++r) {
    for (std::int64_t c = 0; c < cols.Count(); ++c) blocks.push_back({cols.At(c), rows.At(r)});
  }
  return blocks;
}

}  // namespace matching
