/*
 * Checks the score helpers against their definitions and each vector unit's kernels against plain
 * in-order sums. LargestSumWithin is compared bit for bit with a bisection over double bit
 * patterns, and LargestSumScoringAs must never fall below it. The kernel tests run once per vector
 * unit, skipped where the machine lacks it, switching the active unit in SetUp and restoring the
 * earlier one in TearDown. Each builds random Batches whose strips are the left block lightly
 * jittered, runs SumAbsoluteDifferences, ScoreCandidates or BoundCandidates, and compares every
 * candidate with the Batch's plain sums.
 */
#include "matching/score_kernel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "matching/fast_matching.h"

namespace matching {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kTiniest = std::numeric_limits<double>::denorm_min();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

// The definition: the largest non-negative finite double whose score does
// not exceed the bound, by plain bisection over all bit patterns.
double ByDefinition(double bound, double count) {
  // Bisection over bit patterns works because non-negative doubles sort as their patterns do as
  // unsigned integers; lo always scores within the bound, and hi starts at infinity's pattern and
  // only takes patterns that do not.
  std::uint64_t lo = 0;
  std::uint64_t hi = std::bit_cast<std::uint64_t>(kInf);
  // A NaN bound fails every comparison, so it ends here with 0, as does any bound below the score
  // of a sum of 0.
  if (!(ScoreOf(0, count) <= bound)) return 0;
  while (hi - lo > 1) {
    // Halving the gap rather than adding the ends keeps mid from overflowing; the loop ends with
    // the two patterns adjacent.
    const std::uint64_t mid = lo + (hi - lo) / 2;
    (ScoreOf(std::bit_cast<double>(mid), count) <= bound ? lo : hi) = mid;
  }
  // Every pattern below infinity's is a finite non-negative double, so the answer is finite.
  return std::bit_cast<double>(lo);
}

// Small integers, fractions, the extremes of the double range and 2^53, where doubles stop holding
// every integer, then 20 random integers up to 2^40 from a fixed seed so that failures repeat.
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
  // Signed zeros, the smallest subnormals, the edges of the normal range, infinity, negative and
  // NaN bounds, then 160 random ones.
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
  std::mt19937_64 rng(std::bit_cast<std::uint64_t>(count));  // counts reach past 64 bits
  for (int k = 0; k < 40; ++k) {
    // Subnormal bounds, normal ones, and the scores of actual sums.
    bounds.push_back(std::bit_cast<double>(rng() % std::bit_cast<std::uint64_t>(kSmallestNormal)));
    // Normal values from 2^-1022 up to just below 2^11.
    bounds.push_back(std::ldexp(std::uniform_real_distribution<>(1, 2)(rng),
                                std::uniform_int_distribution<>(-1022, 10)(rng)));
    // The root of a whole square sum below 200000 times up to 999; a score and the next double
    // above it test both sides of an exact match.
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
      // Compared as bit patterns, so a result of -0 where +0 is expected fails too.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(largest), std::bit_cast<std::uint64_t>(expected));
      // Twice: the answer for a bound of 0 is remembered.
      EXPECT_EQ(std::bit_cast<std::uint64_t>(LargestSumWithin(bound, count)),
                std::bit_cast<std::uint64_t>(expected));
    }
  }
}

