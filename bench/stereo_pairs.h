#pragma once

#include <functional>
#include <string>
#include <vector>

#include "panels/panels.h"

namespace bench {

struct StereoPair {
  std::string name;
  panels::PictureRef left, right;
};

// The window's built-in pair, read from the source tree.
StereoPair BuiltInPair();

// A textured scene of the given size whose right view is shifted left by 2 to
// 14 pixels, more towards the bottom, with a little sensor noise.
StereoPair SyntheticPair(int width, int height);

// A rendered scene: planar rectangles over a background, each at its own
// disparity. The right view shows every layer shifted left by its disparity,
// later layers in front, so that inside a layer the right view at x - d shows
// what the left view shows at x.
struct Scene {
  struct Layer {
    int left, top, right, bottom;  // in the left view, right and bottom excluded
    double disparity;              // at (left, top)
    // The disparity's change per pixel rightwards (below 1) and downwards: a
    // slanted plane. With slopes and disparity of few binary digits every
    // step of the geometry is exact.
    double slope_x = 0, slope_y = 0;
    double DisparityAt(double u, int y) const {
      return disparity + slope_x * (u - left) + slope_y * (y - top);
    }
    // The layer's own x seen at x in the right view, where u - d(u) = x.
    double SeenFromRight(double x, int y) const {
      return (x + disparity - slope_x * left + slope_y * (y - top)) / (1 - slope_x);
    }
  };
  int width = 0, height = 0;
  std::vector<Layer> layers;  // the first covers the whole picture; sorted far to near
  // Colour of layer `layer` at its own coordinates (u, y); u is the left
  // view's x and is whole wherever the disparities are.
  std::function<panels::Colour(int layer, double u, int y)> paint;
};

// What a view shows at (x, y): the front layer and its own x there.
struct Sighting {
  int layer;
  double u;
};
Sighting Seen(const Scene& scene, bool right_view, double x, int y);

// `count` rectangles of random sizes over a background at `far`, disparities
// drawn from [near_min, near_max] (whole numbers when `whole`).
Scene RandomLayers(int width, int height, int count, double far, double near_min, double near_max,
                   bool whole, unsigned seed);

// The scene's left and right views.
StereoPair Render(const std::string& name, const Scene& scene);

// Smooth multi-octave noise in about -1 ... 1, `width` x `height` values.
std::vector<double> SmoothNoise(int width, int height, unsigned seed);

// Adds uniform noise of at most `amplitude` to every component.
panels::PictureRef WithNoise(const panels::Picture& picture, int amplitude, unsigned seed);

// The picture after a round trip through a JPEG file of the given quality.
panels::PictureRef ThroughJpeg(const panels::Picture& picture, int quality);

// A panel at the factors showing the picture at its natural size, as a run sizes it.
panels::Panel PanelShowing(const panels::PictureRef& picture, panels::TwipsPerPixel factors);

}  // namespace bench
