/*
 * Draws a colour scale under a picture: a strip running from range.min to range.max in colours
 * interpolated along a ten-entry table, then ticks at round steps with number labels in a built-in
 * 5 x 7 font. ViewColour, TickValues and ScaleBarColumn are public, so other code maps a value to
 * the same colour and column as the bar. Tick steps are 1, 2 or 5 times a power of ten. Labels
 * that would overlap the one before are left out.
 */
#include "stereo/scale_bar.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace stereo {
namespace {

// Ten colours evenly spaced along viridis, from its low end to its high end;
// the colours between are interpolated linearly.
constexpr std::array<panels::Colour, 10> kViridis = {
    panels::Rgb(0x44, 0x01, 0x54), panels::Rgb(0x48, 0x28, 0x78), panels::Rgb(0x3E, 0x4A, 0x89),
    panels::Rgb(0x31, 0x68, 0x8E), panels::Rgb(0x26, 0x82, 0x8E), panels::Rgb(0x1F, 0x9E, 0x89),
    panels::Rgb(0x35, 0xB7, 0x79), panels::Rgb(0x6D, 0xCD, 0x59), panels::Rgb(0xB4, 0xDE, 0x2C),
    panels::Rgb(0xFD, 0xE7, 0x25)};

constexpr int kStripHeight = 12;
constexpr int kTickLength = 4;
constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
constexpr int kGlyphAdvance = kGlyphWidth + 1;
constexpr panels::Colour kInk = panels::Rgb(0, 0, 0);

// 5 x 7 glyphs, one row of five bits (leftmost pixel highest) per entry.
struct Glyph {
  char c;
  std::array<unsigned char, kGlyphHeight> rows;
};
constexpr Glyph kGlyphs[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
};

// Clips to the picture, so ticks and glyphs past an edge are dropped.
void Put(panels::Picture& p, int x, int y, panels::Colour c) {
  if (x >= 0 && x < p.width && y >= 0 && y < p.height) p.At(x, y) = c;
}

void DrawText(panels::Picture& p, int left, int top, const std::string& text) {
  // A character with no glyph still takes its advance, leaving a gap.
  for (std::size_t k = 0; k < text.size(); ++k) {
    for (const Glyph& g : kGlyphs) {
      if (g.c != text[k]) continue;
      for (int row = 0; row < kGlyphHeight; ++row) {
        for (int col = 0; col < kGlyphWidth; ++col) {
          // Bit 4 of a row is the leftmost pixel.
          if (g.rows[row] >> (kGlyphWidth - 1 - col) & 1) {
            Put(p, left + int(k) * kGlyphAdvance + col, top + row, kInk);
          }
        }
      }
    }
  }
}

// The value with as many decimals as the step needs.
std::string Label(double value, double step) {
  // A step of 0.5 has log10 -0.3 and floor -1, so 1 decimal. A step of 20 gives floor 1, clamped
  // to 0 decimals. The 1e-9 keeps an exact power of ten from landing just below its integer.
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  char text[64];
  // Adding 0.0 turns -0.0 into +0.0. A rounded tiny negative such as "-0.0" is still caught below
  // and shown as "0".
  std::snprintf(text, sizeof text, "%.*f", decimals, value + 0.0);
  const std::string label = text;
  return label.find_first_not_of("-0.") == std::string::npos ? std::string("0")
                                                             : label;  // never "-0"
}

double Step(ColorRange range, int length, int spacing) {
  // At least 5 ticks are aimed for. For example, a range of 0 to 100 over 400 columns with spacing
  // 40 gives 10 wanted, raw 10, power 10 and step 10. A raw step of 13 gives 20.
  const double wanted = std::max(5, length / spacing);
  const double raw = (range.max - range.min) / wanted;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= raw) return factor * power;
  }
  return 10 * power;
}

int StripLength(int width) { return width - 2 * kScaleBarMargin; }

}  // namespace

panels::Colour ViewColour(double value, ColorRange range) {
  double t = (value - range.min) / (range.max - range.min);
  // A NaN t gets the low end's colour.
  t = std::clamp(std::isnan(t) ? 0.0 : t, 0.0, 1.0);
  const double at = t * (kViridis.size() - 1);
  // low is capped at the second-to-last entry so that low + 1 stays valid. For example, t = 1
  // gives at = 9, low = 8 and f = 1, the last colour, while t = 0.5 gives low 4 and f 0.5.
  const std::size_t low = std::min<std::size_t>(static_cast<std::size_t>(at), kViridis.size() - 2);
  const double f = at - double(low);
  const auto channel = [&](int shift) {
    const double a = (kViridis[low] >> shift) & 0xFF;
    const double b = (kViridis[low + 1] >> shift) & 0xFF;
    // Each channel is interpolated on its own and rounded to the nearest integer.
    return static_cast<int>(std::lround(a + (b - a) * f));
  };
  return panels::Rgb(channel(0), channel(8), channel(16));
}

std::vector<double> TickValues(ColorRange range, int length, int spacing) {
  const double step = Step(range, length, spacing);
  std::vector<double> ticks;
  // Counted in whole steps, so that no sum drifts off a tick's value.
  const double first = std::ceil(range.min / step - 1e-9);
  for (double k = first; k * step <= range.max + step * 1e-9 && ticks.size() < 1000; ++k) {
    ticks.push_back(k * step);
  }
  return ticks;
}

int ScaleBarColumn(double value, ColorRange range, int width) {
  const double t = std::clamp((value - range.min) / (range.max - range.min), 0.0, 1.0);
  // The strip's first column shows min and its last shows max. For example, t = 0.5 on a
  // 101-column strip gives the margin plus 50.
  return kScaleBarMargin + static_cast<int>(std::lround(t * (StripLength(width) - 1)));
}

void DrawScaleBar(panels::Picture& picture, int top, ColorRange range) {
  const int length = StripLength(picture.width);
  // With fewer than 2 columns the colour at each column would divide by length - 1 = 0.
  if (length < 2) return;
  const int strip_top = top + 4;
  for (int i = 0; i < length; ++i) {
    // The value runs from exactly min at the first column to exactly max at the last, matching
    // ScaleBarColumn.
    const double value = range.min + (range.max - range.min) * i / (length - 1);
    for (int y = strip_top; y < strip_top + kStripHeight; ++y) {
      Put(picture, kScaleBarMargin + i, y, ViewColour(value, range));
    }
  }
  const int tick_top = strip_top + kStripHeight;
  // Uses the same spacing of 40 as TickValues, so each label gets the decimals its step needs.
  const double step = Step(range, length, 40);
  int free_from = 0;  // the first column a new label may use
  for (double value : TickValues(range, length, 40)) {
    const int x = ScaleBarColumn(value, range, picture.width);
    for (int y = tick_top; y < tick_top + kTickLength; ++y) Put(picture, x, y, kInk);
    const std::string label = Label(value, step);
    const int label_width = int(label.size()) * kGlyphAdvance - 1;
    // Each label is centred under its tick and held inside the picture.
    const int left = std::clamp(x - label_width / 2, 0, std::max(0, picture.width - label_width));
    // An overlapping label is skipped but its tick stays. free_from leaves one glyph advance of
    // space after each label drawn.
    if (left < free_from) continue;
    DrawText(picture, left, tick_top + kTickLength + 2, label);
    free_from = left + label_width + kGlyphAdvance;
  }
}

}  // namespace stereo