TEST(LargestSumScoringAs, NeverFallsBelowTheLargestSumWithinTheSumsScore) {
  std::mt19937_64 rng(5);
  for (double count : Counts()) {
    // Sums from 0 to infinity, then random ones like real sums and values between 2^-60 and 2^61.
    std::vector<double> sums = {0, 0.5, 1, std::nextafter(1.0, 2.0), 2, 144, 1e-300, 1e300, kInf};
    for (int k = 0; k < 40; ++k) {
      sums.push_back(std::sqrt(static_cast<double>(rng() % 200000)) * (rng() % 1000 + 1));
      sums.push_back(std::ldexp(std::uniform_real_distribution<>(1, 2)(rng),
                                std::uniform_int_distribution<>(-60, 60)(rng)));
    }
    for (double sum : sums) {
      SCOPED_TRACE(testing::Message() << std::hexfloat << "sum " << sum << " count " << count);
      const double largest = LargestSumScoringAs(sum, count);
      EXPECT_GE(largest, ByDefinition(ScoreOf(sum, count), count));
      // Within the usual range it stays close: a sum of 144 may grow to at most 144 * (1 + 2^-38).
      if (sum >= 1 && count >= 1 && count <= 0x1p53) {
        EXPECT_LE(largest, sum * (1 + 0x1p-38));
      }
    }
  }
}

TEST(LargestSumWithin, ZeroBoundKeepsOnlySumsThatScoreZero) {
  for (double count : {1.0, 144.0, 4096.0}) {
    // The answer is the edge between sums that score 0 and those that do not: positive, scoring 0,
    // and the next double up scoring above 0.
    const double largest = LargestSumWithin(0, count);
    EXPECT_GT(largest, 0);
    EXPECT_EQ(ScoreOf(largest, count), 0);
    EXPECT_GT(ScoreOf(std::nextafter(largest, kInf), count), 0);
  }
}

constexpr std::int16_t kCeiling = std::numeric_limits<std::int16_t>::max();

// A left block and a strip of candidates as 16-bit planes, with the plain
// in-order sums every kernel must reproduce.
struct Batch {
  std::vector<std::int16_t> left[3], strip[3];
  ScoreJob job;

  Batch(std::mt19937& rng, std::int64_t rows, std::int64_t cols, std::int64_t candidate_rows,
        std::int64_t candidate_cols, int spread) {
    job.rows = rows;
    job.cols = cols;
    job.left_stride = cols;
    job.candidate_rows = candidate_rows;
    job.candidate_cols = candidate_cols;
    // For the default 12 by 12 block and 3 by 37 candidates, each strip row holds the 37 + 12 - 1
    // = 48 samples the last candidate reaches plus the padding, and the strip has 3 + 12 - 1 = 14
    // rows.
    job.strip_stride = candidate_cols + cols - 1 + kStripPadding;
    job.count = static_cast<double>(rows * cols);
    std::uniform_int_distribution<int> base(0, 255), jitter(-spread, spread);
    for (int c = 0; c < 3; ++c) {
      left[c].resize(static_cast<std::size_t>(rows * cols));
      for (auto& v : left[c]) v = static_cast<std::int16_t>(base(rng));
      strip[c].resize(static_cast<std::size_t>((candidate_rows + rows - 1) * job.strip_stride));
      for (std::size_t k = 0; k < strip[c].size(); ++k) {
        // Mostly the left block again with a little change, so that scores lie close.
        const std::int16_t near = left[c][k % left[c].size()];
        // Left samples lie in 0 ... 255 and strip samples in -1 ... 255, so each difference is at
        // most 256 and a square sum at most 3 * 256^2 = 196608, below 2^20.
        strip[c][k] = static_cast<std::int16_t>(std::clamp(near + jitter(rng), -1, 255));
      }
      job.left[c] = left[c].data();
      job.strip[c] = strip[c].data();
    }
  }

  std::int64_t Candidates() const { return job.candidate_rows * job.candidate_cols; }

  // The same samples as bytes too (outside samples made black first), the
  // strip followed by the padding the byte kernels may read.
  void AddBytes() {
    // Negative samples are raised to 0 in the 16-bit planes as well, so the plain sums and the
    // byte kernels see the same values.
    for (int c = 0; c < 3; ++c) {
      for (auto* plane : {&left[c], &strip[c]}) {
        for (auto& v : *plane) v = std::max<std::int16_t>(v, 0);
      }
      left_bytes[c].assign(left[c].begin(), left[c].end());
      strip_bytes[c].assign(strip[c].begin(), strip[c].end());
      strip_bytes[c].resize(strip_bytes[c].size() + kBytePadding, 0);
      job.left_bytes[c] = left_bytes[c].data();
      job.strip_bytes[c] = strip_bytes[c].data();
    }
  }
  std::vector<std::uint8_t> left_bytes[3], strip_bytes[3];

