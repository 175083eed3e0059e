/*
 * Checks that TwipsFromDpi rounds halves to the even neighbour, clamps its result to 1 through
 * 1440 and treats unusable dpi as 96. Also checks that the setters change the factors that
 * DisplayTwipsPerPixel reads back.
 */
#include "panels/display.h"

#include <gtest/gtest.h>

#include <limits>

namespace panels {
namespace {

TEST(TwipsFromDpi, RoundsToNearestWithHalvesToEven) {
  struct Case {
    double dpi;
    int twips;
  };
  const Case cases[] = {
      {96, 15},
      {120, 12},
      {192, 8},
      {144, 10},
      {72, 20},
      {160, 9},             // exactly 9
      {1440.0 / 7.5, 8},    // 7.5 goes to the even 8
      {1440.0 / 8.5, 8},    // 8.5 goes to the even 8
      {1440.0 / 14.5, 14},  // 14.5 goes to 14
      {1440.0 / 15.5, 16},  // 15.5 goes to 16
  };
  for (const Case& c : cases) EXPECT_EQ(TwipsFromDpi(c.dpi), c.twips) << "dpi " << c.dpi;
}

TEST(TwipsFromDpi, UnusableDpiNeverGivesAZeroStep) {
  EXPECT_EQ(TwipsFromDpi(0), 15);
  EXPECT_EQ(TwipsFromDpi(-96), 15);
  EXPECT_EQ(TwipsFromDpi(std::numeric_limits<double>::quiet_NaN()), 15);
  EXPECT_EQ(TwipsFromDpi(100000), 1);
  EXPECT_EQ(TwipsFromDpi(0.001), 1440);
}

TEST(DisplayTwipsPerPixel, SeamSetsBothFactors) {
  SetDisplayDpi(120, 192);
  EXPECT_EQ(DisplayTwipsPerPixel().x, 12);
  EXPECT_EQ(DisplayTwipsPerPixel().y, 8);
  // Puts back the default, since the factors are shared by every test in the process.
  SetDisplayTwipsPerPixel({15, 15});
  EXPECT_EQ(DisplayTwipsPerPixel().x, 15);
}

}  // namespace
}  // namespace panels
