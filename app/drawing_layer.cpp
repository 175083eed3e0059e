#include "app/drawing_layer.h"

#include <algorithm>
#include <cstdlib>

namespace app {
namespace {

// The part of the inclusive pixel box [l, r] x [t, b] that lies in `area`.
QRect Clipped(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b, QRect area) {
  l = std::max<std::int64_t>(l, area.left());
  t = std::max<std::int64_t>(t, area.top());
  r = std::min<std::int64_t>(r, area.right());
  b = std::min<std::int64_t>(b, area.bottom());
  if (l > r || t > b) return {};
  return QRect(QPoint(int(l), int(t)), QPoint(int(r), int(b)));
}

// Sets every pixel of `r` (inside the image) to `value`: the same pixels a
// painter's source fill gives, without a painter's set-up for each small box.
void Fill(QImage& image, QRect r, QRgb value) {
  uchar* row = image.bits() + r.top() * image.bytesPerLine();
  for (int y = r.top(); y <= r.bottom(); ++y, row += image.bytesPerLine()) {
    std::fill_n(reinterpret_cast<QRgb*>(row) + r.left(), r.width(), value);
  }
}

}  // namespace

QRgb ToQRgb(panels::Colour c) {
  const panels::ColourParts parts = panels::Split(c);
  return qRgb(parts.red, parts.green, parts.blue);
}

QColor ToQColor(panels::Colour c) { return QColor::fromRgb(ToQRgb(c)); }

QImage ToQImage(const panels::Picture& picture, QRect part) {
  part &= QRect(0, 0, picture.width, picture.height);
  QImage image(part.size(), QImage::Format_RGB32);
  for (int y = 0; y < part.height(); ++y) {
    const panels::Colour* source =
        picture.pixels.data() + std::size_t(part.top() + y) * picture.width + part.left();
    std::transform(source, source + part.width(), reinterpret_cast<QRgb*>(image.scanLine(y)),
                   ToQRgb);
  }
  return image;
}

// A transparent image whose untouched pages the system lends as zeros, so a
// large layer costs memory only where something was drawn.
QImage TransparentImage(QSize size) {
  if (size.isEmpty()) return {};
  const auto bytes_per_line = qsizetype(size.width()) * 4;
  void* data = std::calloc(std::size_t(size.height()), std::size_t(bytes_per_line));
  if (!data) return {};
  QImage image(
      static_cast<uchar*>(data), size.width(), size.height(), bytes_per_line,
      QImage::Format_ARGB32_Premultiplied, [](void* p) { std::free(p); }, data);
  if (image.isNull()) std::free(data);  // refused: the image never took the memory over
  return image;
}

QRegion DrawingLayer::Update(const panels::Panel& panel, QSize size) {
  QRegion changed;
  const auto& boxes = panel.Drawings();
  if (image_.size() != size) {
    // A layer that only grows changes only where it grew, where boxes went
    // away and where new ones come: the boxes it keeps are redrawn at the
    // new size exactly where they were.
    const bool grown =
        !image_.isNull() && size.width() >= image_.width() && size.height() >= image_.height();
    const bool same_boxes = generation_ == panel.DrawingGeneration() && drawn_ <= boxes.size();
    QRegion erased;
    if (grown && !same_boxes) {
      if (many_) {
        erased = image_.rect();
      } else {
        for (const QRect& r : covered_) erased += r;
      }
    }
    const QRect kept = grown ? image_.rect() : QRect();
    const std::size_t redrawn = grown && same_boxes ? drawn_ : 0;
    image_ = TransparentImage(size);
    changed = QRegion(image_.rect()) - kept + erased;
    drawn_ = 0;
    covered_.clear();
    many_ = false;
    generation_ = panel.DrawingGeneration();
    for (; drawn_ < redrawn; ++drawn_) Paint(boxes[drawn_]);
  } else if (generation_ != panel.DrawingGeneration() || drawn_ > boxes.size()) {
    Clear(changed);
    generation_ = panel.DrawingGeneration();
  }
  for (; drawn_ < boxes.size(); ++drawn_) {
    const QRect painted = Paint(boxes[drawn_]);
    if (!painted.isEmpty()) changed += painted;
  }
  return changed;
}

void DrawingLayer::Clear(QRegion& changed) {
  drawn_ = 0;
  if (image_.isNull()) return;
  if (many_) {
    image_.fill(Qt::transparent);
    changed += image_.rect();
  } else {
    for (const QRect& r : covered_) {
      Fill(image_, r, 0);
      changed += r;
    }
  }
  covered_.clear();
  many_ = false;
}

void DrawingLayer::Cover(QRect filled, QRgb colour) {
  Fill(image_, filled, colour);
  if (many_) return;
  covered_.push_back(filled);
  if (covered_.size() > kTrackedRects) {
    many_ = true;
    covered_.clear();
  }
}

QRect DrawingLayer::Paint(const panels::DrawnBox& box) {
  const QRect area = image_.rect();
  const QRect whole = Clipped(box.left, box.top, box.right, box.bottom, area);
  if (whole.isEmpty()) return {};
  const QRgb colour = ToQRgb(box.colour);
  if (box.style == panels::BoxStyle::kFilled) {
    Cover(whole, colour);
  } else {
    for (const QRect& edge : {Clipped(box.left, box.top, box.right, box.top, area),
                              Clipped(box.left, box.bottom, box.right, box.bottom, area),
                              Clipped(box.left, box.top + 1, box.left, box.bottom - 1, area),
                              Clipped(box.right, box.top + 1, box.right, box.bottom - 1, area)}) {
      if (!edge.isEmpty()) Cover(edge, colour);
    }
  }
  return whole;
}

}  // namespace app
