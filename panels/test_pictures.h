#pragma once

// Pictures the tests of every folder make their stereo pairs from.
#include "panels/picture.h"

namespace test_pictures {

// Random colours in every pixel, the same for the same seed.
panels::Picture Noise(int width, int height, unsigned seed);

// The scene as a right view `width` pixels wide sees it when everything lies
// `shift` pixels further left: pixel x shows the scene's x + shift, held
// within the scene at its left and right edges.
panels::Picture ShiftedLeft(const panels::Picture& scene, int shift, int width);
inline panels::Picture ShiftedLeft(const panels::Picture& scene, int shift) {
  return ShiftedLeft(scene, shift, scene.width);
}

// A picture to share among panels.
panels::PictureRef Shared(panels::Picture picture);

}  // namespace test_pictures
