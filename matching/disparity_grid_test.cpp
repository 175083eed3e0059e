#include "matching/disparity_grid.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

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
  const auto r = test_pictures::Shared(test_pictures::ShiftedLeft(scene, 2));
  Panel left(kScale, 0, 0, 50 * 15, 30 * 15);
  Panel right(kScale, 0, 0, 50 * 15, 30 * 15);
  left.SetPicture(l);
  right.SetPicture(r);
  const SearchSettings settings{{100, 90, 60, 15}, kScale};

  std::vector<BlockResult> expected;
  for (std::int32_t y = 1; y <= 450; y += 90) {
    for (std::int32_t x = 1; x <= 750; x += 100) {
      const Match match = FindDisparity(left, right, {x, y}, settings);
      expected.push_back({x, y, match.disparity, match.accepted});
    }
  }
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
  EXPECT_EQ(GridBlockCount(2147483647, 1, {2147483646, 1, 0, 0}), 2);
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
  for (Scale& s : scales) {
    threads.emplace_back([&s] {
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
  EXPECT_EQ(scales[1].alone[0].disparity, -36);
}

}  // namespace
}  // namespace matching
