/*
 * Builds the Output page's other colourings of a map: per-pixel disparities from a map record,
 * then either a viridis image over the field's own data range or an error image against a truth
 * over the fixed error range. Both go through one helper that paints the image and builds a
 * matching legend scale, with black as the no-match swatch. The two public views add only their
 * caption and no-match text.
 */
#include "app/map_views.h"

#include "app/drawing_layer.h"
#include "stereo/color_view.h"
#include "stereo/disparity_job.h"
#include "stereo/scale_bar.h"

namespace app {
namespace {

// Ticks about every 60 pixels of a strip of the legend's usual length.
constexpr int kStripLength = 320;
constexpr int kTickSpacing = 60;

// The legend's colour function captures the range by value, so it keeps working after the view is
// returned and the argument is gone.
ColourView ViewOf(const stereo::DisparityField& field, stereo::ColorRange range) {
  const panels::Picture colours = stereo::FieldColours(field, range);
  ColourView view;
  view.image = ToQImage(colours, QRect(0, 0, colours.width, colours.height));
  view.scale.colour = [range](double pixels) { return ToQRgb(stereo::ViewColour(pixels, range)); };
  view.scale.low = range.min;
  view.scale.high = range.max;
  view.scale.ticks = stereo::TickValues(range, kStripLength, kTickSpacing);
  view.scale.no_match = qRgb(0, 0, 0);
  return view;
}

}  // namespace

stereo::DisparityField MapDisparities(const MapRecord& map) {
  return stereo::PixelDisparities(map.blocks, map.settings, map.width, map.height);
}

ColourView ViridisView(const stereo::DisparityField& disparities) {
  ColourView view = ViewOf(disparities, stereo::DataRange(disparities));
  view.scale.caption = "disparity in px, positive to the left";
  view.scale.no_match_text = "no match";
  return view;
}

ColourView ErrorView(const stereo::DisparityField& disparities,
                     const stereo::DisparityField& truth) {
  ColourView view = ViewOf(stereo::ErrorField(disparities, truth), stereo::kErrorRange);
  view.scale.caption = "error in px against the truth, 4 and more at the top";
  view.scale.no_match_text = "no match, or no truth";
  return view;
}

}  // namespace app
