#pragma once

#include <string>

#include "bench/stereo_pairs.h"

namespace bench {

// A room seen by a stereo rig, 1280 x 1100 pixels: a far wall turned a
// little away, a floor coming towards the viewer, a cabinet, a panel turned
// away (its disparity growing along its rows), a leaning lamp of almost no
// texture, a crate, a box at 121.5 pixels and a near box, at disparities
// from 36 to 200 pixels. Painted with shading and texture; the views carry
// no noise.
Scene StudioScene();

// The room as a new Middlebury 2014 scene folder: im0.png and im1.png (with
// a little sensor noise on each), calib.txt (ndisp 240), disp0GT.pfm (the
// left view's exact disparities) and mask0nocc.png (255 where the right view
// sees the pixel too, 128 where it does not). The folder must not exist; it
// appears with all its files or not at all. Returns an empty string, or what
// could not be written and why.
std::string WriteStudioFolder(const std::string& dir);

}  // namespace bench
