#pragma once

#include "bench/stereo_pairs.h"

namespace bench {

// Whether this build has the window to time.
bool HaveWindow();
// Seconds of one whole run of the window's Start button on the pair, the
// window shown on Qt's offscreen platform.
double WindowRunSeconds(const StereoPair& pair);

}  // namespace bench
