/*
 * Makes the pictures the benchmarks run on: loads the built-in pair from the samples folder,
 * synthesises a textured pair with a shift that grows down the rows, and renders layered scenes by
 * asking Seen, for every pixel of each view, which layer is in front and where on it. WithNoise
 * and ThroughJpeg degrade a picture, and PanelShowing wraps one in a panel. Every random draw
 * comes from an mt19937 with a given or fixed seed, so the same arguments give the same pictures.
 */
#include "bench/stereo_pairs.h"

#include <QBuffer>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <random>
#include <stdexcept>

#include "panels/picture_file.h"

namespace bench {
namespace {

panels::PictureRef Load(const std::string& file) {
  panels::PictureLoad load = panels::LoadPicture(std::string(SDM_SAMPLES_DIR) + "/" + file);
  // A picture that fails to load throws with the loader's own error text.
  if (!load.picture) throw std::runtime_error(load.error);
  return load.picture;
}

// Smooth noise: a few octaves of bilinearly blended random lattices.
std::vector<double> Texture(int w, int h, std::mt19937& rng) {
  std::vector<double> out(std::size_t(w) * h, 0.0);
  // Six octaves, with cells of 64, 32, 16, 8, 4 and 2 pixels, each weighted by cell / 64: the 64
  // lattice adds with weight 1, the 2 lattice with 1/32.
  for (int cell = 64; cell >= 2; cell /= 2) {
    // The extra two points cover ix + 1 at the last pixel: width 100 with cells of 64 has ix up to
    // 1, reads point 2, and gets gw = 3.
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

// Maps v of about -1 to 1 to 38 to 218 around 128; octave sums can pass 1, as v = 1.5 gives 263,
// clamped to 255.
int Channel(double v) { return std::clamp(int(128 + 90 * v), 0, 255); }

// As WithNoise and ThroughJpeg read it, shift 0 gives red, 8 green and 16 blue.
int Component(panels::Colour c, int shift) { return c >> shift & 0xFF; }

}  // namespace

std::vector<double> SmoothNoise(int width, int height, unsigned seed) {
  std::mt19937 rng(seed);
  return Texture(width, height, rng);
}

Scene RandomLayers(int width, int height, int count, double far, double near_min, double near_max,
                   bool whole, unsigned seed) {
  std::mt19937 rng(seed);
  Scene scene;
  scene.width = width;
  scene.height = height;
  // Layer 0 is the background over the whole picture; Seen falls back to it.
  scene.layers.push_back({0, 0, width, height, far});
  std::uniform_real_distribution<> unit(0, 1);
  for (int k = 0; k < count; ++k) {
    // Widths run from 8% to 33% of the picture, heights from 8% to 38%.
    const int w = int(width * (0.08 + 0.25 * unit(rng)));
    const int h = int(height * (0.08 + 0.3 * unit(rng)));
    // The corner is drawn from 0 to size minus extent, so every rectangle stays inside the
    // picture.
    const int left = int((width - w) * unit(rng));
    const int top = int((height - h) * unit(rng));
    double d = near_min + (near_max - near_min) * unit(rng);
    if (whole) d = std::round(d);
    scene.layers.push_back({left, top, left + w, top + h, d});
  }
  // Sorting from the second layer keeps the background first whatever `far` is, and puts larger
  // disparities later, in front; stable, so equal disparities keep their drawing order.
  std::stable_sort(
      scene.layers.begin() + 1, scene.layers.end(),
      [](const Scene::Layer& a, const Scene::Layer& b) { return a.disparity < b.disparity; });
  return scene;
}

Sighting Seen(const Scene& scene, bool right_view, double x, int y) {
  // Searches from the nearest layer down to layer 1, so the first layer found is the front one.
  for (int k = int(scene.layers.size()) - 1; k > 0; --k) {
    const Scene::Layer& layer = scene.layers[k];
    if (y < layer.top || y >= layer.bottom) continue;
    // In the right view each layer maps x to its own u by its own disparity, so each rectangle is
    // tested in its own coordinates.
    const double u = right_view ? layer.SeenFromRight(x, y) : x;
    if (u >= layer.left && u < layer.right) return {k, u};
  }
  // For the right view the background's u is x plus its disparity when unslanted, so it can pass
  // the picture's width, and paint gets that u.
  return {0, right_view ? scene.layers[0].SeenFromRight(x, y) : x};
}

StereoPair Render(const std::string& name, const Scene& scene) {
  const auto view = [&scene](bool right) {
    auto out = std::make_shared<panels::Picture>(scene.width, scene.height, 0);
    for (int y = 0; y < scene.height; ++y) {
      for (int x = 0; x < scene.width; ++x) {
        const Sighting seen = Seen(scene, right, x, y);
        // Painting by layer and u gives a surface point the same colour in both views.
        out->At(x, y) = scene.paint(seen.layer, seen.u, y);
      }
    }
    return out;
  };
  return {name, view(false), view(true)};
}

panels::PictureRef WithNoise(const panels::Picture& picture, int amplitude, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<> noise(-amplitude, amplitude);
  // Each component gets its own draw and is clamped to 0 to 255.
  auto out = std::make_shared<panels::Picture>(picture);
  for (panels::Colour& c : out->pixels) {
    c = panels::Rgb(std::clamp(Component(c, 0) + noise(rng), 0, 255),
                    std::clamp(Component(c, 8) + noise(rng), 0, 255),
                    std::clamp(Component(c, 16) + noise(rng), 0, 255));
  }
  return out;
}

panels::PictureRef ThroughJpeg(const panels::Picture& picture, int quality) {
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  for (int y = 0; y < picture.height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.width; ++x) {
      const panels::Colour c = picture.At(x, y);
      row[x] = qRgb(Component(c, 0), Component(c, 8), Component(c, 16));
    }
  }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // A failed encode throws rather than returning a picture.
  if (!image.save(&buffer, "JPEG", quality)) throw std::runtime_error("JPEG encoding failed");
  panels::PictureLoad load = panels::LoadPictureData(bytes.toStdString(), "JPEG round trip");
  if (!load.picture) throw std::runtime_error(load.error);
  return load.picture;
}

StereoPair BuiltInPair() { return {"built-in pair", Load("left.jpg"), Load("right.jpg")}; }

StereoPair SyntheticPair(int width, int height) {
  // The fixed seed gives the same pair every run; the textures and then the right view's noise
  // draw in order from this one generator.
  std::mt19937 rng(42);
  const std::vector<double> red = Texture(width, height, rng);
  const std::vector<double> green = Texture(width, height, rng);
  auto left = std::make_shared<panels::Picture>(width, height, 0);
  auto right = std::make_shared<panels::Picture>(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = std::size_t(y) * width + x;
      // Blue is built from red minus green, so the third channel differs from both others.
      left->At(x, y) =
          panels::Rgb(Channel(red[at]), Channel(green[at]), Channel(red[at] - green[at]));
    }
  }
  std::uniform_int_distribution<> noise(-3, 3);
  for (int y = 0; y < height; ++y) {
    // Integer arithmetic: row 0 shifts by 2, row 3000 of 6000 by 8, and row 5999 by 2 + 11 = 13.
    const int shift = 2 + 12 * y / height;
    for (int x = 0; x < width; ++x) {
      // Near the right edge the source column clamps to the last one, so the last `shift` columns
      // repeat the edge pixel.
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
  // Each side is the picture's pixels converted to units with that axis's factor.
  panels::Panel panel(f, 0, 0, static_cast<std::int32_t>(panels::UnitsOf(picture->width, f.x)),
                      static_cast<std::int32_t>(panels::UnitsOf(picture->height, f.y)));
  panel.SetPicture(picture);
  return panel;
}

}  // namespace bench
