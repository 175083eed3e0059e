/*
 * Checks Zoom against its stated rules over many factors, pixel by pixel in both directions. It
 * also checks a few exact rectangles and sizes, the ladder of steps with its ends, clamping, and
 * Fit on large, small and empty content.
 */
#include "app/zoom.h"

#include <gtest/gtest.h>

namespace app {
namespace {

// Every screen pixel shows the picture pixel under its centre, and the
// screen pixels of a picture pixel are exactly those that show it.
TEST(ZoomTest, ScreenPixelsAndPicturePixelsMapBothWays) {
  // Non-round factors such as 0.4237, and the ends 8 and 1/64, make the first estimate in
  // FirstScreenPixel round both ways.
  for (const double factor : {1.0, 2.0, 3.0, 0.5, 1.0 / 3, 0.75, 1.5, 0.4237, 8.0, 1.0 / 64}) {
    const Zoom zoom(factor);
    // Negative picture pixels test the flooring of ToPicture below zero.
    for (int picture = -3; picture < 200; ++picture) {
      const int first = zoom.FirstScreenPixel(picture);
      // Together with the next check, this pins first as the smallest screen pixel that reaches
      // picture.
      EXPECT_GE(zoom.ToPicture(first), picture) << factor << " " << picture;
      EXPECT_LT(zoom.ToPicture(first - 1), picture) << factor << " " << picture;
    }
    for (int screen = 0; screen < 200; ++screen) {
      const int picture = zoom.ToPicture(screen);
      // A one-pixel rectangle at the picture pixel that screen shows must cover screen, on both
      // axes.
      const QRect shown = zoom.ToScreen(QRect(picture, picture, 1, 1));
      EXPECT_TRUE(shown.contains(screen, screen)) << factor << " " << screen;
    }
  }
}

TEST(ZoomTest, AtOneNothingMoves) {
  const Zoom one;
  EXPECT_EQ(one.ToScreen(QRect(7, 9, 21, 23)), QRect(7, 9, 21, 23));
  EXPECT_EQ(one.ToPicture(545), 545);
  EXPECT_EQ(one.ToScreen(QSize(411, 323)), QSize(411, 323));
}

TEST(ZoomTest, RectanglesScaleByTheirEdges) {
  // Factor 2 takes the left edge 10 to 20 and the inclusive right edge 30 to 61, so the width is
  // 42.
  EXPECT_EQ(Zoom(2).ToScreen(QRect(10, 20, 21, 21)), QRect(20, 40, 42, 42));
  EXPECT_EQ(Zoom(0.5).ToScreen(QSize(1000, 900)), QSize(500, 450));
  EXPECT_EQ(Zoom(3).ToScreen(QRect()), QRect());
  // A tiny zoom still shows a pixel that lies under a screen pixel's centre.
  EXPECT_FALSE(Zoom(0.25).ToScreen(QRect(2, 2, 1, 1)).isEmpty());
}

struct Step {
  double from;
  double in;
  double out;
};

TEST(ZoomTest, StepsGoThroughTheListAndStopAtTheEnds) {
  // 0.4237 lies between steps; 8 cannot go higher; 1/8 halves to 1/16 on the way out; 1/64 halves
  // to 1/128, which is clamped back to 1/64.
  for (const Step& s : {Step{1, 1.5, 2.0 / 3}, Step{0.4237, 0.5, 1.0 / 3}, Step{8, 8, 6},
                        Step{1.0 / 8, 1.0 / 6, 1.0 / 16}, Step{1.0 / 64, 1.0 / 8, 1.0 / 64}}) {
    EXPECT_DOUBLE_EQ(Zoom(s.from).In().Factor(), s.in) << s.from;
    EXPECT_DOUBLE_EQ(Zoom(s.from).Out().Factor(), s.out) << s.from;
  }
  EXPECT_DOUBLE_EQ(Zoom(100).Factor(), Zoom::kMost);
  EXPECT_DOUBLE_EQ(Zoom(0).Factor(), Zoom::kLeast);
}

TEST(ZoomTest, FitIsTheLargestZoomUpToOneThatFitsThePage) {
  // Here the width limits the fit: 545 / 1285 is about 0.424, below 605 / 1117.
  const Zoom fit = Zoom::Fit(QSize(1285, 1117), QSize(545, 605));
  EXPECT_LE(fit.ToScreen(QSize(1285, 1117)).width(), 545);
  // One percent more must already reach the page width, so the fit is not far below the largest.
  EXPECT_GE(Zoom(fit.Factor() * 1.01).ToScreen(QSize(1285, 1117)).width(), 545);
  EXPECT_DOUBLE_EQ(Zoom::Fit(QSize(411, 323), QSize(545, 605)).Factor(), 1);
  // Empty content falls back to 1.
  EXPECT_DOUBLE_EQ(Zoom::Fit(QSize(), QSize(545, 605)).Factor(), 1);
}

}  // namespace
}  // namespace app
