/*
 * Runs the block search over a pair as the panels do, and turns the resulting blocks into a
 * painted map and a per-pixel disparity field. ComputeDisparityMap lays out the left, right and
 * output panels at the left picture's measured size and gets the grid from
 * matching::ComputeDisparityGrid. It then paints each block's colour and passes the blocks to
 * PixelDisparities at the display's twips per pixel. GridBlockCount counts the blocks of a grid
 * over a size in units.
 */
#include "cli/disparity_job.h"

#include <algorithm>
#include <limits>

namespace cli {

const matching::MatchSearch kBlockSearch = matching::FindDisparityFast;

std::int64_t GridBlockCount(std::int64_t width, std::int64_t height,
                            const matching::BlockParameters& p) {
  if (width < 1 || height < 1) return 0;
  // Each side uses ceiling division, so a partial block at the edge counts: 600 units at bw 180
  // gives 599 / 180 + 1 = 4 columns. bw and bh must be positive.
  return ((height - 1) / p.bh + 1) * ((width - 1) / p.bw + 1);
}

DisparityMap ComputeDisparityMap(const panels::PictureRef& left, const panels::PictureRef& right,
                                 const matching::BlockParameters& p, int threads,
                                 const matching::MatchSearch& search) {
  panels::MeasuringImage measure;
  measure.SetPicture(left);
  const std::int32_t width = measure.Width();
  const std::int32_t height = measure.Height();
  panels::Panel left_panel(0, 0, width, height);
  panels::Panel right_panel(0, 0, width, height);
  panels::Panel output(0, 0, width, height);
  left_panel.SetPicture(left);
  right_panel.SetPicture(right);

  DisparityMap result;
  result.blocks = matching::ComputeDisparityGrid(left_panel, right_panel, p, threads, search);
  for (const matching::BlockResult& b : result.blocks) {
    // Blocks are painted in grid order, so where two boxes share an edge the later one shows;
    // PixelDisparities keeps the same rule.
    matching::PaintBlock(output, b.x, b.y, p.bw, p.bh, matching::BlockColour(b.disparity, p.rx));
  }
  result.map = output.Image();
  result.pixels =
      PixelDisparities(result.blocks, p, left->width, left->height, panels::DisplayTwipsPerPixel());
  return result;
}

DisparityField PixelDisparities(const std::vector<matching::BlockResult>& blocks,
                                const matching::BlockParameters& p, int width, int height,
                                panels::TwipsPerPixel factors) {
  constexpr float kNoMatch = std::numeric_limits<float>::infinity();
  // Every pixel starts as infinity, the no-match value, so any pixel that no block reaches stays
  // unknown.
  DisparityField field{width, height, std::vector<float>(std::size_t(width) * height, kNoMatch)};
  // The pixel that holds a logical unit, as the panels map them.
  const auto pixel = [](std::int64_t unit, int factor, int size) {
    // This is floor division, negative units included: unit -1 at factor 15 gives (-1 - 15 + 1) /
    // 15 = -1, not 0. Clamping to -1 ... size keeps the cast to int in range.
    const std::int64_t p = unit >= 0 ? unit / factor : (unit - factor + 1) / factor;
    return static_cast<int>(std::clamp<std::int64_t>(p, -1, size));
  };
  // An accepted block of d = -30 units at factor 15 gives 30 / 15 = 2.0 px.
  for (const matching::BlockResult& b : blocks) {
    // -d computed in 64 bits: no wrap, and a zero offset stays +0.
    const float value =
        b.accepted ? static_cast<float>(static_cast<double>(-std::int64_t{b.disparity}) / factors.x)
                   : kNoMatch;
    const int left = std::max(pixel(b.x, factors.x, width), 0);
    // The box runs to the pixel that holds x + bw, one unit past the block, so neighbours share a
    // pixel. At factor 15 and bw 180, a block at x 1 covers pixels 0 ... 12, and the next block,
    // at 181, starts at pixel 12 and overwrites it.
    const int right = std::min(pixel(std::int64_t{b.x} + p.bw, factors.x, width), width - 1);
    const int top = std::max(pixel(b.y, factors.y, height), 0);
    const int bottom = std::min(pixel(std::int64_t{b.y} + p.bh, factors.y, height), height - 1);
    // A block that starts at or past the right edge has its left clamped to width, which is beyond
    // right, so it is skipped.
    if (left > right) continue;
    for (int y = top; y <= bottom; ++y) {
      std::fill(field.values.begin() + std::ptrdiff_t(y) * width + left,
                field.values.begin() + std::ptrdiff_t(y) * width + right + 1, value);
    }
  }
  return field;
}

}  // namespace cli
