/*
 * Builds synthetic stereo inputs: seeded noise as a scene, a horizontally shifted copy of it as
 * the right view, and a wrapper that makes a picture shareable.
 */
#include "panels/test_pictures.h"

#include <algorithm>
#include <memory>
#include <random>

namespace test_pictures {

panels::Picture Noise(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  panels::Picture picture(width, height, 0);
  for (panels::Colour& c : picture.pixels) {
    // The channels are drawn in separate statements so that red, green and blue always take the
    // generator's values in that order; the order in which one call's arguments are evaluated is
    // unspecified.
    const int red = static_cast<int>(rng() % 256);
    const int green = static_cast<int>(rng() % 256);
    c = panels::Rgb(red, green, static_cast<int>(rng() % 256));
  }
  return picture;
}

panels::Picture ShiftedLeft(const panels::Picture& scene, int shift, int width) {
  panels::Picture right(width, scene.height, 0);
  for (int y = 0; y < scene.height; ++y) {
    for (int x = 0; x < width; ++x)
      right.At(x, y) = scene.At(std::clamp(x + shift, 0, scene.width - 1), y);
  }
  return right;
}

panels::PictureRef Shared(panels::Picture picture) {
  return std::make_shared<const panels::Picture>(std::move(picture));
}

}  // namespace test_pictures
