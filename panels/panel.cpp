/*
 * Implements the picture box and the measuring image. A Panel keeps its size in logical units,
 * turns them into pixels with its own scale, and holds a shared picture under a list of drawn
 * boxes. Line converts logical corners to pixel spans, appends a box and widens the drawn extent.
 * PixelAt, ReadRow and ImageOf build the same view: the picture where it reaches, background
 * elsewhere, and boxes on top, later boxes over earlier ones. Cls and SetPicture advance the
 * generation so a view can tell that earlier boxes or the picture are gone.
 */
#include "panels/panel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace panels {
namespace {

// No picture measures 0. The size is computed in 64 bits and throws when it passes the 32-bit
// limit; at factor 15 that limit is crossed by pictures wider than 143165576 pixels.
std::int32_t NaturalSize(const PictureRef& picture, TwipsPerPixel f, bool horizontal) {
  if (!picture) return 0;
  const std::int64_t size =
      horizontal ? UnitsOf(picture->width, f.x) : UnitsOf(picture->height, f.y);
  if (size > std::numeric_limits<std::int32_t>::max()) {
    throw std::overflow_error("picture is too large to measure");
  }
  return static_cast<std::int32_t>(size);
}

}  // namespace

// Both corners are inclusive; an outline covers only the rows and columns on its edge.
bool DrawnBox::Covers(std::int64_t px, std::int64_t py) const {
  if (px < left || px > right || py < top || py > bottom) return false;
  if (style == BoxStyle::kFilled) return true;
  return px == left || px == right || py == top || py == bottom;
}

TwipsPerPixel Panel::Checked(TwipsPerPixel scale) {
  if (scale.x < 1 || scale.y < 1)
    throw std::invalid_argument("a display factor must be at least 1");
  return scale;
}

// Checked runs in the initialiser list, so a bad scale throws before the sizes are set, and a
// negative size throws from SetWidth or SetHeight; either way no panel is made.
Panel::Panel(TwipsPerPixel scale, std::int32_t left, std::int32_t top, std::int32_t width,
             std::int32_t height)
    : scale_(Checked(scale)), left_(left), top_(top) {
  SetWidth(width);
  SetHeight(height);
}

void Panel::SetPicture(PictureRef picture) {
  picture_ = std::move(picture);
  // The generation advances even when the same picture is set again.
  ++generation_;
}

void Panel::SetWidth(std::int32_t width) {
  if (width < 0) throw std::invalid_argument("a panel width cannot be negative");
  width_ = width;
}

void Panel::SetHeight(std::int32_t height) {
  if (height < 0) throw std::invalid_argument("a panel height cannot be negative");
  height_ = height;
}

void Panel::Cls() {
  // Clearing an empty layer leaves the generation alone, so views have nothing to repaint.
  if (drawings_.empty()) return;
  drawings_.clear();
  drawn_width_ = 0;
  drawn_height_ = 0;
  ++generation_;
}

void Panel::Line(double x1, double y1, double x2, double y2, Colour colour, BoxStyle style) {
  // A NaN coordinate draws nothing and changes no state.
  if (std::isnan(x1) || std::isnan(y1) || std::isnan(x2) || std::isnan(y2)) return;
  const TwipsPerPixel f = scale_;
  // Taking the min and max first lets either corner come first.
  const PixelSpan across = SpanBetween(std::min(x1, x2), std::max(x1, x2), f.x);
  const PixelSpan down = SpanBetween(std::min(y1, y2), std::max(y1, y2), f.y);
  const DrawnBox& box = drawings_.emplace_back(
      DrawnBox{across.first, down.first, across.last, down.last, colour, style});
  // The extents are one past the box's right column and bottom row, and only grow until Cls.
  drawn_width_ = std::max(drawn_width_, box.right + 1);
  drawn_height_ = std::max(drawn_height_, box.bottom + 1);
}

Colour Panel::Point(float x, float y) const {
  const std::optional<std::int32_t> px = ColumnAt(x);
  const std::optional<std::int32_t> py = RowAt(y);
  if (!px || !py) return kOutside;
  return PixelAt(*px, *py);
}

std::optional<std::int32_t> Panel::ColumnAt(float x) const {
  // The test is written as a negated range check so that NaN, which fails every comparison, also
  // answers nothing; the bound is the logical width, not the pixel width.
  if (!(x >= 0.0f && x < static_cast<float>(width_))) return std::nullopt;
  return static_cast<std::int32_t>(PixelOf(x, scale_.x));
}

std::optional<std::int32_t> Panel::RowAt(float y) const {
  if (!(y >= 0.0f && y < static_cast<float>(height_))) return std::nullopt;
  return static_cast<std::int32_t>(PixelOf(y, scale_.y));
}

std::int32_t Panel::PixelWidth() const {
  return static_cast<std::int32_t>(PixelsCovering(width_, scale_.x));
}

std::int32_t Panel::PixelHeight() const {
  return static_cast<std::int32_t>(PixelsCovering(height_, scale_.y));
}

