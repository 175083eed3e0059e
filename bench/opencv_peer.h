#pragma once

#include "bench/stereo_pairs.h"
#include "bench/stopwatch.h"

namespace bench {

// Whether this build has OpenCV's block matcher to compare with.
bool HaveOpenCv();
// Threads OpenCV may use for one match.
int OpenCvThreads();
// Seconds (the fastest of `runs`) of OpenCV's block matcher (48 disparities, 13 x 13 blocks)
// on the grey pair; the conversion to grey is not timed.
Times OpenCvBlockMatcherSeconds(const StereoPair& pair, int runs);

}  // namespace bench
