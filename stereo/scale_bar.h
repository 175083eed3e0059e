#pragma once

#include <vector>

#include "panels/picture.h"

namespace stereo {

// The values a colour view spans, lowest first.
struct ColorRange {
  double min = 0;
  double max = 1;
};

// The colour of `value` on the view's perceptual map (viridis: dark blue for
// the low end, through green, to yellow for the high end, readable with
// every common colour-vision deficiency); values outside the range take the
// end's colour.
panels::Colour ViewColour(double value, ColorRange range);

// Tick values for a bar over `range`: steps of 1, 2 or 5 times a power of
// ten, about one per `spacing` pixels of a bar `length` pixels long, and at
// least about five over the range.
std::vector<double> TickValues(ColorRange range, int length, int spacing);

// Height of what DrawScaleBar draws.
constexpr int kScaleBarHeight = 32;
// Bars are drawn this far from the picture's left and right edges.
constexpr int kScaleBarMargin = 8;
// Colour views are at least this wide, so that the bar has room for its labels.
constexpr int kMinViewWidth = 120;

// Draws, from row `top` down, a strip of the map's colours from the low end
// at the left to the high end at the right, black tick marks under it at the
// tick values and each tick's value in pixels written under its mark (a
// label that would overlap the previous one is left out). The rows must exist
// and are expected to be white.
void DrawScaleBar(panels::Picture& picture, int top, ColorRange range);

// The column of the strip that shows `value` for a picture `width` wide.
int ScaleBarColumn(double value, ColorRange range, int width);

}  // namespace stereo
