#pragma once

#include <string>
#include <vector>

#include "bench/stereo_pairs.h"
#include "matching/matching.h"

namespace bench {

// One kind of picture content with the settings a user would search it with.
struct ContentKind {
  StereoPair pair;
  matching::SettingTexts settings;
};

// The default settings of the window.
inline const matching::SettingTexts kDefaultSettings = {"12", "12", "18", "1"};

// The kinds the benchmark compares, at `width` x `height` (the wide search
// keeps its own 1280 x 1100): a rendered scene with whole-pixel shifts (a
// block and its match are the same pixels), the same with noise on one view,
// flat and saturated regions, random dots, two unrelated noise pictures, a
// photograph-like pair (shading, texture, noise on both views, JPEG) and a
// wide search over a photograph-like pair.
std::vector<ContentKind> ContentKinds(int width, int height);

// The kind whose name starts with `name` (for profiling one kind);
// std::invalid_argument when none does.
ContentKind ContentKindNamed(const std::string& name, int width, int height);

}  // namespace bench
