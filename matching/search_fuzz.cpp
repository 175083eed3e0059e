// The fast search against the plain one on fuzzed small pairs and settings:
// the input picks the factors, the two pictures (from a small palette, so
// that exact ties are common, with or without the outside colour -1, which
// keeps the 16-bit planes), the panels' sizes, a few drawn boxes, the four
// settings and the block. Every vector unit must give the plain result, or
// the same refusal of a block without samples.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "matching/block_matching.h"
#include "matching/fast_matching.h"
#include "matching/fuzz_bytes.h"

namespace {

panels::Colour PaletteColour(matching::FuzzBytes& in, bool negative) {
  static constexpr panels::Colour kPalette[8] = {0,
                                                 panels::Rgb(255, 255, 255),
                                                 panels::Rgb(128, 128, 128),
                                                 panels::Rgb(255, 0, 0),
                                                 panels::Rgb(0, 200, 50),
                                                 panels::Rgb(1, 1, 1),
                                                 -1,
                                                 panels::Rgb(17, 99, 240)};
  const int pick = in.Next();
  if (pick >= 200) return panels::Rgb(in.Next(), in.Next(), in.Next());
  const panels::Colour c = kPalette[pick % 8];
  return c < 0 && !negative ? panels::Rgb(254, 254, 254) : c;
}

panels::Panel PanelFrom(matching::FuzzBytes& in, panels::TwipsPerPixel f) {
  const int width = in.In(1, 40);
  const int height = in.In(1, 16);
  const bool negative = in.Next() % 2;
  auto picture = std::make_shared<panels::Picture>(width, height, 0);
  for (panels::Colour& c : picture->pixels) c = PaletteColour(in, negative);
  // The panel may be larger or smaller than its picture, by part pixels too.
  panels::Panel panel(f, 0, 0, std::max(0, width * f.x + in.In(-2 * f.x, 2 * f.x)),
                      std::max(0, height * f.y + in.In(-2 * f.y, 2 * f.y)));
  panel.SetPicture(picture);
  for (int boxes = in.In(0, 2); boxes > 0; --boxes) {
    panel.Line(in.In(-20, 400), in.In(-20, 300), in.In(-20, 400), in.In(-20, 300),
               PaletteColour(in, true),
               in.Next() % 2 ? panels::BoxStyle::kFilled : panels::BoxStyle::kOutline);
  }
  return panel;
}

// A setting near a whole number of pixels, sometimes off it, sometimes 0 or negative.
std::int32_t Setting(matching::FuzzBytes& in, int factor, int max_pixels) {
  const int kind = in.Next() % 8;
  if (kind == 0) return -in.In(0, 20);
  const int units = in.In(0, max_pixels) * factor;
  return kind == 1 ? units + in.In(-factor + 1, factor - 1) : units;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  matching::FuzzBytes in(data, size);
  const panels::TwipsPerPixel f{in.In(1, 16), in.In(1, 16)};
  const panels::Panel left = PanelFrom(in, f);
  const panels::Panel right = PanelFrom(in, f);
  const matching::SearchSettings settings{
      {Setting(in, f.x, 13), Setting(in, f.y, 8), Setting(in, f.x, 10), Setting(in, f.y, 3)}, f};
  const matching::BlockPosition at{in.In(-4 * f.x, 44 * f.x), in.In(-4 * f.y, 20 * f.y)};

  bool refused = false;
  matching::Match plain;
  try {
    plain = matching::FindDisparity(left, right, at, settings);
  } catch (const std::invalid_argument&) {
    refused = true;
  }
  for (const matching::VectorUnit unit :
       {matching::VectorUnit::kPortable, matching::VectorUnit::kAvx2,
        matching::VectorUnit::kAvx512}) {
    if (!matching::VectorUnitAvailable(unit)) continue;
    matching::UseVectorUnit(unit);
    try {
      const matching::Match fast = matching::FindDisparityFast(left, right, at, settings);
      if (refused || fast.disparity != plain.disparity || fast.accepted != plain.accepted) {
        std::abort();
      }
    } catch (const std::invalid_argument&) {
      if (!refused) std::abort();
    }
  }
  return 0;
}
