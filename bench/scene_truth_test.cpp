#include "bench/scene_truth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/studio_scene.h"

namespace bench {
namespace {

struct Case {
  const char* name;
  int width;
  std::vector<Scene::Layer> layers;
  // Per row: the layer the left view shows at each pixel, and whether the
  // right view sees it ('.') or not ('o').
  std::vector<std::string> fronts, seen;
};

const Case kCases[] = {
    {"box hides the background left of it and the border the first columns",
     16,
     {{0, 0, 16, 3, 2}, {8, 1, 12, 2, 5}},
     {"0000000000000000", "0000000011110000", "0000000000000000"},
     {"oo..............", "oo...ooo........", "oo.............."}},
    {"slanted box, seen narrower in the right view",
     16,
     {{0, 0, 16, 1, 1}, {4, 0, 12, 1, 2, 0.5}},
     {"0000111111110000"},
     {"o..o............"}},
    {"far box partly behind a near one in the right view only",
     20,
     {{0, 0, 20, 1, 0}, {4, 0, 10, 1, 3}, {14, 0, 18, 1, 9}},
     {"00001111110000222200"},
     {".ooo....oo.........."}},
};

TEST(SceneTruth, FrontLayersDisparitiesAndOcclusions) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const int height = int(c.fronts.size());
    const SceneTruth truth = TruthOf({c.width, height, c.layers, nullptr});
    ASSERT_EQ(truth.disparities.width, c.width);
    ASSERT_EQ(truth.mask.height, height);
    for (int y = 0; y < height; ++y) {
      std::string seen;
      for (int x = 0; x < c.width; ++x) {
        const Scene::Layer& front = c.layers[c.fronts[y][x] - '0'];
        EXPECT_EQ(truth.disparities.At(x, y), float(front.DisparityAt(x, y))) << x << "," << y;
        seen +=
            truth.mask.values[std::size_t(y) * c.width + x] == stereo::kMaskNonOccluded ? '.' : 'o';
      }
      EXPECT_EQ(seen, c.seen[y]) << "row " << y;
    }
  }
}

// A colour of its own for every layer and point of the layer along a row.
panels::Colour Label(int layer, double u) {
  const auto v = int(layer << 21 | (std::llround(u * 1024) & 0x1FFFFF));
  return panels::Rgb(v & 0xFF, v >> 8 & 0xFF, v >> 16 & 0xFF);
}

TEST(SceneTruth, RoomPixelsOfWholeDisparityMatchExactlyWhereSeenInBothViews) {
  Scene scene = StudioScene();
  ASSERT_LE(scene.layers.size(), 8u);  // the labels' room for layers
  scene.paint = [](int k, double u, int) { return Label(k, u); };
  const StereoPair pair = Render("labels", scene);
  const SceneTruth truth = TruthOf(scene);
  std::vector<int> matched(scene.layers.size()), occluded(scene.layers.size());
  for (int y = 0; y < scene.height; ++y) {
    for (int x = 0; x < scene.width; ++x) {
      const double d = truth.disparities.At(x, y);
      if (d != std::floor(d)) continue;
      const int layer = pair.left->At(x, y) >> 21;
      const bool same = x - d >= 0 && pair.right->At(x - int(d), y) == pair.left->At(x, y);
      const bool seen =
          truth.mask.values[std::size_t(y) * scene.width + x] == stereo::kMaskNonOccluded;
      ASSERT_EQ(seen, same) << x << "," << y;
      ++(seen ? matched : occluded)[layer];
    }
  }
  // Every layer with whole disparities is checked, the slanted ones too, and
  // the occlusions beside the nearer layers and at the left border are met.
  for (std::size_t k = 0; k < scene.layers.size(); ++k) {
    const Scene::Layer& l = scene.layers[k];
    const bool fractional =
        l.slope_x == 0 && l.slope_y == 0 && l.disparity != std::floor(l.disparity);
    if (!fractional) {
      EXPECT_GT(matched[k], 0) << "layer " << k;
    }
  }
  EXPECT_GT(occluded[0], 0);
  EXPECT_GT(occluded[1], 0);
}

}  // namespace
}  // namespace bench
