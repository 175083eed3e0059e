#pragma once

#include <QImage>
#include <QRegion>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "panels/panels.h"

namespace app {

// A panel's drawing layer rendered into a transparent image and kept in step
// with the panel one change at a time: new boxes are painted on top, and an
// erased layer clears only the places its few boxes covered. So the cost of
// a run's block does not grow with the panel's area or with the number of
// blocks painted before it.
class DrawingLayer {
 public:
  // Brings the image up to date with the panel's drawings at `size` pixels
  // and returns the part of it that changed. A layer that grows with the
  // same drawings changes only where it grew and where new boxes went.
  QRegion Update(const panels::Panel& panel, QSize size);

  const QImage& Image() const { return image_; }

 private:
  void Clear(QRegion& changed);
  // Paints a box and returns the rectangle it spans.
  QRect Paint(const panels::DrawnBox& box);
  // Fills a rectangle and notes it for the next clear.
  void Cover(QRect filled, QRgb colour);

  // Beyond this many filled rectangles an erased layer is cleared whole.
  static constexpr std::size_t kTrackedRects = 256;

  QImage image_;
  std::uint64_t generation_ = 0;
  std::size_t drawn_ = 0;
  // The rectangles filled since the last clear (the edges of an outline, not
  // its inside), while few.
  std::vector<QRect> covered_;
  bool many_ = false;
};

// Qt's opaque pixel and colour for a panel colour value 0x00BBGGRR.
QRgb ToQRgb(panels::Colour c);
QColor ToQColor(panels::Colour c);

// The part of a picture inside `part`, as an image Qt can paint.
QImage ToQImage(const panels::Picture& picture, QRect part);

}  // namespace app