  // |dr| + |dg| + |db| of candidate (a, k) over left rows [from, to), held at 32767.
  std::int32_t Absolute(std::int64_t a, std::int64_t k, std::int64_t from, std::int64_t to) const {
    // Added in 32 bits and held only at the end, which matches the kernels' saturating additions
    // because every addend is non-negative; a 40 by 40 block can pass 32767 well before its last
    // row.
    std::int32_t sum = 0;
    for (std::int64_t b = from; b < to; ++b) {
      for (std::int64_t t = 0; t < job.cols; ++t) {
        for (int c = 0; c < 3; ++c) {
          sum += std::abs(left[c][b * job.cols + t] - strip[c][(a + b) * job.strip_stride + k + t]);
        }
      }
    }
    return std::min<std::int32_t>(sum, kCeiling);
  }

  // The plain score of candidate (a, k): distances added row by row.
  double Score(std::int64_t a, std::int64_t k) const { return ScoreOf(Sum(a, k), job.count); }

  // The plain sum of candidate (a, k).
  double Sum(std::int64_t a, std::int64_t k) const {
    // Added in exactly this order, row by row and left to right, since the score test asks the
    // kernels' scores to equal these bit for bit.
    double sum = 0;
    for (std::int64_t b = 0; b < job.rows; ++b) {
      for (std::int64_t t = 0; t < job.cols; ++t) {
        const double dr = left[0][b * job.cols + t] - strip[0][(a + b) * job.strip_stride + k + t];
        const double dg = left[1][b * job.cols + t] - strip[1][(a + b) * job.strip_stride + k + t];
        const double db = left[2][b * job.cols + t] - strip[2][(a + b) * job.strip_stride + k + t];
        sum = sum + std::sqrt(dr * dr + dg * dg + db * db);
      }
    }
    return sum;
  }
};

struct Shape {
  std::int64_t rows, cols, candidate_rows, candidate_cols;
  int spread;
};

void PrintTo(const Shape& s, std::ostream* out) {
  *out << s.rows << "x" << s.cols << " block, " << s.candidate_rows << "x" << s.candidate_cols
       << " candidates";
}

class ScoreKernelTest : public ::testing::TestWithParam<VectorUnit> {
 protected:
  void SetUp() override {
    // widest_ keeps the unit in use before the test so that TearDown can restore it for the tests
    // that follow.
    if (!VectorUnitAvailable(GetParam())) GTEST_SKIP() << "not on this machine";
    widest_ = CurrentVectorUnit();
    UseVectorUnit(GetParam());
  }
  void TearDown() override { UseVectorUnit(widest_); }

  VectorUnit widest_ = VectorUnit::kPortable;
};

// spread is the largest jitter of strip samples around the left block's; 0 gives exact copies.
const Shape kShapes[] = {
    {12, 12, 3, 37, 40},  // the default search
    {1, 1, 1, 1, 255},   {5, 3, 2, 9, 3},
    {7, 13, 1, 70, 20},  {40, 40, 2, 33, 255},  // sums reach the 16-bit ceiling
    {3, 31, 4, 64, 0},                          // exact copies: many ties at 0
    {6, 6, 2, 45, 60},   {4, 2, 3, 100, 255},   // every remainder of the columns by 4
};

