#pragma once

#include <cstdint>

#include "matching/disparity_grid.h"
#include "matching/search.h"
#include "panels/panels.h"

namespace matching {

// The picture panels and the measuring image a map is made on.
struct MapPanels {
  panels::Panel& left;
  panels::Panel& right;
  panels::Panel& output;
  panels::MeasuringImage& measure;
};

// Colour of a block with disparity d: red for d <= 0, blue for d > 0, the
// component floor(|d| / rx * 255) held at 255.
panels::Colour BlockColour(std::int32_t d, std::int32_t rx);

// floor(done / expected * 100), held at 100; an expected count of 0 gives 100.
int ProgressPercent(std::int32_t done, std::int32_t expected);

// Paints one block of the map: filled in its colour, outlined in black.
void PaintBlock(panels::Panel& output, BlockPosition at, const BlockParameters& p,
                panels::Colour colour);

// Prepares the panels for a map: erases the drawings of the left, right and
// output panels, in that order, and gives the left and the right panel the
// natural size of the left picture.
void PrepareMap(const MapPanels& panels);

// What a walk over the grid tells as it goes, and asks between blocks.
class WalkObserver {
 public:
  virtual ~WalkObserver() = default;
  // A block is about to be searched; `percent` is the share of the expected
  // blocks done with it.
  virtual void BlockStarting(int percent) = 0;
  // The block is searched and drawn; false ends the walk here.
  virtual bool BlockDone(const BlockResult& block) = 0;
};

enum class WalkEnd { kGridDone, kStopped };

// Walks the grid over the left panel block by block, in grid order: counts
// the block, erases the markers of the previous one, searches it, paints it
// on the output panel, outlines it in red on the left panel and the searched
// area in green on the right panel, then asks the observer whether to go on.
// The number of rows and the expected block count are fixed at the start;
// the width is read again at the start of every row. std::overflow_error when
// the grid holds more blocks than a 32-bit count.
WalkEnd WalkMap(const MapPanels& panels, const SearchSettings& settings, const BlockSearch& search,
                WalkObserver& observer);

}  // namespace matching
