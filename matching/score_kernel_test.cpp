#include "matching/score_kernel.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace matching {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

// The definition: the largest non-negative finite double whose score does
// not exceed the bound, by plain bisection over all bit patterns.
double ByDefinition(double bound, double count) {
  std::uint64_t lo = 0;
  std::uint64_t hi = std::bit_cast<std::uint64_t>(kInf);
  if (!(ScoreOf(0, count) <= bound)) return 0;
  while (hi - lo > 1) {
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (ScoreOf(std::bit_cast<double>(mid), count) <= bound ? lo : hi) = mid;
  }
  return std::bit_cast<double>(lo);
}

std::vector<double> Counts() {
  std::vector<double> counts = {1,   2,   3,      7,      143, 144,    145,
                                442, 1e6, 0x1p22, 0x1p53, 0.5, 1e-300, 1e300};
  std::mt19937 rng(3);
  for (int k = 0; k < 20; ++k) {
    counts.push_back(std::uniform_int_distribution<std::int64_t>(1, std::int64_t{1} << 40)(rng));
  }
  return counts;
}

std::vector<double> Bounds(double count) {
  std::vector<double> bounds = {0.0,
                                -0.0,
                                kTiniest,
                                2 * kTiniest,
                                3 * kTiniest,
                                100 * kTiniest,
                                221 * kTiniest,
                                kSmallestNormal,
                                std::nextafter(kSmallestNormal, 0.0),
                                std::nextafter(kSmallestNormal, 1.0),
                                1e-300,
                                1e-20,
                                0.5,
                                36,
                                45,
                                99.926,
                                100.057,
                                1e300,
                                std::numeric_limits<double>::max(),
                                kInf,
                                -1,
                                -kTiniest,
                                std::numeric_limits<double>::quiet_NaN()};
  std::mt19937_64 rng(static_cast<std::uint64_t>(count));
  for (int k = 0; k < 40; ++k) {
    // Subnormal bounds, normal ones, and the scores of actual sums.
    bounds.push_back(std::bit_cast<double>(rng() % std::bit_cast<std::uint64_t>(kSmallestNormal)));
    bounds.push_back(std::ldexp(std::uniform_real_distribution<>(1, 2)(rng),
                                std::uniform_int_distribution<>(-1022, 10)(rng)));
    const double sum = std::sqrt(static_cast<double>(rng() % 200000)) * (rng() % 1000);
    bounds.push_back(ScoreOf(sum, count));
    bounds.push_back(std::nextafter(ScoreOf(sum, count), kInf));
  }
  return bounds;
}

TEST(LargestSumWithin, IsTheLargestSumWhoseScoreStaysWithinTheBound) {
  for (double count : Counts()) {
    for (double bound : Bounds(count)) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << "bound " << bound << " count " << count);
      const double expected = ByDefinition(bound, count);
      const double largest = LargestSumWithin(bound, count);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(largest), std::bit_cast<std::uint64_t>(expected));
      // Twice: the answer for a bound of 0 is remembered.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(LargestSumWithin(bound, count)),
                std::bit_cast<std::uint64_t>(expected));
    }
  }
}

TEST(LargestSumWithin, ZeroBoundKeepsOnlySumsThatScoreZero) {
  for (double count : {1.0, 144.0, 4096.0}) {
    const double largest = LargestSumWithin(0, count);
    EXPECT_GT(largest, 0);
    EXPECT_EQ(ScoreOf(largest, count), 0);
    EXPECT_GT(ScoreOf(std::nextafter(largest, kInf), count), 0);
  }
}

}  // namespace
}  // namespace matching
