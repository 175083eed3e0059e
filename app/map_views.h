#pragma once

#include <QImage>

#include "app/disparity_run.h"
#include "app/map_legend.h"
#include "stereo/disparity_field.h"

namespace app {

// The disparities of a map in pixels over its left picture, as
// `disparity-map --pfm` writes them: positive to the left, infinity where no
// block matched.
stereo::DisparityField MapDisparities(const MapRecord& map);

// A view of the map in other colours than the run's, and its legend.
struct ColourView {
  QImage image;
  LegendScale scale;
};

// The disparities through the viridis map over their own range, as
// `disparity-map --color` paints them; black where no block matched.
ColourView ViridisView(const stereo::DisparityField& disparities);

// The error against a truth of the same size, 0 to 4 pixels and more, as
// `disparity-map --color-truth` paints it; black where either is unknown.
ColourView ErrorView(const stereo::DisparityField& disparities,
                     const stereo::DisparityField& truth);

}  // namespace app
