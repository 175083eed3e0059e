#include "bench/stereo_pairs.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "panels/picture_file.h"

namespace bench {
namespace {

panels::PictureRef Load(const std::string& file) {
  panels::PictureLoad load = panels::LoadPicture(std::string(SDM_SAMPLES_DIR) + "/" + file);
  if (!load.picture) throw std::runtime_error(load.error);
  return load.picture;
}

// Smooth noise: a few octaves of bilinearly blended random lattices.
std::vector<double> Texture(int w, int h, std::mt19937& rng) {
  std::vector<double> out(std::size_t(w) * h, 0.0);
  for (int cell = 64; cell >= 2; cell /= 2) {
    const int gw = w / cell + 2, gh = h / cell + 2;
    std::vector<double> grid(std::size_t(gw) * gh);
    for (double& g : grid) g = std::uniform_real_distribution<>(-1, 1)(rng);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const double fx = double(x) / cell, fy = double(y) / cell;
        const int ix = int(fx), iy = int(fy);
        const double tx = fx - ix, ty = fy - iy;
        const auto at = [&](int gx, int gy) { return grid[std::size_t(gy) * gw + gx]; };
        const double top = at(ix, iy) * (1 - tx) + at(ix + 1, iy) * tx;
        const double bottom = at(ix, iy + 1) * (1 - tx) + at(ix + 1, iy + 1) * tx;
        out[std::size_t(y) * w + x] += (top * (1 - ty) + bottom * ty) * cell / 64.0;
      }
    }
  }
  return out;
}

int Channel(double v) { return std::clamp(int(128 + 90 * v), 0, 255); }

}  // namespace

StereoPair BuiltInPair() { return {"built-in pair", Load("left.jpg"), Load("right.jpg")}; }

StereoPair SyntheticPair(int width, int height) {
  std::mt19937 rng(42);
  const std::vector<double> red = Texture(width, height, rng);
  const std::vector<double> green = Texture(width, height, rng);
  auto left = std::make_shared<panels::Picture>(width, height, 0);
  auto right = std::make_shared<panels::Picture>(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = std::size_t(y) * width + x;
      left->At(x, y) =
          panels::Rgb(Channel(red[at]), Channel(green[at]), Channel(red[at] - green[at]));
    }
  }
  std::uniform_int_distribution<> noise(-3, 3);
  for (int y = 0; y < height; ++y) {
    const int shift = 2 + 12 * y / height;
    for (int x = 0; x < width; ++x) {
      const panels::Colour c = left->At(std::min(x + shift, width - 1), y);
      const panels::ColourParts parts = panels::Split(c);
      right->At(x, y) = panels::Rgb(std::clamp(parts.red + noise(rng), 0, 255),
                                    std::clamp(parts.green + noise(rng), 0, 255),
                                    std::clamp(parts.blue + noise(rng), 0, 255));
    }
  }
  return {"synthetic " + std::to_string(width) + " x " + std::to_string(height) + " pair", left,
          right};
}

panels::Panel PanelShowing(const panels::PictureRef& picture, panels::TwipsPerPixel f) {
  panels::Panel panel(f, 0, 0, picture->width * f.x, picture->height * f.y);
  panel.SetPicture(picture);
  return panel;
}

}  // namespace bench
