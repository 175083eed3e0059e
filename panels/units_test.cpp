/*
 * Checks the unit conversions against hand-worked values. It covers the rounding of dpi to twips,
 * ties included, and the fallbacks for unusable dpi. It also covers the flooring and pinning of
 * pixel coordinates, ceiling pixel counts, and the sign and range of disparities.
 */
#include "panels/units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace panels {
namespace {

TEST(TwipsFromDpi, RoundsToNearestWithHalvesToEven) {
  struct Case {
    double dpi;
    int twips;
  };
  // The last four rows aim at halves. 8.5 and 14.5 are the ones where going to the even neighbour
  // differs from rounding halves up.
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
  // 100000 dpi gives 0.0144 twips, raised to the minimum of 1. 0.001 dpi gives 1440000, cut to
  // kMaxTwipsPerPixel.
  EXPECT_EQ(TwipsFromDpi(100000), 1);
  EXPECT_EQ(TwipsFromDpi(0.001), 1440);
}

TEST(TwipsFromDpi, GivesBothFactors) { EXPECT_EQ(TwipsFromDpi(120, 192), (TwipsPerPixel{12, 8})); }

TEST(PixelOf, FloorsTowardMinusInfinityAndPinsFarCoordinates) {
  struct Case {
    double logical;
    int factor;
    std::int64_t pixel;
  };
  // -15 / 15 is exactly -1, while -16 / 15 floors to -2. The two 1e30 rows land on the pins at
  // plus and minus 1e12.
  const Case cases[] = {
      {0, 15, 0},
      {14, 15, 0},
      {15, 15, 1},
      {14.999, 15, 0},
      {-1, 15, -1},
      {-15, 15, -1},
      {-16, 15, -2},
      {181, 12, 15},
      {1e30, 15, 1000000000000},
      {-1e30, 15, -1000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PixelOf(c.logical, c.factor), c.pixel) << c.logical << " / " << c.factor;
  }
}

TEST(PixelsCovering, CountsPartlyCoveredPixels) {
  EXPECT_EQ(PixelsCovering(0, 15), 0);
  EXPECT_EQ(PixelsCovering(-30, 15), 0);
  EXPECT_EQ(PixelsCovering(1, 15), 1);
  EXPECT_EQ(PixelsCovering(15, 15), 1);
  EXPECT_EQ(PixelsCovering(16, 15), 2);
  // With factor 1 there is no remainder and no intermediate sum, so INT64_MAX comes back
  // unchanged.
  EXPECT_EQ(PixelsCovering(INT64_MAX, 1), INT64_MAX);
}

TEST(DisparityPixels, TurnsAnOffsetIntoTheFilesSignWithoutWrapping) {
  struct Case {
    std::int32_t offset;
    int factor;
    double pixels;
  };
  // The INT32_MIN rows would wrap if the offset were negated in 32 bits. The expected values are
  // 2^31 divided by the factor.
  const Case cases[] = {
      {-720, 15, 48},  // a match 48 px to the left
      {45, 15, -3},    // to the right
      {-7, 15, 7.0 / 15}, {INT32_MIN, 1, 2147483648.0}, {INT32_MIN, 1440, 2147483648.0 / 1440},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisparityPixels(c.offset, c.factor), c.pixels) << c.offset << " / " << c.factor;
  }
  // No match offset: +0, not -0.
  EXPECT_FALSE(std::signbit(DisparityPixels(0, 15)));
}

}  // namespace
}  // namespace panels
