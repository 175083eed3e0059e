#pragma once

#include <QRect>
#include <QRegion>
#include <QSize>

namespace app {

// How the Output, Left and Right pages scale what they show: a zoom of 2
// shows each pixel of the map or the picture as 2 x 2 screen pixels. A
// screen pixel shows the picture pixel under its centre, so painting a part
// of the page gives the same pixels as painting all of it.
class Zoom {
 public:
  static constexpr double kLeast = 1.0 / 64;
  static constexpr double kMost = 8;

  Zoom() = default;
  // Held to [kLeast, kMost].
  explicit Zoom(double factor);

  double Factor() const { return factor_; }
  bool operator==(const Zoom&) const = default;

  // The picture pixel a screen pixel shows, on one axis.
  int ToPicture(int screen) const;
  // The first screen pixel that shows picture pixel `picture` or a later one.
  int FirstScreenPixel(int picture) const;
  // The screen pixels that show the picture pixels of `r`.
  QRect ToScreen(QRect r) const;
  QSize ToScreen(QSize s) const { return ToScreen(QRect(QPoint(0, 0), s)).size(); }
  QRegion ToScreen(const QRegion& region) const;

  // The next step up or down from here: 1/8, 1/6, 1/4, 1/3, 1/2, 2/3, 1,
  // 3/2, 2, 3, 4, 6 and 8; past the ends, halving or the end itself.
  Zoom In() const;
  Zoom Out() const;
  // The largest zoom at which `content` fits `page`, at most 1.
  static Zoom Fit(QSize content, QSize page);

 private:
  double factor_ = 1;
};

}  // namespace app
