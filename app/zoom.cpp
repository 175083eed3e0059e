/*
 * Maps between picture pixels and screen pixels at a scale factor held to [kLeast, kMost], and
 * steps that factor through a fixed ladder. ToPicture is the one rule (a screen pixel shows the
 * picture pixel under its centre), and FirstScreenPixel inverts it by search. The ToScreen
 * overloads build rectangles and regions from those first pixels, so their edges agree with
 * ToPicture however the page is split for painting. In, Out and Fit return new Zoom values and
 * leave this one unchanged.
 */
#include "app/zoom.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace app {
namespace {

// Sorted ascending: In scans forward for the first larger step and Out scans backward for the
// first smaller one.
constexpr std::array<double, 13> kSteps = {1.0 / 8, 1.0 / 6, 1.0 / 4, 1.0 / 3, 1.0 / 2, 2.0 / 3, 1,
                                           1.5,     2,       3,       4,       6,       8};

}  // namespace

Zoom::Zoom(double factor)
    : factor_(std::clamp(std::isfinite(factor) ? factor : 1, kLeast, kMost)) {}

// At factor 2, screen 5 gives floor(5.5 / 2) = 2; floor rather than truncation sends screen -1 to
// picture -1.
int Zoom::ToPicture(int screen) const { return int(std::floor((double(screen) + 0.5) / factor_)); }

// At factor 2, picture 3 gives the estimate ceil(6 - 0.5) = 6; ToPicture(5) = 2 and ToPicture(6) =
// 3, so neither loop moves it.
int Zoom::FirstScreenPixel(int picture) const {
  // Close to the answer, then exact against ToPicture itself.
  int screen = int(std::ceil(double(picture) * factor_ - 0.5));
  while (ToPicture(screen - 1) >= picture) --screen;
  while (ToPicture(screen) < picture) ++screen;
  return screen;
}

QRect Zoom::ToScreen(QRect r) const {
  if (r.isEmpty()) return {};
  const QPoint first(FirstScreenPixel(r.left()), FirstScreenPixel(r.top()));
  // right() and bottom() are inclusive, so the last screen pixel is one before the first pixel of
  // the next picture pixel: at factor 2, x 10..30 gives 20..61.
  const QPoint last(FirstScreenPixel(r.right() + 1) - 1, FirstScreenPixel(r.bottom() + 1) - 1);
  const QRect shown(first, last);
  // At small factors a range can cover no screen pixel centre, so last falls before first and the
  // result is an empty rectangle.
  return shown.isValid() ? shown : QRect();
}

QRegion Zoom::ToScreen(const QRegion& region) const {
  // At factor 1 every rectangle maps to itself.
  if (factor_ == 1) return region;
  QRegion shown;
  for (const QRect& r : region) shown += ToScreen(r);
  return shown;
}

Zoom Zoom::In() const {
  for (const double step : kSteps) {
    // The 1.0001 margin stops a factor equal to a step, give or take rounding, from returning that
    // same step.
    if (step > factor_ * 1.0001) return Zoom(step);
  }
  return Zoom(kMost);
}

Zoom Zoom::Out() const {
  for (auto step = kSteps.rbegin(); step != kSteps.rend(); ++step) {
    if (*step < factor_ * 0.9999) return Zoom(*step);
  }
  // Below 1/8 it halves, and the constructor stops it at kLeast.
  return Zoom(factor_ / 2);
}

Zoom Zoom::Fit(QSize content, QSize page) {
  if (content.isEmpty() || page.isEmpty()) return Zoom(1);
  const double across = double(page.width()) / content.width();
  const double down = double(page.height()) / content.height();
  // The cap of 1 means content smaller than the page is never enlarged.
  Zoom fit(std::min({across, down, 1.0}));
  // The factor rounds; step down until the content really fits.
  while (fit.factor_ > kLeast && (fit.ToScreen(content).width() > page.width() ||
                                  fit.ToScreen(content).height() > page.height())) {
    // Shrinks by 0.1% per pass and stops at kLeast even if the content still does not fit.
    fit = Zoom(fit.factor_ * 0.999);
  }
  return fit;
}

}  // namespace app
