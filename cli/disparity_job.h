#pragma once

#include <cstdint>
#include <vector>

#include "cli/pfm.h"
#include "matching/matching.h"
#include "panels/panels.h"

namespace cli {

// The block search every run of this tool uses.
extern const matching::MatchSearch kBlockSearch;

// Blocks of the run's grid over a drawable area of width x height units.
std::int64_t GridBlockCount(std::int64_t width, std::int64_t height,
                            const matching::BlockParameters& p);

// What one run over a pair gives.
struct DisparityMap {
  std::vector<matching::BlockResult> blocks;  // in grid order
  panels::Picture map;                        // as the output panel shows it
  DisparityField pixels;  // per pixel, in pixels, positive when the match lies left
};

// Runs the grid the way Start does: the left and the right panel both take
// the natural size of the left picture, so a right picture of another size
// is cropped or padded with the panel background. The map is painted block by
// block in grid order on a canvas of the left picture's size. The display
// factors are those set for the whole program.
DisparityMap ComputeDisparityMap(const panels::PictureRef& left, const panels::PictureRef& right,
                                 const matching::BlockParameters& p, int threads,
                                 const matching::MatchSearch& search);

// Per-pixel disparities of a finished grid: a block's value is -d / factor
// pixels, or infinity when no candidate was accepted. A pixel is owned by the
// last block in grid order whose painted box covers it, as on the map, where
// a later block paints over the edge it shares with an earlier one.
DisparityField PixelDisparities(const std::vector<matching::BlockResult>& blocks,
                                const matching::BlockParameters& p, int width, int height,
                                panels::TwipsPerPixel factors);

}  // namespace cli