// From the 16-bit planes, or from bytes where both blocks hold only colours
// inside their pictures.
TEST_P(ScoreKernelTest, AbsoluteDifferencesAddUpAndStopOnlyPastTheStop) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()) + 1);
  for (const Shape& s : kShapes) {
    for (const bool bytes : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(s) + (bytes ? " from bytes" : ""));
      Batch batch(rng, s.rows, s.cols, s.candidate_rows, s.candidate_cols, s.spread);
      if (bytes) batch.AddBytes();
      const std::int64_t stride = SumStride(s.candidate_cols);
      // The first half of the rows is added with no stop and the rest with each stop, so the sums
      // must carry over between calls.
      const std::int64_t split = s.rows / 2;
      // kCeiling + 1 is above any 16-bit sum and turns stopping off; a stop of 1 lets a vector
      // stop once all its sums are positive.
      for (const std::int32_t stop : {kCeiling + 1, 1, 300, 2000}) {
        // The entries past candidate_cols in each row of sums start at the ceiling, so where the
        // wide kernels read and write whole vectors there, those lanes already count as reaching
        // any stop.
        std::vector<std::int16_t> sums(static_cast<std::size_t>(s.candidate_rows * stride),
                                       kCeiling);
        for (std::int64_t a = 0; a < s.candidate_rows; ++a) {
          std::fill_n(sums.begin() + a * stride, s.candidate_cols, std::int16_t{0});
        }
        SumAbsoluteDifferences(batch.job, 0, split, kCeiling + 1, sums.data());
        SumAbsoluteDifferences(batch.job, split, s.rows, stop, sums.data());
        for (std::int64_t a = 0; a < s.candidate_rows; ++a) {
          for (std::int64_t k = 0; k < s.candidate_cols; ++k) {
            const std::int32_t full = batch.Absolute(a, k, 0, s.rows);
            const std::int32_t got = sums[a * stride + k];
            // A stopped vector only leaves rows out, so its sums can fall short of the full sum
            // but never pass it.
            EXPECT_LE(got, full) << a << "," << k;
            // A vector of candidates stops only once all of them reached the stop.
            if (got != full) {
              EXPECT_GE(got, stop) << a << "," << k << " stop " << stop;
            }
            if (stop > kCeiling) {
              EXPECT_EQ(got, full) << a << "," << k;
            }
          }
        }
      }
    }
  }
}

TEST_P(ScoreKernelTest, ScoresEqualThePlainSumsAndDropOnlyBeatenCandidates) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()) + 7);
  for (const Shape& s : kShapes) {
    SCOPED_TRACE(::testing::PrintToString(s));
    Batch batch(rng, s.rows, s.cols, s.candidate_rows, s.candidate_cols, s.spread);
    const std::size_t n = static_cast<std::size_t>(batch.Candidates());
    // Scores start at -1 so that any left unwritten fail the comparison, and lower bounds at 0 so
    // that none marks a candidate beaten in advance.
    std::vector<double> exact(n), scores(n, -1), lower(n, 0);
    for (std::int64_t a = 0; a < s.candidate_rows; ++a)
      for (std::int64_t k = 0; k < s.candidate_cols; ++k)
        exact[a * s.candidate_cols + k] = batch.Score(a, k);
    std::vector<std::int64_t> order;
    // One group for each kGroup columns of every candidate row, so every candidate lies in exactly
    // one group.
    for (std::int64_t a = 0; a < s.candidate_rows; ++a)
      for (std::int64_t k = 0; k < s.candidate_cols; k += kGroup)
        order.push_back(a * s.candidate_cols + k);
    for (const double start : {45.0, 1000.0, 0.0}) {
      batch.job.bound = start;
      // The same job is reused for each starting bound, with its largest useful sum derived from
      // that bound.
      batch.job.largest = LargestSumWithin(start, batch.job.count);
      batch.job.lower = lower.data();
      batch.job.order = order.data();
      batch.job.groups = static_cast<std::int64_t>(order.size());
      batch.job.scores = scores.data();
      ScoreCandidates(batch.job);
      double best = start;
      // The best score reachable is the starting bound or the least exact score, whichever is
      // lower; only candidates scoring above it may be dropped.
      for (double e : exact) best = std::min(best, e);
      for (std::size_t k = 0; k < n; ++k) {
        if (std::isinf(scores[k])) {
          // Dropped: it could never have been chosen.
          EXPECT_GT(exact[k], best) << k << " from " << start;
        } else {
          EXPECT_EQ(scores[k], exact[k]) << k << " from " << start;
        }
      }
    }
  }
}

