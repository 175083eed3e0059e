/*
 * Checks that the threaded grid search gives the block-by-block results in grid order for any
 * thread count, passes a search's exception on, and gives the same maps for two scales run at
 * once. Also checks grid block counts, work estimates past 64 bits and the rounded text of large
 * counts.
 */
#include "matching/disparity_grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <thread>
#include <utility>

#include "matching/block_grid.h"
#include "matching/block_matching.h"
#include "matching/fast_matching.h"
#include "panels/test_pictures.h"

namespace matching {
namespace {

using panels::Panel;
using panels::Picture;

constexpr panels::TwipsPerPixel kScale{15, 15};

TEST(ComputeDisparityGrid, MatchesTheBlockByBlockSearchForEveryThreadCount) {
  const Picture scene = test_pictures::Noise(50, 30, 5);
  const auto l = test_pictures::Shared(scene);
  // The right picture holds the scene two pixels further left, so the first block matches 30 units
  // left of itself.
  const auto r = test_pictures::Shared(test_pictures::ShiftedLeft(scene, 2));
  Panel left(kScale, 0, 0, 50 * 15, 30 * 15);
  Panel right(kScale, 0, 0, 50 * 15, 30 * 15);
  left.SetPicture(l);
  right.SetPicture(r);
  // Blocks are 100 by 90 units, searched 60 across and 15 down, at 15 units per pixel.
  const SearchSettings settings{{100, 90, 60, 15}, kScale};

  std::vector<BlockResult> expected;
  // Positions start at unit 1 and step by the block size: rows 1, 91, ..., 361 and columns 1, 101,
  // ..., 701 make 40 blocks.
  for (std::int32_t y = 1; y <= 450; y += 90) {
    for (std::int32_t x = 1; x <= 750; x += 100) {
      const Match match = FindDisparity(left, right, {x, y}, settings);
      expected.push_back({x, y, match.disparity, match.accepted});
    }
  }
  // One thread searches everything on the caller; the larger counts share the 40 blocks and must
  // give the same list.
  for (int threads : {1, 2, 3, 64}) {
    const auto got = ComputeDisparityGrid(left, right, settings, threads, FindDisparity);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, expected[k].x);
      EXPECT_EQ(got[k].y, expected[k].y);
      EXPECT_EQ(got[k].disparity, expected[k].disparity) << k;
      EXPECT_EQ(got[k].accepted, expected[k].accepted) << k;
    }
  }
  EXPECT_EQ(expected[0].disparity, -30);
  EXPECT_TRUE(expected[0].accepted);
}

TEST(ComputeDisparityGrid, PassesAnErrorOfTheSearchOn) {
  Panel left(kScale, 0, 0, 300, 300);
  // Every call throws, so each worker that claims a block ends in its catch; only the first
  // exception is rethrown.
  const BlockSearch failing = [](const Panel&, const Panel&, BlockPosition,
                                 const SearchSettings&) -> Match {
    throw std::runtime_error("broken");
  };
  EXPECT_THROW(ComputeDisparityGrid(left, left, {{15, 15, 15, 0}, kScale}, 2, failing),
               std::runtime_error);
}

TEST(GridBlocks, RowsAndColumnsFromOneUnitInGridOrder) {
  // 6165 x 4845 units in blocks of 180: 27 rows of 35, 921 expected.
  const BlockParameters p{180, 180, 270, 15};
  const std::vector<BlockPosition> blocks = GridBlocks(6165, 4845, p);
  // 35 columns (1 to 6121) times 27 rows (1 to 4681) give 945 positions. The expected count floors
  // 26.92 × 34.25 = 921.9 to 921, so partly covered blocks count only in part.
  ASSERT_EQ(blocks.size(), 945u);
  EXPECT_EQ(GridBlockCount(6165, 4845, p), 945);
  EXPECT_EQ(ExpectedBlockCount(6165, 4845, p), 921);
  EXPECT_EQ(blocks[34].x, 6121);
  EXPECT_EQ(blocks[35].x, 1);
  EXPECT_EQ(blocks[35].y, 181);
  EXPECT_EQ(blocks.back().y, 4681);
  EXPECT_EQ(GridBlockCount(0, 4845, p), 0);
  EXPECT_EQ(GridBlockCount(1, 1, p), 1);
  // The step past the last position leaves the 32-bit range without wrapping.
  EXPECT_EQ(GridBlockCount(2147483647, 1, {2147483647, 1, 0, 0}), 1);
  // A step one unit shorter than the width fits a second block at 2147483647.
  EXPECT_EQ(GridBlockCount(2147483647, 1, {2147483646, 1, 0, 0}), 2);
}

