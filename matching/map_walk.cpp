/*
 * Turns block-search results into a disparity map. WalkMap steps over a grid of blocks on the left
 * panel, calls the supplied search for each block, paints the result on the output panel through
 * BlockColour and PaintBlock, and redraws position markers on the left and right panels.
 * PrepareMap gives those panels the left picture's size before a walk.
 */
#include "matching/map_walk.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "matching/block_grid.h"

namespace matching {

using panels::BoxStyle;
using panels::Colour;

namespace {

constexpr Colour kBlack = 0;
constexpr Colour kMarkerRed = panels::Rgb(255, 0, 0);
constexpr Colour kMarkerGreen = panels::Rgb(0, 255, 0);

std::overflow_error TooManyBlocks() {
  return std::overflow_error("the picture holds too many blocks for these settings");
}

}  // namespace

Colour BlockColour(std::int32_t d, std::int32_t rx) {
  // Example: d = 135 and rx = 270 give floor(0.5 * 255) = 127, and d = -181 gives 170. A huge |d|
  // is held at 255 below, so the 16-bit cast only ever sees 0 to 255.
  double component = std::floor(std::fabs(static_cast<double>(d)) / rx * 255);
  if (!(component >= 0)) component = 0;  // 0 / 0 only: no deviation and no offset
  if (component > 255) component = 255;
  const int c = static_cast<std::int16_t>(component);
  return d > 0 ? panels::Rgb(0, 0, c) : panels::Rgb(c, 0, 0);
}

int ProgressPercent(std::int32_t done, std::int32_t expected) {
  if (expected == 0) return 100;
  // Example: 1 of 921 gives floor(0.108) = 0, and 931 of 921 gives 101, which is held at 100.
  const double percent = std::floor(static_cast<double>(done) / expected * 100);
  if (percent > 100) return 100;
  if (!(percent >= 0)) return 0;
  return static_cast<int>(percent);
}

void PaintBlock(panels::Panel& output, BlockPosition at, const BlockParameters& p, Colour colour) {
  const double x2 = static_cast<double>(at.x) + p.bw;
  const double y2 = static_cast<double>(at.y) + p.bh;
  output.Line(at.x, at.y, x2, y2, colour, BoxStyle::kFilled);
  // The outline follows the fill, so each block leaves two drawings on the output panel.
  output.Line(at.x, at.y, x2, y2, kBlack, BoxStyle::kOutline);
}

void PrepareMap(const MapPanels& panels) {
  panels.left.Cls();
  panels.right.Cls();
  panels.output.Cls();
  panels.measure.SetPicture(panels.left.GetPicture());
  panels.left.SetWidth(panels.measure.Width());
  panels.left.SetHeight(panels.measure.Height());
  panels.right.SetWidth(panels.measure.Width());
  panels.right.SetHeight(panels.measure.Height());
}

WalkEnd WalkMap(const MapPanels& panels, const SearchSettings& settings, const BlockSearch& search,
                WalkObserver& observer) {
  panels::Panel& left = panels.left;
  panels::Panel& right = panels.right;
  const BlockParameters& p = settings.block;
  const GridAxis rows{left.ScaleHeight(), p.bh};
  const double expected_blocks = ExpectedBlockCount(left.ScaleWidth(), rows.limit, p);
  if (expected_blocks > std::numeric_limits<std::int32_t>::max()) throw TooManyBlocks();
  const auto expected = static_cast<std::int32_t>(expected_blocks);
  std::int32_t done = 0;

  for (std::int64_t r = 0; r < rows.Count(); ++r) {
    const GridAxis cols{left.ScaleWidth(), p.bw};
    for (std::int64_t c = 0; c < cols.Count(); ++c) {
      // Checked before the increment so the count never overflows; the real grid can hold more
      // blocks than the expected count.
      if (done == std::numeric_limits<std::int32_t>::max()) throw TooManyBlocks();
      ++done;
      observer.BlockStarting(ProgressPercent(done, expected));
      // Erasing here removes the previous block's markers, so only the current block's markers
      // stay on the left and right panels.
      left.Cls();
      right.Cls();
      const BlockPosition at{cols.At(c), rows.At(r)};
      const Match match = search(left, right, at, settings);
      PaintBlock(panels.output, at, p, BlockColour(match.disparity, p.rx));
      const double x = at.x;
      const double y = at.y;
      left.Line(x, y, x + p.bw, y + p.bh, kMarkerRed, BoxStyle::kOutline);
      // The green box widens the block by rx and ry on each side, the area handed to the search.
      right.Line(x - p.rx, y - p.ry, x + p.bw + p.rx, y + p.bh + p.ry, kMarkerGreen,
                 BoxStyle::kOutline);
      if (!observer.BlockDone({at.x, at.y, match.disparity, match.accepted})) {
        return WalkEnd::kStopped;
      }
    }
  }
  return WalkEnd::kGridDone;
}

}  // namespace matching
