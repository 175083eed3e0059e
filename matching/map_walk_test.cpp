/*
 * Drives WalkMap over 411 by 323 pixel pictures at 15 units per pixel, with a stub search that
 * always reports an accepted disparity of 135, and records what the walk reports through an
 * observer. The tests check grid order, progress values, what stays drawn on each panel, and an
 * early stop. BlockColour and ProgressPercent are checked against worked values.
 */
#include "matching/map_walk.h"

#include <gtest/gtest.h>

#include <vector>

namespace matching {
namespace {

using panels::Colour;
using panels::Panel;
using panels::Picture;
using panels::Rgb;

constexpr panels::TwipsPerPixel kScale{15, 15};

// Records the walk; stops after `stop_after` blocks when that is set.
struct Recorder : WalkObserver {
  std::vector<int> percents;
  std::vector<BlockResult> blocks;
  std::size_t stop_after = 0;
  void BlockStarting(int percent) override { percents.push_back(percent); }
  bool BlockDone(const BlockResult& block) override {
    blocks.push_back(block);
    // With stop_after at 0 the walk never stops; otherwise false comes back once the block count
    // reaches it, so that block is the last.
    return stop_after == 0 || blocks.size() < stop_after;
  }
};

class MapWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    left.SetPicture(std::make_shared<Picture>(411, 323, Rgb(9, 9, 9)));
    right.SetPicture(std::make_shared<Picture>(411, 323, Rgb(9, 9, 9)));
  }
  MapPanels Panels() { return {left, right, output, measure}; }

  Panel left{kScale, 50, 500, 8175, 9075};
  Panel right{kScale, 50, 500, 8175, 9075};
  Panel output{kScale, 50, 500, 8175, 9075};
  panels::MeasuringImage measure{kScale};
  // Blocks of 180 by 180 units with a horizontal reach of 270, the values the positions and
  // colours below are worked from.
  const SearchSettings settings{{180, 180, 270, 15}, kScale};
  const BlockSearch offset_135 = [](const Panel&, const Panel&, BlockPosition,
                                    const SearchSettings&) {
    return Match{135, true};
  };
};

TEST_F(MapWalkTest, WalksTheGridInOrderWithProgressAgainstTheExpectedCount) {
  output.Line(0, 0, 10, 10, Rgb(1, 2, 3), panels::BoxStyle::kFilled);
  PrepareMap(Panels());
  EXPECT_TRUE(output.Drawings().empty());
  EXPECT_EQ(left.Width(), 6165);
  EXPECT_EQ(right.Height(), 4845);

  Recorder recorder;
  EXPECT_EQ(WalkMap(Panels(), settings, offset_135, recorder), WalkEnd::kGridDone);
  // 6165 x 4845 units in blocks of 180: 27 rows of 35, against 921 expected.
  ASSERT_EQ(recorder.blocks.size(), 945u);
  // Columns start at 1 and step by 180, so 1 + 34 * 180 = 6121 ends the first row, and the 27th
  // row starts at y = 1 + 26 * 180 = 4681.
  EXPECT_EQ(recorder.blocks[34].x, 6121);
  EXPECT_EQ(recorder.blocks[35].x, 1);
  EXPECT_EQ(recorder.blocks[35].y, 181);
  EXPECT_EQ(recorder.blocks.back().y, 4681);
  // Progress is counted before each search: block 1 gives 1 / 921 -> 0, block 921 reaches 100, and
  // later blocks are held there.
  EXPECT_EQ(recorder.percents[0], 0);
  EXPECT_EQ(recorder.percents[920], 100);
  EXPECT_EQ(recorder.percents[944], 100);
  EXPECT_EQ(output.Drawings().size(), 2 * 945u);
  // A pixel inside the first block carries BlockColour(135, 270), which is blue 127.
  EXPECT_EQ(output.Point(1 + 15, 1 + 15), Rgb(0, 0, 127));
  // Only the last block's markers remain, since each block erases the left and right panels first.
  EXPECT_EQ(left.Drawings().size(), 1u);
  EXPECT_EQ(right.Drawings().size(), 1u);
}

TEST_F(MapWalkTest, TheObserverEndsTheWalkAfterTheBlockItWasAskedAbout) {
  PrepareMap(Panels());
  Recorder recorder;
  recorder.stop_after = 3;
  EXPECT_EQ(WalkMap(Panels(), settings, offset_135, recorder), WalkEnd::kStopped);
  EXPECT_EQ(recorder.blocks.size(), 3u);
  EXPECT_EQ(output.Drawings().size(), 2 * 3u);
  // Block 3 at x = 361 with its markers; the earlier markers are gone.
  EXPECT_EQ(left.Point(361, 90), Rgb(255, 0, 0));
  EXPECT_EQ(left.Point(361 - 15, 90), Rgb(9, 9, 9));
  // The green box spans from 361 - 270 = 91 to 361 + 180 + 270 = 811.
  EXPECT_EQ(right.Point(361 - 270, 90), Rgb(0, 255, 0));
  EXPECT_EQ(right.Point(541 + 270, 90), Rgb(0, 255, 0));
}

TEST(BlockColour, EncodesTheOffset) {
  struct Case {
    std::int32_t d, rx;
    Colour colour;
  };
  const Case cases[] = {
      {0, 270, 0},
      {270, 270, Rgb(0, 0, 255)},
      {135, 270, Rgb(0, 0, 127)},
      {15, 270, Rgb(0, 0, 14)},
      {-270, 270, Rgb(255, 0, 0)},
      {-15, 270, Rgb(14, 0, 0)},
      // The no-match result -x.
      {-1, 270, 0},
      {-181, 270, Rgb(170, 0, 0)},
      {-361, 270, Rgb(255, 0, 0)},
      {-2147483647, 15, Rgb(255, 0, 0)},  // far beyond 16 bits: held at 255 first
      {-1928, 15, Rgb(255, 0, 0)},
      {2147483647, 1, Rgb(0, 0, 255)},
  };
  for (const Case& c : cases) EXPECT_EQ(BlockColour(c.d, c.rx), c.colour) << c.d << "/" << c.rx;
}

TEST(ProgressPercent, HoldsAtOneHundred) {
  EXPECT_EQ(ProgressPercent(1, 921), 0);
  EXPECT_EQ(ProgressPercent(921, 921), 100);
  EXPECT_EQ(ProgressPercent(931, 921), 100);
  EXPECT_EQ(ProgressPercent(1, 0), 100);
}

}  // namespace
}  // namespace matching
