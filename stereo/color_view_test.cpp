/*
 * Tests the colour views. It covers where ticks fall and how DataRange widens a flat range. It
 * checks the layout of one view over its scale bar down to single tick and label pixels. It also
 * checks that Beside places pictures correctly and that ErrorField leaves infinity wherever one
 * input is missing.
 */
#include "stereo/color_view.h"

#include <gtest/gtest.h>

#include <limits>

namespace stereo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr panels::Colour kBlack = panels::Rgb(0, 0, 0);
constexpr panels::Colour kWhite = panels::Rgb(255, 255, 255);

TEST(ColorView, TicksFallOnRoundValues) {
  // The tick steps are round numbers: 2 across 0 to 10, and 1 across -2 to 3. Across 0.3 to 2.9
  // the step is 0.5, and only the multiples inside the range are kept.
  EXPECT_EQ(TickValues({0, 10}, 104, 40), (std::vector<double>{0, 2, 4, 6, 8, 10}));
  EXPECT_EQ(TickValues({-2, 3}, 104, 40), (std::vector<double>{-2, -1, 0, 1, 2, 3}));
  EXPECT_EQ(TickValues({0.3, 2.9}, 400, 40), (std::vector<double>{0.5, 1, 1.5, 2, 2.5}));
  // The infinity is skipped, and the two 4s make a flat range that is widened half a pixel each
  // way.
  EXPECT_EQ(DataRange({3, 1, {kInf, 4, 4}}).min, 3.5);
  EXPECT_EQ(DataRange({3, 1, {kInf, 4, 4}}).max, 4.5);
  EXPECT_EQ(DataRange({2, 1, {-1, 7}}).max, 7);
}

TEST(ColorView, ShowsMissingEstimatesInBlackOverALabelledScaleBar) {
  // DataRange gives 0 to 10 here. So 0 takes the map's low end, 10 its high end, and the infinite
  // pixel at (0, 1) is black.
  const DisparityField field{2, 2, {0, 10, kInf, 5}};
  const ColorRange range = DataRange(field);
  const panels::Picture view = ColorView(field, range);
  ASSERT_EQ(view.width, kMinViewWidth);
  ASSERT_EQ(view.height, 2 + kScaleBarHeight);
  EXPECT_EQ(view.At(0, 1), kBlack);
  EXPECT_EQ(view.At(0, 0), panels::Rgb(0x44, 0x01, 0x54));  // viridis' low end
  EXPECT_EQ(view.At(1, 0), panels::Rgb(0xFD, 0xE7, 0x25));  // its high end
  EXPECT_EQ(view.At(1, 1), ViewColour(5, range));
  // The field is only 2 pixels wide, so column 50 lies in the white fill that widens the view to
  // kMinViewWidth.
  EXPECT_EQ(view.At(50, 0), kWhite);  // right of the narrow field

  const int strip = 2 + 4;  // the bar's strip starts 4 rows under the field
  // The strip runs from kScaleBarMargin to kMinViewWidth - kScaleBarMargin - 1. Its first column
  // has the range's low colour, and its last column, 11 rows down, has the high colour. The column
  // just left of the margin stays white.
  EXPECT_EQ(view.At(kScaleBarMargin, strip), view.At(0, 0));
  EXPECT_EQ(view.At(kMinViewWidth - kScaleBarMargin - 1, strip + 11), view.At(1, 0));
  EXPECT_EQ(view.At(kScaleBarMargin - 1, strip), kWhite);
  // Tick marks under the strip at 0, 2, ... 10 and nowhere else.
  const int ticks = strip + 12;
  // Collects every black pixel in the row under the strip. These must be exactly the columns
  // ScaleBarColumn gives for the six tick values, in order.
  std::vector<int> marked;
  for (int x = 0; x < view.width; ++x) {
    if (view.At(x, ticks) == kBlack) marked.push_back(x);
  }
  std::vector<int> expected;
  for (double v : {0, 2, 4, 6, 8, 10}) expected.push_back(ScaleBarColumn(v, range, view.width));
  EXPECT_EQ(marked, expected);
  EXPECT_EQ(expected.front(), kScaleBarMargin);
  EXPECT_EQ(expected.back(), kMinViewWidth - kScaleBarMargin - 1);
  // The labels: "0" centred under the first tick (its top row 01110), "10"
  // kept inside the picture under the last.
  const int label = ticks + 4 + 2;
  // Columns 7 to 9 of the label's top row are black and columns 6 and 10 are white, which matches
  // the 01110 top row of the "0" glyph.
  EXPECT_EQ(view.At(6, label), kWhite);
  EXPECT_EQ(view.At(7, label), kBlack);
  EXPECT_EQ(view.At(9, label), kBlack);
  EXPECT_EQ(view.At(10, label), kWhite);
  // The label "10" is moved left so that it stays inside the picture. Its "1" is found 3 columns
  // left of the last tick, and the bottom-right corner stays white.
  EXPECT_EQ(view.At(expected.back() - 5 + 2, label), kBlack);  // the "1" of "10"
  EXPECT_EQ(view.At(kMinViewWidth - 1, label + 3), kWhite);
}

TEST(ColorView, PlacesViewsSideBySide) {
  const panels::Picture a(2, 3, panels::Rgb(1, 2, 3));
  const panels::Picture b(1, 1, panels::Rgb(4, 5, 6));
  const panels::Picture both = Beside({a, b});
  // The width is both pictures plus one gap; the height is the taller one's 3 rows.
  ASSERT_EQ(both.width, 2 + kViewGap + 1);
  ASSERT_EQ(both.height, 3);
  EXPECT_EQ(both.At(1, 2), a.At(0, 0));
  EXPECT_EQ(both.At(2, 0), kWhite);
  EXPECT_EQ(both.At(2 + kViewGap, 0), b.At(0, 0));
  // b is one row high, so the rows under it are filled white.
  EXPECT_EQ(both.At(2 + kViewGap, 1), kWhite);
  // Only the first pixel has both values, giving |1 - 3| = 2. The other two keep infinity because
  // one side is missing.
  const DisparityField error = ErrorField({3, 1, {1, kInf, 4}}, {3, 1, {3, 2, kInf}});
  EXPECT_EQ(error.values, (std::vector<float>{2, kInf, kInf}));
}

}  // namespace
}  // namespace stereo
