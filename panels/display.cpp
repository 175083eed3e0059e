/*
 * Keeps the process-wide twips-per-pixel factors in two atomics, which start at 15 (1440 / 96),
 * and turns a dots-per-inch reading into such a factor. SetDisplayDpi converts both axes and
 * stores them through SetDisplayTwipsPerPixel, which raises any factor below 1 to 1.
 */
#include "panels/display.h"

#include <atomic>
#include <cfenv>
#include <cmath>

namespace panels {
namespace {

std::atomic<int> g_twips_x{15};
std::atomic<int> g_twips_y{15};

}  // namespace

int TwipsFromDpi(double dpi) {
  // A dpi that is not finite, or is zero or less, becomes 96, which gives 15.
  if (!std::isfinite(dpi) || dpi <= 0.0) dpi = 96.0;
  // nearbyint honours the current rounding mode, which is round-half-even
  // unless someone changed it; say so explicitly.
  const int saved = std::fegetround();
  // The caller's rounding mode is put back afterwards, so only this one division is rounded to
  // nearest.
  std::fesetround(FE_TONEAREST);
  // For example, dpi 120 gives 12, and 1440 / 7.5 gives 192, which divides back to 7.5 and rounds
  // to the even 8.
  const double twips = std::nearbyint(1440.0 / dpi);
  std::fesetround(saved);
  // Any dpi above 2880 gives a quotient below 0.5, which rounds to 0 and is raised to 1.
  if (twips < 1.0) return 1;
  // Very small dpi is held at 1440: dpi 0.001 gives 1440000.
  if (twips > 1440.0) return 1440;
  return static_cast<int>(twips);
}

TwipsPerPixel DisplayTwipsPerPixel() {
  return {g_twips_x.load(std::memory_order_relaxed), g_twips_y.load(std::memory_order_relaxed)};
}

void SetDisplayTwipsPerPixel(TwipsPerPixel factors) {
  // Zero or negative factors are stored as 1, so a loop stepping by them still advances; unlike
  // TwipsFromDpi, nothing caps large values here.
  g_twips_x.store(factors.x < 1 ? 1 : factors.x, std::memory_order_relaxed);
  g_twips_y.store(factors.y < 1 ? 1 : factors.y, std::memory_order_relaxed);
}

void SetDisplayDpi(double dpi_x, double dpi_y) {
  SetDisplayTwipsPerPixel({TwipsFromDpi(dpi_x), TwipsFromDpi(dpi_y)});
}

}  // namespace panels
