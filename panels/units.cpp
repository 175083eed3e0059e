/*
 * Implements the twip and pixel conversions. Each one takes a twips-per-pixel factor, and
 * TwipsFromDpi never returns a factor below 1.
 */
#include "panels/units.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace panels {

int TwipsFromDpi(double dpi) {
  if (!std::isfinite(dpi) || dpi <= 0.0) dpi = 96.0;
  // nearbyint honours the current rounding mode, which is round-half-even
  // unless someone changed it; say so explicitly.
  const int saved = std::fegetround();
  // FE_TONEAREST makes ties go to the even neighbour. The saved mode is restored afterwards, so
  // the caller's floating-point environment is left unchanged.
  std::fesetround(FE_TONEAREST);
  const double twips = std::nearbyint(1440.0 / dpi);
  std::fesetround(saved);
  if (twips < 1.0) return 1;
  if (twips > kMaxTwipsPerPixel) return kMaxTwipsPerPixel;
  return static_cast<int>(twips);
}

TwipsPerPixel TwipsFromDpi(double dpi_x, double dpi_y) {
  return {TwipsFromDpi(dpi_x), TwipsFromDpi(dpi_y)};
}

PixelSpan SpanBetween(double from, double to, int factor) {
  return {PixelOf(from, factor), PixelOf(to, factor)};
}

double DisparityPixels(std::int32_t offset, int factor) {
  // Widened to 64 bits before negating, since -INT32_MIN overflows int32: INT32_MIN with factor 1
  // gives 2147483648.0.
  return static_cast<double>(-std::int64_t{offset}) / factor;
}

std::int64_t PixelOf(double logical, int factor) {
  constexpr double kFar = 1e12;
  // floor rather than truncation: -1 with factor 15 is -0.07, which gives pixel -1, not 0.
  const double p = std::floor(logical / factor);
  return static_cast<std::int64_t>(std::clamp(p, -kFar, kFar));
}

std::int64_t PixelsCovering(std::int64_t logical, int factor) {
  if (logical <= 0) return 0;
  // Ceiling division without adding factor - 1 first: 16 with factor 15 gives 1 + 1 = 2, and
  // INT64_MAX cannot overflow.
  return logical / factor + (logical % factor != 0 ? 1 : 0);
}

}  // namespace panels
