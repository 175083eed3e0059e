#pragma once

#include "bench/stereo_pairs.h"
#include "stereo/disparity_field.h"
#include "stereo/mask.h"

namespace bench {

// A scene's exact answer for its left view: every pixel's disparity (the
// front layer's there, positive to the left) and whether the right view
// shows that point too (the mask's non-occluded) or not (occluded: hidden
// behind a nearer layer, or left of the right view's first column).
struct SceneTruth {
  stereo::DisparityField disparities;
  stereo::Mask mask;
};

SceneTruth TruthOf(const Scene& scene);

}  // namespace bench
