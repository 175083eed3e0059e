/*
 * Builds the benchmark's content kinds, each a stereo pair plus the text settings to search it
 * with. Most pairs are rendered from random layers with a paint function that chooses each layer's
 * colours; one kind is two independent noise pictures. kMakers ties a name prefix to each factory.
 * ContentKinds runs every factory in table order, while ContentKindNamed runs only the first that
 * matches, so only the pictures asked for are made. Colours come from the Mix hash or from shared
 * texture fields, so the same inputs always give the same pictures.
 */
#include "bench/content_kinds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <stdexcept>

#include "bench/texture_fields.h"

namespace bench {
namespace {

// A well-mixed 64-bit hash (SplitMix64's finaliser).
std::uint64_t Mix(std::uint64_t z) {
  z += 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

panels::Colour RandomColour(std::uint64_t key) {
  // Takes the hash's three low bytes as red, green and blue, so a key always gives the same
  // colour.
  const std::uint64_t h = Mix(key);
  return panels::Rgb(int(h & 0xFF), int(h >> 8 & 0xFF), int(h >> 16 & 0xFF));
}

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

// A textured colour of layer k: each layer has its own hue and contrast.
panels::Colour Textured(const Fields& f, int k, double u, int y, double gain) {
  // Each channel is 128 plus gain times a field value and a layer offset, so a larger gain spreads
  // the colours further before Clamp255.
  const double a = f.A(u, y), b = f.B(u, y);
  const double hue = 0.9 * k;
  return panels::Rgb(Clamp255(128 + gain * (a + 0.4 * std::sin(hue))),
                     Clamp255(128 + gain * (b + 0.4 * std::cos(hue))),
                     Clamp255(128 + gain * (a - b + 0.3 * std::sin(2 * hue))));
}

ContentKind RenderedScene(int width, int height, bool noisy) {
  Scene scene = RandomLayers(width, height, 10, 3, 5, 16, true, 7);
  // The paint lambda shares ownership of the fields, so they live as long as any copy of paint.
  auto fields = std::make_shared<Fields>(width, height, 11);
  scene.paint = [fields](int k, double u, int y) { return Textured(*fields, k, u, y, 90); };
  StereoPair pair = Render("rendered scene, whole-pixel shifts", scene);
  // Only the right view gets noise, and the layers use the same seed as the whole-pixel kind.
  if (noisy) {
    pair.name = "rendered scene, noise on the right view";
    pair.right = WithNoise(*pair.right, 3, 5);
  }
  // The size is appended after any renaming, so both variants carry it.
  pair.name += ", " + Size(width, height);
  return {pair, kDefaultSettings};
}

// Flat sky, a white wall and a black floor, with flat boxes and textured
// objects whose bright and dark parts saturate.
ContentKind FlatAndSaturated(int width, int height) {
  Scene scene = RandomLayers(width, height, 10, 3, 5, 16, true, 9);
  auto fields = std::make_shared<Fields>(width, height, 13);
  scene.paint = [fields, height](int k, double u, int y) {
    // Layer 0 is banded by row: at height 1500, rows 0 to 524 are sky, 525 to 1049 white and the
    // rest black.
    if (k == 0) {
      if (y < height * 35 / 100) return panels::Rgb(140, 190, 235);
      return y < height * 70 / 100 ? panels::Rgb(255, 255, 255) : panels::Rgb(0, 0, 0);
    }
    // Even layers are flat colours; odd layers use gain 400, far above the 90 used for the
    // rendered scene.
    if (k % 2 == 0) return panels::Rgb(40 * k % 256, 255, 255 - 20 * k);
    return Textured(*fields, k, u, y, 400);
  };
  StereoPair pair = Render("flat and saturated regions, " + Size(width, height), scene);
  return {pair, kDefaultSettings};
}

ContentKind RandomDots(int width, int height) {
  Scene scene = RandomLayers(width, height, 10, 3, 5, 16, true, 17);
  scene.paint = [](int k, double u, int y) {
    // The layer is shifted to bit 48 and the row to bit 24, so each key depends only on the layer,
    // the row and the rounded u.
    return RandomColour(std::uint64_t(k) << 48 ^ std::uint64_t(y) << 24 ^
                        std::uint64_t(std::llround(u) + kMargin));
  };
  return {Render("random dots, whole-pixel shifts, " + Size(width, height), scene),
          kDefaultSettings};
}

ContentKind UnrelatedNoise(int width, int height) {
  // Every pixel gets the colour of seed plus its index; seeds 1 and 2^40 give key ranges that
  // could only overlap for pictures of about 2^40 pixels.
  const auto noise = [width, height](std::uint64_t seed) {
    auto out = std::make_shared<panels::Picture>(width, height, 0);
    for (std::size_t k = 0; k < out->pixels.size(); ++k) out->pixels[k] = RandomColour(seed + k);
    return out;
  };
  return {{"random noise, unrelated views, " + Size(width, height), noise(1), noise(1ull << 40)},
          kDefaultSettings};
}

// Smooth shading over textured surfaces at fractional disparities, sensor
// noise on both views, both saved as JPEG.
StereoPair PhotographLike(const std::string& name, int width, int height, double far,
                          double near_min, double near_max) {
  Scene scene = RandomLayers(width, height, 12, far, near_min, near_max, false, 23);
  auto fields = std::make_shared<Fields>(width, height, 29);
  // Sampled at u / 16 and y / 16, this field changes slowly and gives broad shading.
  auto light = std::make_shared<Fields>(width / 16 + 2, height / 16 + 2, 31);
  scene.paint = [fields, light, width, height](int k, double u, int y) {
    // For example, at u = 0 and y = 0, with the light field at 0, the shade is 0.75.
    const double shade =
        0.75 + 0.2 * light->A(u / 16, y / 16) + 0.15 * (u / width) - 0.2 * (double(y) / height);
    const double a = fields->A(u, y), b = fields->B(u, y), detail = fields->A(3 * u, y);
    const double hue = 1.3 * k;
    return panels::Rgb(Clamp255(shade * (120 + 60 * a + 25 * detail + 50 * std::sin(hue))),
                       Clamp255(shade * (115 + 55 * b + 25 * detail + 50 * std::cos(hue))),
                       Clamp255(shade * (105 + 50 * (a - b) + 20 * detail)));
  };
  StereoPair pair = Render(name, scene);
  // Seeds 37 and 41 give the two views different noise before both go through JPEG.
  pair.left = ThroughJpeg(*WithNoise(*pair.left, 2, 37), 90);
  pair.right = ThroughJpeg(*WithNoise(*pair.right, 2, 41), 90);
  return pair;
}

// Each kind by the start of its name, made only when asked for.
struct Maker {
  const char* name;
  ContentKind (*make)(int width, int height);
};

// Captureless lambdas convert to the function pointer in Maker, which allows the table to be
// constexpr.
constexpr Maker kMakers[] = {
    {"rendered scene, whole", [](int w, int h) { return RenderedScene(w, h, false); }},
    {"rendered scene, noise", [](int w, int h) { return RenderedScene(w, h, true); }},
    {"flat", FlatAndSaturated},
    {"random dots", RandomDots},
    {"random noise", UnrelatedNoise},
    {"photograph",
     [](int w, int h) {
       return ContentKind{PhotographLike("photograph-like, " + Size(w, h), w, h, 2.3, 4, 15.5),
                          kDefaultSettings};
     }},
    {"wide",
     [](int, int) {
       // This kind ignores the requested size and uses its own size and settings.
       return ContentKind{PhotographLike("wide search over a photograph-like pair, 1280 x 1100",
                                         1280, 1100, 35, 60, 205),
                          {"12", "12", "230", "1"}};
     }},
};

}  // namespace

std::vector<ContentKind> ContentKinds(int width, int height) {
  std::vector<ContentKind> kinds;
  for (const Maker& maker : kMakers) kinds.push_back(maker.make(width, height));
  return kinds;
}

ContentKind ContentKindNamed(const std::string& name, int width, int height) {
  // Any name starting with "built" gives the built-in pair, ahead of the table.
  if (name.rfind("built", 0) == 0) return {BuiltInPair(), kDefaultSettings};
  for (const Maker& maker : kMakers) {
    // A match works in both directions, and the first match in table order wins, so "rendered
    // scene" gives the whole-pixel kind rather than the noisy one.
    if (std::string(maker.name).rfind(name, 0) == 0 || name.rfind(maker.name, 0) == 0) {
      return maker.make(width, height);
    }
  }
  throw std::invalid_argument("no content kind named " + name);
}

}  // namespace bench
