#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "panels/picture.h"
#include "panels/units.h"

namespace panels {

enum class BoxStyle { kOutline, kFilled };

// A box on a panel's drawing layer, in whole pixels, both corners included.
// Boxes keep their extent when the panel shrinks; they are clipped on reading.
struct DrawnBox {
  std::int64_t left, top, right, bottom;
  Colour colour;
  BoxStyle style;

  bool Covers(std::int64_t px, std::int64_t py) const;
};

// A picture box: a picture shown unscaled at the top-left corner, a background
// colour elsewhere and a persistent drawing layer above both. Geometry is in
// logical units; a unit t lies in pixel floor(t / factor) of its axis, the
// factors being the panel's own scale. Panels have no border, so the drawable
// size equals the outer size.
class Panel {
 public:
  static constexpr Colour kBackground = Rgb(240, 240, 240);

  Panel() = default;
  explicit Panel(TwipsPerPixel scale) : scale_(Checked(scale)) {}
  Panel(TwipsPerPixel scale, std::int32_t left, std::int32_t top, std::int32_t width,
        std::int32_t height);

  TwipsPerPixel Scale() const { return scale_; }

  const PictureRef& GetPicture() const { return picture_; }
  void SetPicture(PictureRef picture);

  std::int32_t Left() const { return left_; }
  std::int32_t Top() const { return top_; }
  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  std::int32_t ScaleWidth() const { return width_; }
  std::int32_t ScaleHeight() const { return height_; }
  bool Visible() const { return visible_; }

  void SetLeft(std::int32_t left) { left_ = left; }
  void SetTop(std::int32_t top) { top_ = top; }
  // A negative size is refused with std::invalid_argument and changes nothing.
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);
  void SetVisible(bool visible) { visible_ = visible; }

  // Erases the drawing layer; the picture stays. Costs what was drawn, not the area.
  void Cls();
  // Box from (x1, y1) to (x2, y2) in logical units, either corner first.
  void Line(double x1, double y1, double x2, double y2, Colour colour, BoxStyle style);

  // Colour shown at a logical point, or kOutside unless 0 <= x < ScaleWidth
  // and 0 <= y < ScaleHeight.
  Colour Point(float x, float y) const;
  // The pixel column under a logical x (the row under a logical y), or
  // nothing where Point would answer kOutside for that axis.
  std::optional<std::int32_t> ColumnAt(float x) const;
  std::optional<std::int32_t> RowAt(float y) const;

  // Size of the drawable area in whole pixels (a partly covered pixel counts).
  std::int32_t PixelWidth() const;
  std::int32_t PixelHeight() const;
  // Colour of an on-panel pixel: drawing, else picture, else background.
  Colour PixelAt(std::int32_t px, std::int32_t py) const;
  // PixelAt of the n pixels px0 ... px0 + n - 1 of row py (all >= 0), read in
  // one pass: costs n plus the number of drawn boxes.
  void ReadRow(std::int32_t py, std::int32_t px0, std::int32_t n, Colour* out) const;
  // The whole drawable area as it looks.
  Picture Image() const;

  // Pixel size of the drawable area together with every drawing that reaches
  // past it to the right or downwards (drawings are clipped at the top and
  // left edges), each side held at kMaxExtentSide and the area at
  // kMaxExtentPixels (rows beyond that are left out).
  static constexpr std::int32_t kMaxExtentSide = 1 << 16;
  static constexpr std::int64_t kMaxExtentPixels = std::int64_t{1} << 27;
  std::int32_t ExtentWidth() const;
  std::int32_t ExtentHeight() const;
  // Image() over that extent: drawings beyond the drawable area over the
  // background; the picture stays clipped to the drawable area.
  Picture WholeImage() const;

  // The drawing layer in the order drawn; `DrawingGeneration` changes whenever
  // earlier boxes go away (Cls) or the picture changes, so a view can repaint
  // only the boxes added since it last looked.
  const std::vector<DrawnBox>& Drawings() const { return drawings_; }
  std::uint64_t DrawingGeneration() const { return generation_; }

 private:
  // std::invalid_argument for a factor below 1, which no loop could step by.
  static TwipsPerPixel Checked(TwipsPerPixel scale);
  Picture ImageOf(std::int32_t width, std::int32_t height) const;

  TwipsPerPixel scale_;
  PictureRef picture_;
  std::int32_t left_ = 0;
  std::int32_t top_ = 0;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  bool visible_ = true;
  std::vector<DrawnBox> drawings_;
  // One past the rightmost column and the lowest row any drawing covers.
  std::int64_t drawn_width_ = 0;
  std::int64_t drawn_height_ = 0;
  std::uint64_t generation_ = 0;
};

// The invisible measuring image: given a picture it takes the picture's
// natural size, pixel size times the display factors.
class MeasuringImage {
 public:
  MeasuringImage() = default;
  explicit MeasuringImage(TwipsPerPixel scale) : scale_(scale) {}

  void SetPicture(PictureRef picture) { picture_ = std::move(picture); }
  const PictureRef& GetPicture() const { return picture_; }
  // std::overflow_error when the natural size does not fit 32 bits.
  std::int32_t Width() const;
  std::int32_t Height() const;

 private:
  TwipsPerPixel scale_;
  PictureRef picture_;
};

}  // namespace panels
