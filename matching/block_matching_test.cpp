#include "matching/block_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "panels/test_pictures.h"

namespace matching {
namespace {

using panels::Colour;
using panels::Panel;
using panels::Picture;
using panels::Rgb;
using test_pictures::Noise;
using test_pictures::ShiftedLeft;

constexpr Colour kWhite = Rgb(255, 255, 255);

constexpr panels::TwipsPerPixel kScale{15, 15};

SearchSettings Settings(std::int32_t bw, std::int32_t bh, std::int32_t rx, std::int32_t ry,
                        panels::TwipsPerPixel f = kScale) {
  return {{bw, bh, rx, ry}, f};
}

Panel PanelOf(Picture picture) {
  Panel panel(kScale, 0, 0, picture.width * 15, picture.height * 15);
  panel.SetPicture(std::make_shared<Picture>(std::move(picture)));
  return panel;
}

class BlockMatchingTest : public ::testing::Test {};

TEST_F(BlockMatchingTest, SplitRGBTakesSignedRemainders) {
  struct Case {
    Colour c;
    int red, green, blue;
  };
  const Case cases[] = {
      {0, 0, 0, 0},        {Rgb(1, 2, 3), 1, 2, 3}, {0x00FFFFFF, 255, 255, 255}, {0xFF, 255, 0, 0},
      {0xFF00, 0, 255, 0}, {-1, -1, 0, 0},          {-257, -1, -1, 0},
  };
  for (const Case& c : cases) {
    std::int16_t r, g, b;
    SplitRGB(c.c, r, g, b);
    EXPECT_EQ(r, c.red) << c.c;
    EXPECT_EQ(g, c.green) << c.c;
    EXPECT_EQ(b, c.blue) << c.c;
  }
}

TEST_F(BlockMatchingTest, BlockDifferenceScores) {
  const Panel black = PanelOf(Picture(12, 12, 0));
  const Panel white = PanelOf(Picture(12, 12, kWhite));
  const Panel noise = PanelOf(Noise(12, 12, 7));
  struct Case {
    const Panel& left;
    const Panel& right;
    std::int32_t x2, y2;
    double expected;
  };
  const Case cases[] = {
      {noise, noise, 1, 1, 0.0},
      {black, white, 1, 1, 255 * std::sqrt(3.0) / 442 * 100},
      {black, white, 100000, 1, 100.0 / 442},  // wholly outside: red -1 against 0
      {white, black, -100000, 1, std::sqrt(256.0 * 256 + 255 * 255 + 255 * 255) / 442 * 100},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(BlockDifference(c.left, c.right, {1, 1}, {c.x2, c.y2}, Settings(180, 180, 0, 0)),
                c.expected, 1e-9);
  }
  EXPECT_NEAR(BlockDifference(black, white, {1, 1}, {1, 1}, Settings(180, 180, 0, 0)), 99.926,
              5e-4);
  EXPECT_NEAR(BlockDifference(white, black, {1, 1}, {1, 100000}, Settings(180, 180, 0, 0)), 100.057,
              5e-4);
}

TEST_F(BlockMatchingTest, BlockDifferenceOfTwoOutsideSamplesIsZero) {
  const Panel white = PanelOf(Picture(4, 4, kWhite));
  EXPECT_EQ(BlockDifference(white, white, {-1000, -1000}, {5000, 5000}, Settings(30, 30, 0, 0)),
            0.0);
}

TEST_F(BlockMatchingTest, BlockDifferenceTakesOneSamplePerStartedPixel) {
  // Only pixel column 12 differs: a 187-unit block starting at 1 reaches it
  // with its 13th column offset (180), a 180-unit block does not.
  Picture left(20, 20, 0);
  for (int y = 0; y < 20; ++y) left.At(12, y) = kWhite;
  const Panel l = PanelOf(left);
  const Panel r = PanelOf(Picture(20, 20, 0));
  EXPECT_EQ(BlockDifference(l, r, {1, 1}, {1, 1}, Settings(180, 15, 0, 0)), 0.0);
  EXPECT_NEAR(BlockDifference(l, r, {1, 1}, {1, 1}, Settings(187, 15, 0, 0)),
              255 * std::sqrt(3.0) / 13 / 442 * 100, 1e-9);
}

TEST_F(BlockMatchingTest, BlockDifferenceRefusesEmptyBlocks) {
  const Panel p = PanelOf(Picture(4, 4, 0));
  EXPECT_THROW(BlockDifference(p, p, {1, 1}, {1, 1}, Settings(0, 15, 0, 0)), std::invalid_argument);
  EXPECT_THROW(BlockDifference(p, p, {1, 1}, {1, 1}, Settings(15, -3, 0, 0)),
               std::invalid_argument);
}

TEST_F(BlockMatchingTest, FindDisparityFindsAKnownShift) {
  const Picture left = Noise(80, 40, 1);
  const Panel l = PanelOf(left);
  struct Case {
    int shift;       // pixels the right view moves features left
    std::int32_t x;  // block position
    std::int32_t rx;
    std::int32_t expected;
  };
  const Case cases[] = {
      {0, 1 + 30 * 15, 270, 0},
      {3, 1 + 30 * 15, 270, -45},
      {-7, 1 + 30 * 15, 270, 105},
      {18, 1 + 30 * 15, 270, -270},
      // rx = 277 visits x - 277 + 15k: 37 candidates, no zero offset among them.
      {0, 1 + 30 * 15, 277, 8},  // the candidate nearest to offset 0 reads the same pixels
      {-5, 1 + 30 * 15, 277, 83},
      {19, 1 + 30 * 15, 277, -277},
  };
  for (const Case& c : cases) {
    const Panel r = PanelOf(ShiftedLeft(left, c.shift));
    EXPECT_EQ(FindDisparity(l, r, {c.x, 1 + 10 * 15}, Settings(180, 180, c.rx, 15)).disparity,
              c.expected)
        << "shift " << c.shift << " rx " << c.rx;
  }
}

TEST_F(BlockMatchingTest, FindDisparityEdgeCases) {
  const Panel noise = PanelOf(Noise(40, 40, 3));
  const Panel grey = PanelOf(Picture(40, 40, Rgb(128, 128, 128)));
  const Panel white = PanelOf(Picture(40, 40, kWhite));
  const Panel black = PanelOf(Picture(40, 40, 0));
  const std::int32_t x = 1 + 15 * 15;
  const std::int32_t y = 1 + 15 * 15;
  // Equal lowest scores: the top row, then the leftmost, wins.
  EXPECT_EQ(FindDisparity(grey, grey, {x, y}, Settings(60, 60, 45, 15)).disparity, -45);
  // No candidate below 3 * fy: the result is -x, not 0.
  EXPECT_EQ(FindDisparity(white, black, {x, y}, Settings(60, 60, 45, 15)).disparity, -x);
  // One candidate: 0 when it is accepted, -x when not.
  EXPECT_EQ(FindDisparity(noise, noise, {x, y}, Settings(60, 60, 0, 0)).disparity, 0);
  EXPECT_EQ(FindDisparity(white, black, {x, y}, Settings(60, 60, 0, 0)).disparity, -x);
  EXPECT_FALSE(FindDisparity(white, black, {x, y}, Settings(60, 60, 0, 0)).accepted);
  EXPECT_TRUE(FindDisparity(noise, noise, {x, y}, Settings(60, 60, 0, 0)).accepted);
  // A negative deviation scores no candidate at all.
  EXPECT_EQ(FindDisparity(noise, noise, {x, y}, Settings(60, 60, -15, 15)).disparity, -x);
  EXPECT_EQ(FindDisparity(noise, noise, {x, y}, Settings(60, 60, 15, -15)).disparity, -x);
  // A dark block at the top-left edge matches the outside above and left of it.
  EXPECT_EQ(FindDisparity(black, white, {1, 1}, Settings(60, 60, 270, 15)).disparity, -270);
  // Deviations reaching past 32 bits score their far candidates as outside.
  EXPECT_EQ(FindDisparity(noise, noise, {2147483000, 1}, Settings(15, 15, 1000, 0)).disparity,
            -1000);
}

TEST_F(BlockMatchingTest, ThresholdFollowsTheVerticalFactor) {
  // Mean distance 100 per sample: 100 / 442 * 100 = 22.6, accepted below
  // 3 * 15 = 45 but not below 3 * 7 = 21.
  const Panel left = PanelOf(Picture(40, 40, Rgb(100, 0, 0)));
  const Panel right = PanelOf(Picture(40, 40, 0));
  EXPECT_EQ(FindDisparity(left, right, {1, 1}, Settings(60, 60, 0, 0)).disparity, 0);
  EXPECT_EQ(FindDisparity(left, right, {1, 1}, Settings(60, 60, 0, 0, {15, 7})).disparity, -1);
}

}  // namespace
}  // namespace matching
