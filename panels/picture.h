#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace panels {

// A colour value 0x00BBGGRR, red in the low byte; -1 stands for "outside".
using Colour = std::int32_t;

constexpr Colour kOutside = -1;

constexpr Colour Rgb(int red, int green, int blue) { return red + 256 * green + 65536 * blue; }

struct ColourParts {
  std::int16_t red = 0;
  std::int16_t green = 0;
  std::int16_t blue = 0;
};

// Splits a colour value by signed division by 256, remainders taking the sign
// of the dividend: 0x00BBGGRR gives its three bytes, kOutside gives red -1,
// green 0, blue 0.
constexpr ColourParts Split(Colour c) {
  // A colour that is not negative is just its bytes, the usual case.
  if (c >= 0) {
    return {static_cast<std::int16_t>(c & 255), static_cast<std::int16_t>(c >> 8 & 255),
            static_cast<std::int16_t>(c >> 16 & 255)};
  }
  const Colour q = c / 256;
  return {static_cast<std::int16_t>(c % 256), static_cast<std::int16_t>(q % 256),
          static_cast<std::int16_t>(q / 256 % 256)};
}

// Decoded pixels, row by row from the top, each a colour value.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Colour> pixels;

  Picture() = default;
  Picture(int w, int h, Colour fill) : width(w), height(h), pixels(std::size_t(w) * h, fill) {}

  Colour At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
  Colour& At(int x, int y) { return pixels[std::size_t(y) * width + x]; }
  bool Empty() const { return width <= 0 || height <= 0; }
};

// Pictures are shared between controls (a panel hands its picture to the
// measuring image), never copied.
using PictureRef = std::shared_ptr<const Picture>;

}  // namespace panels
