/*
 * Paints a legend for the disparity map. BlockColourScale builds a LegendScale from the search
 * range rx and the units-per-pixel factor, and MapLegend paints from it: a colour strip drawn
 * column by column, ticks with labels below it, a caption, and a no-match entry kept at the right
 * edge. Until SetScale gives it a colour function, paintEvent draws nothing. The layout is
 * recomputed from the current width and font on each call, through NoMatchWidth, NoMatchLeft,
 * Strip and ColumnOf.
 */
#include "app/map_legend.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/drawing_layer.h"
#include "matching/map_walk.h"

namespace app {
namespace {

constexpr int kStripHeight = 12;
constexpr int kTickLength = 3;
constexpr int kGap = 8;
constexpr int kNoMatchText = 170;

}  // namespace

LegendScale BlockColourScale(std::int32_t rx, int factor) {
  LegendScale scale;
  // For example, rx 270 at factor 15 gives 18 px, with ticks -18, -9, 0, 9, 18.
  const double most = double(rx) / factor;  // pixels
  // A disparity of v pixels to the left is an offset of -v pixels in the map.
  scale.colour = [rx, factor](double pixels) {
    const double units = std::round(-pixels * factor);
    // The clamp keeps the conversion to int32 in range for any pixel value.
    return ToQRgb(matching::BlockColour(std::int32_t(std::clamp(units, -2e9, 2e9)), rx));
  };
  scale.low = -most;
  scale.high = most;
  const double half = std::round(most / 2);
  scale.ticks = {-most, -half, 0, half, most};
  // std::unique drops only adjacent repeats. rx 15 at factor 15 gives half = round(0.5) = 1, so
  // -1, -1, 0, 1, 1 becomes -1, 0, 1; rx 0 leaves a single 0.
  scale.ticks.erase(std::unique(scale.ticks.begin(), scale.ticks.end()), scale.ticks.end());
  scale.caption = "px: match to the right -, to the left +";
  scale.no_match_text = "no match: painted as a match at the picture's left edge";
  return scale;
}

MapLegend::MapLegend(QWidget* parent) : QWidget(parent) { setObjectName("MapLegend"); }

void MapLegend::SetScale(LegendScale scale) {
  scale_ = std::move(scale);
  updateGeometry();
  update();
}

// The no-match entry wraps its text to two lines past this width.
int MapLegend::NoMatchWidth() const {
  // Longer text is capped at 170 px and wraps. A swatch adds 12 px plus a 4 px gap.
  const int text = std::min(kNoMatchText, fontMetrics().horizontalAdvance(scale_.no_match_text));
  return text + (scale_.no_match ? 16 : 0);
}

// The no-match entry keeps to the right edge.
int MapLegend::NoMatchLeft() const { return width() - NoMatchWidth() - 2; }

QRect MapLegend::Strip() const {
  // The strip leaves room for its end labels and, at its right, the no-match entry.
  const int margin = fontMetrics().horizontalAdvance("-000.0") / 2;
  const int width = std::max(40, NoMatchLeft() - kGap - 2 * margin);
  return {margin, 2, width, kStripHeight};
}

int MapLegend::ColumnOf(double value) const {
  const QRect strip = Strip();
  // An empty range, as with rx 0, puts every tick at the strip's left edge.
  if (!(scale_.high > scale_.low)) return strip.left();
  const double at = (value - scale_.low) / (scale_.high - scale_.low);
  // With low -18, high 18 and a strip 201 wide, the value 9 maps to 0.75, the column 150 past the
  // left edge; values outside the range land on the ends.
  return strip.left() + int(std::lround(std::clamp(at, 0.0, 1.0) * (strip.width() - 1)));
}

QSize MapLegend::sizeHint() const {
  const int line = fontMetrics().height();
  // Strip top margin, strip, ticks, one line for labels, one for the caption, and 2 px below.
  return {360, 2 + kStripHeight + kTickLength + 2 * line + 2};
}

void MapLegend::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!scale_.colour) return;
  const QRect strip = Strip();
  for (int x = strip.left(); x <= strip.right(); ++x) {
    // The last column gets exactly the high end's colour; a one-column strip takes the low end's.
    const double at = strip.width() > 1 ? double(x - strip.left()) / (strip.width() - 1) : 0;
    p.setPen(QColor::fromRgb(scale_.colour(scale_.low + at * (scale_.high - scale_.low))));
    p.drawLine(x, strip.top(), x, strip.bottom());
  }
  p.setPen(palette().color(QPalette::WindowText));
  const int line = fontMetrics().height();
  const int label_top = strip.bottom() + 1 + kTickLength;
  int free_from = std::numeric_limits<int>::min();
  for (const double tick : scale_.ticks) {
    const int x = ColumnOf(tick);
    p.drawLine(x, strip.bottom() + 1, x, strip.bottom() + kTickLength);
    const QString label = QString::number(tick, 'g', 4);
    const int w = fontMetrics().horizontalAdvance(label);
    // The tick is drawn anyway; only the label is dropped. The next label must start 4 px past
    // this one.
    if (x - w / 2 < free_from) continue;  // would overlap the label before it
    p.drawText(QRect(x - w / 2, label_top, w, line), Qt::AlignCenter, label);
    free_from = x + w / 2 + 4;
  }
  p.drawText(QRect(strip.left(), label_top + line, width() - strip.left(), line),
             Qt::AlignLeft | Qt::AlignVCenter, scale_.caption);
  QRect entry(NoMatchLeft(), strip.top(), NoMatchWidth(), strip.height());
  if (scale_.no_match) {
    p.fillRect(QRect(entry.topLeft(), QSize(12, strip.height())),
               QColor::fromRgb(*scale_.no_match));
    entry.setLeft(entry.left() + 16);
  }
  // At least 170 wide and two lines high, so the wrapped text fits even when the entry is
  // narrower.
  p.drawText(QRect(entry.left(), strip.top(), std::max(entry.width(), kNoMatchText), 2 * line),
             Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, scale_.no_match_text);
}

}  // namespace app
