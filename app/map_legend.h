#pragma once

#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace app {

// What a legend says: the colours of a range of disparities in pixels, from
// the low end at the left to the high end at the right, ticks with their
// values, and "no match" apart.
struct LegendScale {
  std::function<QRgb(double pixels)> colour;
  double low = 0;
  double high = 1;
  std::vector<double> ticks;
  QString caption;               // under the strip, after the tick labels
  std::optional<QRgb> no_match;  // the swatch; none where it has no colour of its own
  QString no_match_text;
};

// The map's own colours for a horizontal deviation of `rx` logical units:
// blue for a match up to rx to the right, black in place, red up to rx to the
// left, the disparity signed as the PFM files have it (positive to the left).
LegendScale BlockColourScale(std::int32_t rx, int factor);

// A strip of the scale's colours with its ticks and labels, and the no-match
// swatch at its right.
class MapLegend : public QWidget {
 public:
  explicit MapLegend(QWidget* parent = nullptr);

  void SetScale(LegendScale scale);
  const LegendScale& Scale() const { return scale_; }
  // The strip's column that shows `value`, in the widget's pixels.
  int ColumnOf(double value) const;
  QRect Strip() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return {120, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int NoMatchWidth() const;
  int NoMatchLeft() const;

  LegendScale scale_;
};

}  // namespace app
