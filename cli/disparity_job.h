#pragma once

#include <vector>

#include "cli/pfm.h"
#include "matching/matching.h"
#include "panels/panels.h"

namespace cli {

// What one run over a pair gives.
struct DisparityMap {
  std::vector<matching::BlockResult> blocks;  // in grid order; none for a dense map
  panels::Picture map;        // as the output panel shows it; a dense map's colour view
  DisparityField pixels;      // per pixel, in pixels, positive when the match lies left
  DisparityField confidence;  // per pixel, 0 ... 1, of a dense map only
};

// Makes the map the way Start does, at the settings' factors: the panels are
// prepared as for a run, so the left and the right panel both take the
// natural size of the left picture and a right picture of another size is
// cropped or padded with the panel background. The grid's blocks are shared
// among `threads` threads; the map is painted block by block in grid order
// on a canvas of the left picture's size. Each call searches with a fast
// search of its own unless given another.
DisparityMap ComputeDisparityMap(const panels::PictureRef& left, const panels::PictureRef& right,
                                 const matching::SearchSettings& settings, int threads,
                                 const matching::BlockSearch& search = matching::FastSearch());

// The dense map of a pair (matching::ComputeDenseMap), its pixels through
// the colour view's map over their own range. std::invalid_argument for
// refused settings.
DisparityMap ComputeDenseDisparityMap(const panels::Picture& left, const panels::Picture& right,
                                      const matching::DenseSettings& settings, int threads);

// Per-pixel disparities of a finished grid: a block's value is -d / factor
// pixels, or infinity when no candidate was accepted. A pixel is owned by the
// last block in grid order whose painted box covers it, as on the map, where
// a later block paints over the edge it shares with an earlier one.
DisparityField PixelDisparities(const std::vector<matching::BlockResult>& blocks,
                                const matching::SearchSettings& settings, int width, int height);

}  // namespace cli
