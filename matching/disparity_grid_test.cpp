#include "matching/disparity_grid.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

#include "matching/block_matching.h"

namespace matching {
namespace {

using panels::Panel;
using panels::Picture;

TEST(ComputeDisparityGrid, MatchesTheBlockByBlockSearchForEveryThreadCount) {
  panels::SetDisplayTwipsPerPixel({15, 15});
  std::mt19937 rng(5);
  auto l = std::make_shared<Picture>(50, 30, 0);
  auto r = std::make_shared<Picture>(50, 30, 0);
  for (auto& c : l->pixels) c = panels::Rgb(rng() % 256, rng() % 256, rng() % 256);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) r->At(x, y) = l->At(std::min(x + 2, 49), y);
  Panel left(0, 0, 50 * 15, 30 * 15);
  Panel right(0, 0, 50 * 15, 30 * 15);
  left.SetPicture(l);
  right.SetPicture(r);
  const BlockParameters p{100, 90, 60, 15};

  std::vector<BlockResult> expected;
  for (std::int32_t y = 1; y <= 450; y += 90) {
    for (std::int32_t x = 1; x <= 750; x += 100) {
      bool accepted = false;
      const std::int32_t d = FindDisparity(left, right, x, y, 100, 90, 60, 15, &accepted);
      expected.push_back({x, y, d, accepted});
    }
  }
  for (int threads : {1, 2, 3, 64}) {
    const auto got = ComputeDisparityGrid(left, right, p, threads, FindDisparity);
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
  Panel left(0, 0, 300, 300);
  const MatchSearch failing = [](const Panel&, const Panel&, std::int32_t, std::int32_t,
                                 std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                                 bool*) -> std::int32_t { throw std::runtime_error("broken"); };
  EXPECT_THROW(ComputeDisparityGrid(left, left, {15, 15, 15, 0}, 2, failing), std::runtime_error);
}

}  // namespace
}  // namespace matching
