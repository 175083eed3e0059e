/*
 * Turns disparity fields into pictures. DataRange picks a colour range from the finite values.
 * FieldColours maps each finite value through ViewColour and leaves the rest black. ColorView
 * copies that picture into the top left of a white canvas and draws the scale bar below it.
 * ErrorField makes the absolute difference of two fields for the error view, and Beside lays
 * finished views out in a row.
 */
#include "stereo/color_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace stereo {
namespace {

constexpr panels::Colour kWhite = panels::Rgb(255, 255, 255);
constexpr panels::Colour kBlack = panels::Rgb(0, 0, 0);

}  // namespace

ColorRange DataRange(const DisparityField& field) {
  double low = std::numeric_limits<double>::infinity();
  double high = -low;
  for (float v : field.values) {
    if (!std::isfinite(v)) continue;
    low = std::min(low, double(v));
    high = std::max(high, double(v));
  }
  // low starts at plus infinity and high at minus infinity, so low > high only when no finite
  // value was seen. A flat field gets a range one pixel wide, for example all 4s give 3.5 to 4.5,
  // so the colour map never divides by a zero span.
  if (low > high) return {0, 1};
  if (low == high) return {low - 0.5, high + 0.5};
  return {low, high};
}

panels::Picture FieldColours(const DisparityField& field, ColorRange range) {
  panels::Picture colours(field.width, field.height, kBlack);
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) {
      const float v = field.At(x, y);
      if (std::isfinite(v)) colours.At(x, y) = ViewColour(v, range);
    }
  }
  return colours;
}

panels::Picture ColorView(const DisparityField& field, ColorRange range) {
  // The canvas is at least kMinViewWidth wide and kScaleBarHeight rows taller than the field.
  // Anything the field does not cover stays white.
  panels::Picture view(std::max(field.width, kMinViewWidth), field.height + kScaleBarHeight,
                       kWhite);
  const panels::Picture colours = FieldColours(field, range);
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) view.At(x, y) = colours.At(x, y);
  }
  DrawScaleBar(view, field.height, range);
  return view;
}

DisparityField ErrorField(const DisparityField& estimate, const DisparityField& truth) {
  // The result takes truth's size. estimate is read at the same indices, so it must hold at least
  // as many values as truth.
  DisparityField error{
      truth.width, truth.height,
      std::vector<float>(truth.values.size(), std::numeric_limits<float>::infinity())};
  for (std::size_t k = 0; k < truth.values.size(); ++k) {
    const float e = estimate.values[k];
    const float t = truth.values[k];
    // The difference is taken in double and stored as float. For example, estimate 1 and truth 3
    // give 2. A pixel where either value is infinite keeps infinity.
    if (std::isfinite(e) && std::isfinite(t)) error.values[k] = std::fabs(double(e) - t);
  }
  return error;
}

panels::Picture Beside(const std::vector<panels::Picture>& pictures) {
  int width = 0;
  int height = 0;
  for (const panels::Picture& p : pictures) {
    // The gap is added only before the second and later pictures. Widths 2 and 1 give 2 + 8 + 1 =
    // 11.
    width += p.width + (width > 0 ? kViewGap : 0);
    height = std::max(height, p.height);
  }
  panels::Picture all(width, height, kWhite);
  int left = 0;
  for (const panels::Picture& p : pictures) {
    for (int y = 0; y < p.height; ++y) {
      // Row y of p goes to row y of the result, starting at column left. Rows below a shorter
      // picture keep the white fill.
      std::copy_n(p.pixels.begin() + std::ptrdiff_t(y) * p.width, p.width,
                  all.pixels.begin() + std::ptrdiff_t(y) * width + left);
    }
    left += p.width + kViewGap;
  }
  return all;
}

}  // namespace stereo
