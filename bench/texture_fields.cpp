/*
 * Makes the two noise fields kMargin columns wider than the picture, from seeds seed and seed + 1.
 */
#include "bench/texture_fields.h"

#include "bench/stereo_pairs.h"

namespace bench {

Fields::Fields(int width, int height, unsigned seed)
    : width_(width + kMargin),
      a_(SmoothNoise(width_, height, seed)),
      b_(SmoothNoise(width_, height, seed + 1)) {}

}  // namespace bench
