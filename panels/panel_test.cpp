/*
 * Tests the panel's mapping from logical units to pixels, its layering of picture, drawings and
 * background, and its edge cases. A panel at 15 units per pixel, 90 x 75 units, holds a 4 x 3
 * picture. Reads go through Point in units, PixelAt, ReadRow and Image in pixels, and WholeImage
 * for everything drawn. Boxes from Line sit over the picture until Cls. The tests also check the
 * extent limits, the MeasuringImage sizes and Split's arithmetic.
 */
#include "panels/panel.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>

#include "panels/units.h"

namespace panels {
namespace {

constexpr Colour kRed = Rgb(255, 0, 0);
constexpr Colour kGreen = Rgb(0, 255, 0);

// 4 x 3 pixels, each a distinct colour, on a panel of 6 x 5 pixels at 15 units a pixel.
class PanelTest : public ::testing::Test {
 protected:
  // Pixel (x, y) gets Rgb(x * 10, y * 10, 7), so any colour read back names the picture pixel it
  // came from. The panel is 6 x 5 pixels, larger than the picture, leaving a band of background on
  // the right and bottom.
  void SetUp() override {
    auto picture = std::make_shared<Picture>(4, 3, 0);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) picture->At(x, y) = Rgb(x * 10, y * 10, 7);
    panel.SetPicture(picture);
    panel.SetWidth(6 * 15);
    panel.SetHeight(5 * 15);
  }
  Panel panel{TwipsPerPixel{15, 15}};
};

TEST_F(PanelTest, PointReadsPictureBackgroundOrOutside) {
  struct Case {
    float x, y;
    Colour expected;
  };
  // Worked case: (46, 31) gives floor(46 / 15) = 3 and floor(31 / 15) = 2, which is Rgb(30, 20,
  // 7). (89, 74) is pixel (5, 4): inside the panel but outside the picture.
  const Case cases[] = {
      {0, 0, Rgb(0, 0, 7)},
      {14.9f, 14.9f, Rgb(0, 0, 7)},
      {15, 0, Rgb(10, 0, 7)},  // a unit t lies in pixel floor(t / 15)
      {3 * 15 + 1, 2 * 15 + 1, Rgb(30, 20, 7)},
      {4 * 15, 0, Panel::kBackground},  // inside the panel, beyond the picture
      {0, 3 * 15, Panel::kBackground},
      {89, 74, Panel::kBackground},
      {90, 0, kOutside},  // x == ScaleWidth
      {0, 75, kOutside},
      {-1, 0, kOutside},
      {0, -0.5f, kOutside},
  };
  for (const Case& c : cases) EXPECT_EQ(panel.Point(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(PanelTest, PointIsOutsideWherePictureReachesBeyondTheEdge) {
  // A width of 30 units leaves two columns, so x = 30 is past the panel even though the picture
  // still has a column there.
  panel.SetWidth(2 * 15);
  EXPECT_EQ(panel.Point(15, 0), Rgb(10, 0, 7));
  EXPECT_EQ(panel.Point(2 * 15, 0), kOutside);  // picture pixel 2 exists, the panel ends
}

TEST_F(PanelTest, DrawingsCoverThePictureUntilCls) {
  // Corners 1 and 31 give pixels floor(1 / 15) = 0 to floor(31 / 15) = 2, so both end pixels are
  // part of the box.
  panel.Line(1, 1, 31, 31, kRed, BoxStyle::kOutline);  // pixels 0..2 both ways
  EXPECT_EQ(panel.Point(1, 1), kRed);
  EXPECT_EQ(panel.Point(31, 16), kRed);                   // far edge is drawn
  EXPECT_EQ(panel.Point(16, 16), Rgb(10, 10, 7));         // outline leaves the inside
  panel.Line(31, 31, 16, 16, kGreen, BoxStyle::kFilled);  // corners in either order
  EXPECT_EQ(panel.Point(16, 16), kGreen);
  EXPECT_EQ(panel.Point(31, 31), kGreen);
  // Cls removes only the drawings; the picture underneath shows again.
  panel.Cls();
  EXPECT_EQ(panel.Point(1, 1), Rgb(0, 0, 7));
  EXPECT_EQ(panel.Point(16, 16), Rgb(10, 10, 7));
}

TEST_F(PanelTest, DrawingsAreClippedAndOutliveResizing) {
  // This outline's edges fall at pixels near -67 and far past the panel, so every visible pixel is
  // inside it and keeps the picture.
  panel.Line(-1000, -1000, 1e9, 1e9, kRed, BoxStyle::kOutline);
  EXPECT_EQ(panel.Point(0, 0), Rgb(0, 0, 7));  // the box's corner is far outside
  panel.Line(60, 60, 1000, 1000, kGreen, BoxStyle::kFilled);
  EXPECT_EQ(panel.Point(89, 74), kGreen);
  // Shrinking and then restoring the size must keep the drawings, so the box drawn beyond 30 units
  // reappears.
  panel.SetWidth(30);
  panel.SetHeight(30);
  panel.SetWidth(90);
  panel.SetHeight(75);
  EXPECT_EQ(panel.Point(89, 74), kGreen);
  EXPECT_EQ(panel.Image().At(5, 4), kGreen);
}

TEST_F(PanelTest, ImageShowsPictureDrawingsAndBackground) {
  // 89 / 15 is about 5.93, and the partial sixth column still counts, so the image stays 6 pixels
  // wide.
  panel.SetWidth(6 * 15 - 1);  // a partly covered pixel still counts
  // y = 60 is row 4, and x from 0 to 30 covers columns 0 to 2, so (1, 4) is red.
  panel.Line(0, 4 * 15, 2 * 15, 4 * 15, kRed, BoxStyle::kOutline);
  const Picture image = panel.Image();
  ASSERT_EQ(image.width, 6);
  ASSERT_EQ(image.height, 5);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      EXPECT_EQ(image.At(x, y), panel.PixelAt(x, y)) << x << "," << y;
      // Checks each pixel's top-left unit through Point, so the unit and pixel reads agree.
      EXPECT_EQ(image.At(x, y), panel.Point(float(x * 15), float(y * 15))) << x << "," << y;
    }
  }
  EXPECT_EQ(image.At(1, 4), kRed);
  EXPECT_EQ(image.At(5, 0), Panel::kBackground);
}

TEST_F(PanelTest, WholeImageAlsoCoversDrawingsPastTheDrawableArea) {
  // With nothing drawn, the extent equals the drawable area in pixels.
  EXPECT_EQ(panel.ExtentWidth(), 6);
  EXPECT_EQ(panel.ExtentHeight(), 5);
  // -30 maps to pixel -2, 135 to column 9 and 15 to row 1. The extent counts up to the highest
  // index plus one, giving width 10.
  panel.Line(-30, -30, 9 * 15, 1 * 15, kRed, BoxStyle::kFilled);   // up to column 9, row 1
  // The outline spans columns 1 to 2 and rows 1 to 7, raising the extent height to 8.
  panel.Line(15, 15, 2 * 15, 7 * 15, kGreen, BoxStyle::kOutline);  // up to row 7
  EXPECT_EQ(panel.ExtentWidth(), 10);
  EXPECT_EQ(panel.ExtentHeight(), 8);

  // 120 units make 8 columns and 30 units make 2 rows. The picture's row 2 then falls outside, and
  // WholeImage shows background there instead.
  panel.SetWidth(8 * 15);  // the picture stays clipped to the drawable area
  panel.SetHeight(2 * 15);
  const Picture whole = panel.WholeImage();
  ASSERT_EQ(whole.width, 10);
  ASSERT_EQ(whole.height, 8);
  const Picture drawable = panel.Image();
  for (int y = 0; y < whole.height; ++y) {
    for (int x = 0; x < whole.width; ++x) {
      // Every pixel of the two-pixel-wide outline lies on one of its edges.
      const Colour expected = x < drawable.width && y < drawable.height ? drawable.At(x, y)
                              : (x == 1 || x == 2) && y >= 1 && y <= 7  ? kGreen
                              : x <= 9 && y <= 1                        ? kRed
                                                                        : Panel::kBackground;
      EXPECT_EQ(whole.At(x, y), expected) << x << ", " << y;
    }
  }
  EXPECT_EQ(whole.At(3, 2), Panel::kBackground);  // the picture's third row is not drawable

  // With the drawings gone, the extent falls back to the drawable 8 x 2.
  panel.Cls();
  EXPECT_EQ(panel.ExtentWidth(), 8);
  EXPECT_EQ(panel.ExtentHeight(), 2);
}

TEST_F(PanelTest, TheExtentIsHeldWithinItsLimits) {
  // A width of 1e15 units is capped at kMaxExtentSide; the height stays 5 because the box ends on
  // row 1.
  panel.Line(0, 0, 1e15, 15, kRed, BoxStyle::kFilled);
  EXPECT_EQ(panel.ExtentWidth(), Panel::kMaxExtentSide);
  EXPECT_EQ(panel.ExtentHeight(), 5);
  panel.Line(0, 0, 15, 1e15, kRed, BoxStyle::kFilled);
  // With the width at its side limit, the height is capped so that width times height stays within
  // kMaxExtentPixels.
  EXPECT_EQ(panel.ExtentHeight(), Panel::kMaxExtentPixels / Panel::kMaxExtentSide);
}

TEST_F(PanelTest, NegativeSizeIsRefusedAndChangesNothing) {
  // A refused size throws before the stored value changes, so the panel keeps 90 x 75.
  EXPECT_THROW(panel.SetWidth(-1), std::invalid_argument);
  EXPECT_THROW(panel.SetHeight(-15), std::invalid_argument);
  EXPECT_EQ(panel.Width(), 90);
  EXPECT_EQ(panel.Height(), 75);
}

TEST_F(PanelTest, ClsCostsWhatWasDrawnAndBumpsTheGeneration) {
  const auto before = panel.DrawingGeneration();
  // With no drawings, Cls leaves the generation alone, so nothing is marked for repainting.
  panel.Cls();  // nothing drawn: nothing to repaint either
  EXPECT_EQ(panel.DrawingGeneration(), before);
  panel.Line(0, 0, 15, 15, kRed, BoxStyle::kFilled);
  EXPECT_EQ(panel.Drawings().size(), 1u);
  panel.Cls();
  EXPECT_TRUE(panel.Drawings().empty());
  EXPECT_GT(panel.DrawingGeneration(), before);
}

TEST_F(PanelTest, ReadRowEqualsPixelAtWithOverlappingDrawings) {
  panel.Line(16, 1, 61, 46, kRed, BoxStyle::kFilled);      // pixels 1..4 x 0..3
  panel.Line(31, 16, 91, 31, kGreen, BoxStyle::kOutline);  // pixels 2..6 x 1..2
  // A zero-size box covers the single pixel (0, 2).
  panel.Line(0, 31, 0, 31, Rgb(1, 2, 3), BoxStyle::kOutline);
  for (std::int32_t py = 0; py < 6; ++py) {
    // Row windows of 8 pixels start at columns 0, 1, 3 and 5, and rows run to 5. The reads
    // therefore cross the overlapping boxes and run past the panel's 6 columns and 5 rows.
    for (std::int32_t px0 : {0, 1, 3, 5}) {
      Colour row[8];
      panel.ReadRow(py, px0, 8, row);
      for (std::int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(row[k], panel.PixelAt(px0 + k, py)) << px0 + k << "," << py;
      }
    }
  }
}

TEST_F(PanelTest, ColumnAndRowAreAbsentExactlyWherePointIsOutside) {
  // Checks both signs of zero, the last unit of a pixel and values far out, all in both axes.
  for (float t : {-1.0f, -0.0f, 0.0f, 14.9f, 15.0f, 74.9f, 75.0f, 89.0f, 90.0f, 1e9f}) {
    EXPECT_EQ(panel.ColumnAt(t).has_value(), panel.Point(t, 0) != kOutside) << t;
    EXPECT_EQ(panel.RowAt(t).has_value(), panel.Point(0, t) != kOutside) << t;
  }
  // floor(44 / 15) = 2 and floor(45 / 15) = 3.
  EXPECT_EQ(panel.ColumnAt(44), 2);
  EXPECT_EQ(panel.RowAt(45), 3);
}

TEST(MeasuringImage, GivesTheNaturalSizeAtItsFactors) {
  MeasuringImage image(TwipsPerPixel{15, 15});
  EXPECT_EQ(image.Width(), 0);
  const auto picture = std::make_shared<Picture>(411, 323, 0);
  image.SetPicture(picture);
  // 411 * 15 = 6165 and 323 * 15 = 4845.
  EXPECT_EQ(image.Width(), 6165);
  EXPECT_EQ(image.Height(), 4845);
  MeasuringImage other(TwipsPerPixel{12, 8});
  other.SetPicture(picture);
  EXPECT_EQ(other.Width(), 411 * 12);
  EXPECT_EQ(other.Height(), 323 * 8);
  MeasuringImage coarse(TwipsPerPixel{1440, 1440});
  coarse.SetPicture(std::make_shared<Picture>(2000000, 1, 0));
  // 2,000,000 * 1,440 = 2,880,000,000 units, more than the width can hold, so reading the width
  // throws.
  EXPECT_THROW(coarse.Width(), std::overflow_error);
}

// Each panel maps units to pixels by its own factors: two scales coexist.
TEST(Panel, EachPanelUsesItsOwnScale) {
  auto picture = std::make_shared<Picture>(4, 1, 0);
  for (int x = 0; x < 4; ++x) picture->At(x, 0) = Rgb(x, 0, 0);
  Panel at15(TwipsPerPixel{15, 15}, 0, 0, 60, 15);
  Panel at12(TwipsPerPixel{12, 12}, 0, 0, 48, 12);
  at15.SetPicture(picture);
  at12.SetPicture(picture);
  // 25 / 15 falls in column 1, but 25 / 12 falls in column 2, so the same unit reads different
  // pixels.
  EXPECT_EQ(at15.Point(25, 0), Rgb(1, 0, 0));
  EXPECT_EQ(at12.Point(25, 0), Rgb(2, 0, 0));
  EXPECT_EQ(at15.PixelWidth(), 4);
  EXPECT_EQ(at12.PixelWidth(), 4);
  // A zero factor is refused when the panel is built.
  EXPECT_THROW(Panel(TwipsPerPixel{0, 15}), std::invalid_argument);
}

TEST(ColourSplit, GivesBytesOrTheOutsideComponents) {
  constexpr ColourParts parts = Split(Rgb(1, 2, 3));
  EXPECT_EQ(parts.red, 1);
  EXPECT_EQ(parts.green, 2);
  EXPECT_EQ(parts.blue, 3);
  // kOutside takes the signed path: -1 % 256 = -1 and -1 / 256 = 0, giving (-1, 0, 0).
  constexpr ColourParts outside = Split(kOutside);
  EXPECT_EQ(outside.red, -1);
  EXPECT_EQ(outside.green, 0);
  EXPECT_EQ(outside.blue, 0);
  // Values past the three bytes keep the division's remainders.
  const struct {
    Colour colour;
    ColourParts parts;
  } cases[] = {
      {std::numeric_limits<Colour>::max(), {255, 255, 255}},
      {Rgb(255, 255, 255) + (7 << 24), {255, 255, 255}},
      {-257, {-1, -1, 0}},
      {std::numeric_limits<Colour>::min(), {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const ColourParts p = Split(c.colour);
    EXPECT_EQ(p.red, c.parts.red) << c.colour;
    EXPECT_EQ(p.green, c.parts.green) << c.colour;
    EXPECT_EQ(p.blue, c.parts.blue) << c.colour;
  }
}

}  // namespace
}  // namespace panels