TEST(GridWork, CountsBlocksCandidatesAndSamplesOfTheGrid) {
  struct Case {
    std::int64_t width, height;
    SearchSettings settings;
    long double blocks, candidates, samples, pairs;
  };
  const Case cases[] = {
      // 10 x 8 blocks, 7 x 3 candidates, 4 x 3 samples.
      {600, 360, {{60, 45, 45, 15}, kScale}, 80, 21, 12, 20160},
      // Factors of their own on each axis: 10 x 6 blocks, 5 x 1 candidates, 5 x 3 samples.
      {100, 50, {{10, 9, 4, 0}, {2, 3}}, 60, 5, 15, 4500},
      {0, 360, {{60, 45, 45, 15}, kScale}, 0, 21, 12, 0},
      {600, 360, {{0, 45, 45, 15}, kScale}, 0, 0, 0, 0},
      // 4000 x 3000 pixels in blocks of 12, deviations 500 and 10 pixels.
      {60000, 45000, {{180, 180, 7500, 150}, kScale}, 83500, 21021, 144, 252756504000},
      // One block of 1282 x 1110 pixels searched as far on a picture its size.
      {19230, 16650, {{19230, 16650, 19230, 16650}, kScale}, 1, 5696865, 1423020, 8106752832300},
      // Deviations of 100000 pixels on 40 x 24 pixels in blocks of 12.
      {600, 360, {{180, 180, 1500000, 1500000}, kScale}, 8, 40000400001, 144, 46080460801152},
  };
  for (const Case& c : cases) {
    const GridWork work = WorkOf(c.width, c.height, c.settings);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << " units");
    EXPECT_EQ(work.blocks, c.blocks);
    EXPECT_EQ(work.candidates, c.candidates);
    EXPECT_EQ(work.samples, c.samples);
    // Sample pairs are blocks × candidates × samples, as 80 × 21 × 12 = 20160 in the first case.
    EXPECT_EQ(work.SamplePairs(), c.pairs);
  }

  // The largest settings over the largest drawable area: no count wraps.
  constexpr std::int32_t kMax = 2147483647;
  // At one unit per pixel this gives 1440 blocks each way, 2 × kMax + 1 = 2^32 − 1 candidates each
  // way and kMax samples each way.
  const GridWork huge = WorkOf(std::int64_t{kMax} * 1440, std::int64_t{kMax} * 1440,
                               {{kMax, kMax, kMax, kMax}, {1, 1}});
  EXPECT_EQ(huge.blocks, 1440.0L * 1440);
  EXPECT_EQ(huge.candidates, static_cast<long double>(18446744065119617025ULL));  // (2^32 - 1)^2
  EXPECT_EQ(huge.samples, static_cast<long double>(4611686014132420609ULL));      // (2^31 - 1)^2
  // The pair count passes every integer type, so it is checked to a relative 1e-15.
  EXPECT_NEAR(static_cast<double>(huge.SamplePairs() / 1.76402378765383222899e44L), 1.0, 1e-15);
}

TEST(GridWork, RoundedCountIsWholeBelowAMillionThenThreeDigitsAndThePower) {
  const std::pair<long double, const char*> cases[] = {
      {0, "0"},
      {144, "144"},
      {999999, "999999"},
      {1e6L, "1e6"},
      {2e12L, "2e12"},
      {8106752832300, "8.11e12"},
      {46080460801152, "4.61e13"},
      {9.996e12L, "1e13"},
      {1.76402378765383222899e44L, "1.76e44"},
      {std::numeric_limits<long double>::infinity(), "inf"},
  };
  // Rounding may carry into the power, so 9.996e12 gives 1e13, and zeros after the point are
  // dropped, as 2e12 shows.
  for (const auto& [count, text] : cases) EXPECT_EQ(RoundedCount(count), text);
}

// Nothing in a search depends on state outside its arguments: maps at two
// scales computed at the same time equal the maps each gives alone.
TEST(ComputeDisparityGrid, TwoScalesAtOnceGiveTheMapsEachGivesAlone) {
  const Picture scene = test_pictures::Noise(64, 40, 8);
  const auto l = test_pictures::Shared(scene);
  const auto r = test_pictures::Shared(test_pictures::ShiftedLeft(scene, 3));
  struct Scale {
    panels::TwipsPerPixel f;
    Panel left, right;
    SearchSettings settings;
    std::vector<BlockResult> alone, together;
  };
  std::vector<Scale> scales;
  for (const panels::TwipsPerPixel f :
       {panels::TwipsPerPixel{15, 15}, panels::TwipsPerPixel{12, 12}}) {
    // Block and search sizes are set in pixels (blocks of 6 by 5, searched 7 across and 1 down)
    // and turned into units at each scale.
    Scale s{f,
            Panel(f, 0, 0, 64 * f.x, 40 * f.y),
            Panel(f, 0, 0, 64 * f.x, 40 * f.y),
            {{6 * f.x, 5 * f.y, 7 * f.x, f.y}, f},
            {},
            {}};
    s.left.SetPicture(l);
    s.right.SetPicture(r);
    s.alone = ComputeDisparityGrid(s.left, s.right, s.settings, 1, FindDisparity);
    scales.push_back(std::move(s));
  }
  std::vector<std::thread> threads;
  // References into scales are taken only after the vector has stopped growing, so they stay valid
  // while both threads run.
  for (Scale& s : scales) {
    threads.emplace_back([&s] {
      // This runs the fast search with two threads per map, both maps at once over the same shared
      // pictures.
      s.together = ComputeDisparityGrid(s.left, s.right, s.settings, 2, FindDisparityFast);
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Scale& s : scales) {
    ASSERT_EQ(s.together.size(), s.alone.size());
    for (std::size_t k = 0; k < s.alone.size(); ++k) {
      EXPECT_EQ(s.together[k].disparity, s.alone[k].disparity) << s.f.x << " block " << k;
      EXPECT_EQ(s.together[k].accepted, s.alone[k].accepted) << s.f.x << " block " << k;
    }
  }
  // The two maps differ: the same pixels make other units at another scale.
  EXPECT_EQ(scales[0].alone[0].disparity, -45);
  // The same three-pixel shift is 3 × 15 = 45 units at one scale and 3 × 12 = 36 at the other.
  EXPECT_EQ(scales[1].alone[0].disparity, -36);
}

}  // namespace
}  // namespace matching
