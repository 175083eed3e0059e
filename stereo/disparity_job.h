#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "matching/matching.h"
#include "panels/panels.h"
#include "stereo/pfm.h"

namespace stereo {

// What one run over a pair gives.
struct DisparityMap {
  std::vector<matching::BlockResult> blocks;  // in grid order; none for a dense map
  panels::Picture map;        // as the output panel shows it; a dense map's colour view
  DisparityField pixels;      // per pixel, in pixels, positive when the match lies left
  DisparityField confidence;  // per pixel, 0 ... 1, of a dense map only
};

// Most blocks one run takes (the grid, the map and the block table grow with
// them); finer settings on a large picture are refused.
constexpr long long kMaxBlocks = 1LL << 24;

// Most sample pairs one run compares (matching::WorkOf: blocks x candidates x
// samples of a block) unless told to go on. A 4000 x 3000 pair in blocks of
// 12 x 12 pixels with deviations of 500 and 10 pixels compares 2.5e11, an
// 8K pair at those settings 7e11; a deviation of thousands of pixels, or a
// block as large as the picture searched as far, passes it many times over
// and keeps a run busy for minutes or hours.
constexpr long double kMaxWork = 2e12L;

// How a whole block map is asked for.
struct MapSettings {
  matching::SearchSettings search;  // the block in logical units, and the factors
  int threads = 1;                  // the grid's blocks are shared among them
  bool work_limit = true;           // false: a run above kMaxWork goes on
};

// How a refusal names the left picture and the way past the work limit.
struct RefusalWords {
  std::string picture = "the left picture";
  std::string go_on;  // "--no-work-limit", "no_work_limit=True", ...
};

// Settings a run refuses before it starts: the message says why.
class RefusedSettings : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Why a run of this work is refused: more than kMaxWork sample pairs, with
// the counts behind them and the way to run it anyway. Empty within the limit.
std::string WorkRefusal(const matching::GridWork& work, const RefusalWords& words);

// Why a map of a left picture of `width` x `height` pixels is refused: more
// than kMaxBlocks blocks, or (with the work limit on) more than kMaxWork
// sample pairs. Empty when it can run.
std::string MapRefusal(int width, int height, const MapSettings& settings,
                       const RefusalWords& words);

// The whole block map of a pair: what the command, the module and the
// benchmarks call. RefusedSettings (with MapRefusal's message) before any
// work for settings it refuses; otherwise ComputeDisparityMap below.
DisparityMap ComputeMap(const panels::PictureRef& left, const panels::PictureRef& right,
                        const MapSettings& settings, const RefusalWords& words = {},
                        const matching::BlockSearch& search = matching::FastSearch());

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

// What a dense map brings besides its disparities: a caller that writes no
// colour picture or confidence of it leaves them empty.
struct DenseExtras {
  bool colours = true;
  bool confidence = true;
};

// The dense map of a pair (matching::ComputeDenseMap), with its pixels
// through the colour view's map over their own range as `map`.
// std::invalid_argument for refused settings.
DisparityMap ComputeDenseDisparityMap(const panels::Picture& left, const panels::Picture& right,
                                      const matching::DenseSettings& settings, int threads,
                                      DenseExtras extras = {});

// Per-pixel disparities of a finished grid: a block's value is -d / factor
// pixels, or infinity when no candidate was accepted. A pixel is owned by the
// last block in grid order whose painted box covers it, as on the map, where
// a later block paints over the edge it shares with an earlier one.
DisparityField PixelDisparities(const std::vector<matching::BlockResult>& blocks,
                                const matching::SearchSettings& settings, int width, int height);

}  // namespace stereo
