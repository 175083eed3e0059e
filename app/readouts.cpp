/*
 * Turns a pixel under the pointer into readout text: BlockAtPixel finds the map block painted
 * there, MapReadout words its disparity in pixels and logical units, and PictureReadout gives a
 * picture pixel's colour.
 */
#include "app/readouts.h"

namespace app {
namespace {

// Whether a block spans the pixel on one axis, as its painted box does.
bool Spans(std::int32_t at, std::int32_t size, int factor, int pixel) {
  // The box runs from at to at + size in logical units, at factor units a pixel; the sum is taken
  // in double so a large at cannot overflow int32.
  return panels::SpanBetween(at, static_cast<double>(at) + size, factor).Holds(pixel);
}

QString Pixels(std::int64_t units, int factor) {
  // Whole pixels print bare and others with two decimals: at 15 units a pixel, 45 units gives "3"
  // and 20 units gives "1.33".
  if (units % factor == 0) return QString::number(units / factor);
  return QString::number(static_cast<double>(units) / factor, 'f', 2);
}

}  // namespace

const matching::BlockResult* BlockAtPixel(const MapRecord& map, QPoint pixel) {
  const matching::BlockParameters& p = map.settings.block;
  const panels::TwipsPerPixel f = map.settings.factors;
  // The blocks are walked from the last, so where two painted boxes share an edge, the later block
  // is the one returned.
  for (auto block = map.blocks.rbegin(); block != map.blocks.rend(); ++block) {
    if (Spans(block->x, p.bw, f.x, pixel.x()) && Spans(block->y, p.bh, f.y, pixel.y())) {
      return &*block;
    }
  }
  return nullptr;
}

QString MapReadout(const MapRecord& map, QPoint pixel) {
  const matching::BlockResult* block = BlockAtPixel(map, pixel);
  if (!block) return {};
  if (!block->accepted) return "no match";
  // The block's match lies at x + d: to the left for a negative d.
  const std::int32_t d = block->disparity;
  const int factor = map.settings.factors.x;
  // A negative d is shown by its size, and the disparity text negates d. So d = -45 at 15 units a
  // pixel reads "match 3 px to the left (disparity 3 px; -45 logical units)".
  const QString where = d == 0  ? QString("in place")
                        : d < 0 ? Pixels(-std::int64_t{d}, factor) + " px to the left"
                                : Pixels(d, factor) + " px to the right";
  return QString("match %1 (disparity %2 px; %3 logical units)")
      .arg(where, Pixels(-std::int64_t{d}, factor))
      .arg(d);
}

QString PictureReadout(const panels::Panel& panel, QPoint pixel) {
  const panels::PictureRef& picture = panel.GetPicture();
  const int x = pixel.x();
  const int y = pixel.y();
  // The pixel must lie inside both the picture and the panel's drawable pixels, so a picture
  // larger than the panel reads nothing past the panel's edge.
  if (!picture || x < 0 || y < 0 || x >= std::min(picture->width, panel.PixelWidth()) ||
      y >= std::min(picture->height, panel.PixelHeight())) {
    return {};
  }
  const panels::ColourParts c = panels::Split(picture->At(x, y));
  return QString("x %1, y %2: red %3, green %4, blue %5")
      .arg(x)
      .arg(y)
      .arg(c.red)
      .arg(c.green)
      .arg(c.blue);
}

}  // namespace app
