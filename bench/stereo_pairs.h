#pragma once

#include <string>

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

// A panel at the factors showing the picture at its natural size, as a run sizes it.
panels::Panel PanelShowing(const panels::PictureRef& picture, panels::TwipsPerPixel factors);

}  // namespace bench