// The boxes are scanned from the newest, so the last box drawn over a pixel decides its colour.
// The picture shows only inside its own size, and the caller passes non-negative coordinates.
Colour Panel::PixelAt(std::int32_t px, std::int32_t py) const {
  for (auto box = drawings_.rbegin(); box != drawings_.rend(); ++box) {
    if (box->Covers(px, py)) return box->colour;
  }
  if (picture_ && px < picture_->width && py < picture_->height) return picture_->At(px, py);
  return kBackground;
}

void Panel::ReadRow(std::int32_t py, std::int32_t px0, std::int32_t n, Colour* out) const {
  // The end is computed in 64 bits so px0 + n cannot overflow 32 bits.
  const std::int64_t end = std::int64_t{px0} + n;
  std::int64_t px = px0;
  if (picture_ && py < picture_->height) {
    const Colour* row = picture_->pixels.data() + std::ptrdiff_t(py) * picture_->width;
    // The picture is copied only up to its own width; the rest of the row gets background.
    for (; px < end && px < picture_->width; ++px) out[px - px0] = row[px];
  }
  for (; px < end; ++px) out[px - px0] = kBackground;
  const auto fill = [&](std::int64_t l, std::int64_t r, Colour c) {
    // Each fill is clipped to the requested columns, from px0 up to end - 1.
    for (std::int64_t p = std::max<std::int64_t>(l, px0); p <= r && p < end; ++p) out[p - px0] = c;
  };
  // Boxes are applied in drawing order, so later ones overwrite earlier ones, giving the same
  // result as PixelAt's newest-first scan.
  for (const DrawnBox& box : drawings_) {
    if (py < box.top || py > box.bottom) continue;
    if (box.style == BoxStyle::kFilled || py == box.top || py == box.bottom) {
      fill(box.left, box.right, box.colour);
    } else {
      fill(box.left, box.left, box.colour);
      fill(box.right, box.right, box.colour);
    }
  }
}

std::int32_t Panel::ExtentWidth() const {
  // The width is the larger of the drawable and drawn widths, held to 0 through 65536.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      std::max<std::int64_t>(PixelWidth(), drawn_width_), 0, kMaxExtentSide));
}

std::int32_t Panel::ExtentHeight() const {
  const std::int64_t rows =
      std::min<std::int64_t>(std::max<std::int64_t>(PixelHeight(), drawn_height_), kMaxExtentSide);
  // Taking at least 1 avoids dividing by zero for an empty extent; rows are then held so that
  // width times rows stays within 2^27, so a width of 65536 allows at most 2048 rows.
  const std::int64_t width = std::max(ExtentWidth(), 1);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(rows, 0, kMaxExtentPixels / width));
}

Picture Panel::Image() const { return ImageOf(PixelWidth(), PixelHeight()); }

Picture Panel::WholeImage() const { return ImageOf(ExtentWidth(), ExtentHeight()); }

Picture Panel::ImageOf(std::int32_t width, std::int32_t height) const {
  Picture image(width, height, kBackground);
  if (picture_) {
    // The picture is clipped to the drawable area even when the image is the larger extent, so it
    // never shows in the extra part.
    const int w = std::min({image.width, PixelWidth(), picture_->width});
    const int h = std::min({image.height, PixelHeight(), picture_->height});
    for (int y = 0; y < h; ++y) {
      std::copy_n(picture_->pixels.begin() + std::ptrdiff_t(y) * picture_->width, w,
                  image.pixels.begin() + std::ptrdiff_t(y) * image.width);
    }
  }
  const auto fill = [&image](std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b,
                             Colour c) {
    // Each fill is clipped to the image, so boxes reaching past it, or left or above its edge,
    // draw only their visible part.
    l = std::max<std::int64_t>(l, 0);
    t = std::max<std::int64_t>(t, 0);
    r = std::min<std::int64_t>(r, image.width - 1);
    b = std::min<std::int64_t>(b, image.height - 1);
    for (std::int64_t y = t; y <= b; ++y) {
      for (std::int64_t x = l; x <= r; ++x) image.At(int(x), int(y)) = c;
    }
  };
  for (const DrawnBox& box : drawings_) {
    if (box.style == BoxStyle::kFilled) {
      fill(box.left, box.top, box.right, box.bottom, box.colour);
    } else {
      // An outline is drawn as four one-pixel edges: top, bottom, left and right.
      fill(box.left, box.top, box.right, box.top, box.colour);
      fill(box.left, box.bottom, box.right, box.bottom, box.colour);
      fill(box.left, box.top, box.left, box.bottom, box.colour);
      fill(box.right, box.top, box.right, box.bottom, box.colour);
    }
  }
  return image;
}

// Width uses the x factor and Height the y factor.
std::int32_t MeasuringImage::Width() const { return NaturalSize(picture_, scale_, true); }
std::int32_t MeasuringImage::Height() const { return NaturalSize(picture_, scale_, false); }

}  // namespace panels