// For one group at a time, or bounding along with each group as many of the
// candidates after it as the unit's widest vectors hold.
TEST_P(ScoreKernelTest, BoundsHoldEverySumTightlyAndAreZeroOnlyForExactMatches) {
  std::mt19937 rng(static_cast<unsigned>(GetParam()) + 11);
  for (const Shape& s : kShapes) {
    for (const bool many : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(s) + (many ? ", many groups" : ""));
      Batch batch(rng, s.rows, s.cols, s.candidate_rows, s.candidate_cols, s.spread);
      // With bound_many set, units that can sum 32 candidates at once may do so.
      batch.job.bound_many = many;
      const std::size_t n = static_cast<std::size_t>(batch.Candidates());
      // An upper of -1 marks a candidate not yet bounded; lower starts at 0 and each run keeps the
      // larger of the old and the new lower bound.
      std::vector<double> lower(n, 0), upper(n, -1);
      std::vector<std::int64_t> order;
      for (std::int64_t a = 0; a < s.candidate_rows; ++a)
        for (std::int64_t k = 0; k < s.candidate_cols; k += kGroup)
          order.push_back(a * s.candidate_cols + k);
      // Every other group listed first: a candidate is bounded (along with a
      // listed group, or in it) or left alone; then every group, and every
      // group from the last.
      std::vector<std::int64_t> listed;
      for (std::size_t g = 0; g < order.size(); g += 2) listed.push_back(order[g]);
      std::vector<std::int64_t> reversed(order.rbegin(), order.rend());
      // The three runs share lower and upper, so each later run also checks the bounds written by
      // the ones before.
      for (const auto* groups : {&listed, &order, &reversed}) {
        batch.job.order = groups->data();
        batch.job.groups = static_cast<std::int64_t>(groups->size());
        BoundCandidates(batch.job, lower.data(), upper.data());
        for (const std::int64_t first : *groups) {
          EXPECT_NE(upper[static_cast<std::size_t>(first)], -1) << first;
        }
        for (std::int64_t a = 0; a < s.candidate_rows; ++a) {
          for (std::int64_t k = 0; k < s.candidate_cols; ++k) {
            const std::size_t at = static_cast<std::size_t>(a * s.candidate_cols + k);
            if (upper[at] == -1) continue;
            const double sum = batch.Sum(a, k);
            EXPECT_LE(lower[at], sum) << a << "," << k;
            EXPECT_GE(upper[at], sum) << a << "," << k;
            // With a root error of 2^-10 and 144 pairs the margin is 2 * (2^-10 + 146 * 2^-23 +
            // 2^-40), about 2.0e-3, so the bounds lie at most about 4e-3 of the sum apart, within
            // 0.005.
            EXPECT_LE(upper[at] - lower[at], sum * 0.005) << a << "," << k;
            // Approximate roots of 0 are 0 in every unit, so only an exact match can have an upper
            // bound of 0.
            EXPECT_EQ(upper[at] == 0, sum == 0) << a << "," << k;
          }
        }
      }
      EXPECT_EQ(std::count(upper.begin(), upper.end(), -1), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Units, ScoreKernelTest,
                         ::testing::Values(VectorUnit::kPortable, VectorUnit::kAvx2,
                                           VectorUnit::kAvx512),
                         [](const ::testing::TestParamInfo<VectorUnit>& info) {
                           // gtest parameter names may hold only letters, digits and underscores,
                           // so hyphens are dropped from the unit's name.
                           std::string name = VectorUnitName(info.param);
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace matching
