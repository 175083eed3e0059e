/*
 * Asks Seen which layer the left view shows at each pixel, takes that layer's disparity there, and
 * marks the pixel seen only when the right view at x - d shows the same layer.
 */
#include "bench/scene_truth.h"

namespace bench {

SceneTruth TruthOf(const Scene& scene) {
  SceneTruth truth;
  truth.disparities = {scene.width, scene.height,
                       std::vector<float>(std::size_t(scene.width) * scene.height)};
  truth.mask = {scene.width, scene.height,
                std::vector<std::uint8_t>(std::size_t(scene.width) * scene.height)};
  for (int y = 0; y < scene.height; ++y) {
    for (int x = 0; x < scene.width; ++x) {
      const int layer = Seen(scene, false, x, y).layer;
      const double d = scene.layers[layer].DisparityAt(x, y);
      const double match = x - d;
      // A match left of column 0 is occluded without asking Seen: x = 1 with d = 2 gives match -1.
      const bool seen_right = match >= 0 && Seen(scene, true, match, y).layer == layer;
      const std::size_t at = std::size_t(y) * scene.width + x;
      truth.disparities.values[at] = float(d);
      truth.mask.values[at] = seen_right ? stereo::kMaskNonOccluded : stereo::kMaskOccluded;
    }
  }
  return truth;
}

}  // namespace bench
