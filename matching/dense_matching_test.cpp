/*
 * Holds the fast dense search to its plain reference and pins the rules of its parts. Random pairs
 * come from Noise and ShiftedLeft, and results are compared bit for bit with SameBits across every
 * vector unit the machine offers and several thread counts. Tests that switch units with
 * UseVectorUnit set the widest unit back at the end. Other tests fix the pixel cost, the sweeper's
 * row choices, recovery of a known shift, each check, the filling, the median and the refusals.
 */
#include "matching/dense_matching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "matching/dense_choice.h"
#include "matching/dense_costs.h"
#include "matching/dense_kernel.h"
#include "matching/fast_matching.h"

namespace matching {
namespace {

using panels::Picture;
using panels::Rgb;

// The same infinity that DenseMap uses for a pixel without an estimate.
constexpr float kNone = std::numeric_limits<float>::infinity();

// Red and green are quantised to `levels` evenly spaced values, and few levels make ties common.
// For example, 3 levels give 0, 127 and 255. Blue always takes any of 256 values.
Picture Noise(int w, int h, std::mt19937& rng, int levels = 256) {
  Picture p(w, h, 0);
  for (panels::Colour& c : p.pixels) {
    c = Rgb(int(rng() % levels) * 255 / (levels - 1), int(rng() % levels) * 255 / (levels - 1),
            int(rng() % 256));
  }
  return p;
}

// `from` moved `shift` pixels to the left, new columns from `fill`.
Picture ShiftedLeft(const Picture& from, int shift, const Picture& fill) {
  Picture p = from;
  for (int y = 0; y < from.height; ++y) {
    for (int x = 0; x < from.width; ++x) {
      // Pixel x takes from's pixel x + shift, so a positive shift places left pixel x's match
      // shift pixels to its left, which is disparity shift. Columns with no source come from
      // `fill`.
      const int source = x + shift;
      p.At(x, y) = source >= 0 && source < from.width ? from.At(source, y) : fill.At(x, y);
    }
  }
  return p;
}

// Comparing raw bits is stricter than ==: it tells 0 from -0 and matches infinities exactly.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Only the units VectorUnitAvailable reports, in the order portable, AVX2, AVX-512.
std::vector<VectorUnit> AvailableUnits() {
  std::vector<VectorUnit> units;
  for (VectorUnit u : {VectorUnit::kPortable, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
    if (VectorUnitAvailable(u)) units.push_back(u);
  }
  return units;
}

// Sixty rounds draw sizes, quantisation, the shift, sometimes a right picture of another size,
// sometimes negative colours, and every setting. This brings in one-pixel pictures, single
// disparities and even block sizes.
TEST(DenseMatching, FastEqualsPlainOnRandomPairsSettingsUnitsAndThreads) {
  const VectorUnit widest = CurrentVectorUnit();
  std::mt19937 rng(5);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
  for (int round = 0; round < 60; ++round) {
    const int w = pick(1, 40), h = pick(1, 14);
    const Picture left = Noise(w, h, rng, pick(0, 1) ? 3 : 256);
    Picture right = ShiftedLeft(left, pick(-3, 6), Noise(w, h, rng));
    if (pick(0, 3) == 0) right = Noise(pick(1, 45), pick(1, 16), rng);  // another size
    if (pick(0, 3) == 0) {
      // Negative colours too, as the outside and drawings give them.
      for (panels::Colour& c : right.pixels) c = pick(0, 5) == 0 ? -pick(1, 1 << 24) : c;
    }
    DenseSettings s;
    s.min_disparity = pick(-6, 4);
    s.num_disparities = pick(1, 20);
    s.block_width = pick(1, 9);
    s.block_height = pick(1, 7);
    s.lr_check = pick(-1, 2);
    // Uniqueness is 0 half the time, otherwise 1 to 30.
    s.uniqueness = pick(0, 1) * pick(1, 30);
    s.subpixel = pick(0, 1) == 1;
    s.fill = pick(0, 1) == 1;
    // The median is 0 half the time, otherwise 1, 3 or 5. A median of 1 is odd and so allowed.
    s.median = pick(0, 1) * (2 * pick(0, 2) + 1);
    const DenseMap plain = ComputeDenseMapPlain(left, right, s);
    for (const VectorUnit unit : AvailableUnits()) {
      UseVectorUnit(unit);
      for (const int threads : {1, 2, 3}) {
        const DenseMap fast = ComputeDenseMap(left, right, s, threads);
        EXPECT_TRUE(SameBits(fast.disparity, plain.disparity))
            << "round " << round << " unit " << VectorUnitName(unit) << " threads " << threads;
        EXPECT_TRUE(SameBits(fast.confidence, plain.confidence)) << "round " << round;
      }
      // Leaving out the confidence must not change a single disparity bit.
      const DenseMap bare = ComputeDenseMap(left, right, s, 2, Confidence::kLeftOut);
      EXPECT_TRUE(SameBits(bare.disparity, plain.disparity)) << "round " << round;
      EXPECT_TRUE(bare.confidence.empty());
    }
  }
  UseVectorUnit(widest);
}

// Compares the sweeper's row choices with the plain ones for two layouts.
TEST(DenseMatching, RowChoicesEqualThePlainOnesWhetherRowsAreKeptOrMadeAgain) {
  struct Layout {
    int width, height, levels, min_disparity, disparities, block_width, block_height;
  };
  // The second is wide enough for several groups of waiting pixels and
  // several vectors of disparities, with few colour levels for ties.
  for (const Layout& l : {Layout{23, 17, 256, -1, 7, 4, 5}, Layout{70, 9, 3, -5, 40, 3, 3}}) {
    std::mt19937 rng(11);
    const Picture left = Noise(l.width, l.height, rng, l.levels);
    const Picture right = ShiftedLeft(left, 2, Noise(l.width, l.height, rng, l.levels));
    DenseSettings s;
    s.min_disparity = l.min_disparity;
    s.num_disparities = l.disparities;
    s.block_width = l.block_width;
    s.block_height = l.block_height;
    std::vector<std::uint32_t> costs;
    RowChoices fast;
    // The largest kept-byte budget and a zero budget make the sweeper keep rows or make them
    // again. Starting at rows 0, 1 and 6 covers restarts part way down, as bands do.
    for (const std::size_t kept : {DenseSweeper::kMaxKeptBytes, std::size_t{0}}) {
      DenseSweeper rows(left, right, s, kept);
      for (const int first : {0, 1, 6}) {
        rows.Start(first);
        for (int y = first; y < left.height; ++y) {
          rows.Next(fast);
          PlainCostRow(left, right, s, y, costs);
          const RowChoices plain = PlainChoices(costs, left.width, right.width, s);
          EXPECT_EQ(fast.left, plain.left) << "width " << l.width << " row " << y;
          EXPECT_EQ(fast.right_best, plain.right_best) << "width " << l.width << " row " << y;
        }
      }
    }
  }
}

// Each expected cost is 16 times the colour distance, rounded. For example, (1, 1, 0) gives 16 x
// 1.4142 = 22.63, which rounds to 23, and (3, -4, 0) gives 16 x 5 = 80.
TEST(DenseMatching, PixelCostIsTheDistanceInSixteenthsRoundedToTheNearest) {
  const struct {
    std::int32_t dr, dg, db;
    std::uint16_t cost;
  } cases[] = {
      {0, 0, 0, 0},
      {1, 0, 0, 16},
      {1, 1, 0, 23},
      {1, 1, 1, 28},
      {3, -4, 0, 80},
      {-255, -255, -255, 7067},
      {510, 510, 510, 14134},
      // 16 sqrt(16392) = 2048.49994: single-precision arithmetic would round
      // it up.
      {128, 2, 2, 2048},
  };
  for (const auto& c : cases) EXPECT_EQ(PixelCost(c.dr, c.dg, c.db), c.cost) << c.dr;
}

// Checks that every available unit produces exactly PixelCost for each of the 65536 right pixels.
TEST(DenseMatching, EveryUnitMakesThePixelCostsOfItsReference) {
  // One left pixel against 65536 right pixels, every red and green level.
  constexpr int kWidth = 65536;
  Picture right(kWidth, 1, 0);
  // Right pixel i has red i % 256, and green and blue i / 256, so the row covers every red and
  // green pair.
  for (int i = 0; i < kWidth; ++i) right.At(i, 0) = Rgb(i % 256, i / 256, i / 256);
  ReversedRow reversed(kWidth);
  reversed.Take(right, 0);
  const VectorUnit widest = CurrentVectorUnit();
  for (const panels::Colour left : {Rgb(0, 0, 0), Rgb(255, 255, 255), Rgb(37, 200, 90)}) {
    // Disparity k looks at right pixel kWidth - 1 - k.
    const DenseRows rows{&left,  reversed.RedGreen(), reversed.Blue(), 1,
                         kWidth, 1 - kWidth,          kWidth};
    const panels::ColourParts l = panels::Split(left);
    for (const VectorUnit unit : AvailableUnits()) {
      UseVectorUnit(unit);
      std::vector<std::uint32_t> sums(kWidth, 0);
      std::vector<std::uint16_t> fresh(kWidth), stale(kWidth, 0);
      // With one row and sums starting at zero, the test expects each sum to be the bare pixel
      // cost. It counts every disparity where the sum differs from PixelCost.
      MoveColumns({rows, DenseRows{}, nullptr, sums.data(), fresh.data(), stale.data()});
      int wrong = 0;
      for (int k = 0; k < kWidth; ++k) {
        const panels::ColourParts r = panels::Split(right.At(kWidth - 1 - k, 0));
        wrong +=
            sums[std::size_t(k)] != PixelCost(l.red - r.red, l.green - r.green, l.blue - r.blue);
      }
      EXPECT_EQ(wrong, 0) << VectorUnitName(unit) << " " << left;
    }
  }
  UseVectorUnit(widest);
}

// A 4-pixel shift must be found exactly from column 8 on, where the 5-wide block and the shift
// both stay inside the pictures.
TEST(DenseMatching, FindsAWholeShiftAndNeverPrefersTheOutside) {
  std::mt19937 rng(7);
  const Picture left = Noise(60, 20, rng);
  const Picture right = ShiftedLeft(left, 4, Noise(60, 20, rng));  // the match lies 4 to the left
  DenseSettings s;
  s.min_disparity = 0;
  s.num_disparities = 12;
  s.block_width = s.block_height = 5;
  const DenseMap map = ComputeDenseMap(left, right, s, 2);
  for (int y = 0; y < 20; ++y) {
    for (int x = 8; x < 60; ++x) EXPECT_EQ(map.disparity[std::size_t(y) * 60 + x], 4.0f) << x;
    // Pixel 2 cannot look 4 to the left: only disparities 0 ... 2 are open to it.
    EXPECT_LE(map.disparity[std::size_t(y) * 60 + 2], 2.0f);
  }
}

TEST(DenseMatching, EachCheckHasItsRule) {
  // A flat picture: every disparity costs the same, so none is unique.
  const Picture flat(30, 8, Rgb(90, 90, 90));
  DenseSettings s;
  s.num_disparities = 6;
  s.block_width = s.block_height = 3;
  // Pixel 100 is row 3, column 10. Every disparity ties there and the smallest, 0, wins. With
  // uniqueness 10, no cost beats the others by 10%, so no estimate is left.
  EXPECT_EQ(ComputeDenseMap(flat, flat, s, 1).disparity[100], 0.0f);
  s.uniqueness = 10;
  EXPECT_EQ(ComputeDenseMap(flat, flat, s, 1).disparity[100], kNone);

  // A ramp whose right view lies 2.5 pixels to the left: whole disparities 2
  // and 3 tie, the parabola finds the half.
  Picture ramp(40, 6, 0), shifted(40, 6, 0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 40; ++x) {
      ramp.At(x, y) = Rgb(4 * x, 4 * x, 4 * x);
      shifted.At(x, y) = Rgb(4 * x + 10, 4 * x + 10, 4 * x + 10);
    }
  }
  DenseSettings r;
  r.num_disparities = 8;
  r.block_width = r.block_height = 1;
  // Index 140 is row 3, column 20. The tie goes to the smaller disparity, 2.
  EXPECT_EQ(ComputeDenseMap(ramp, shifted, r, 1).disparity[6 * 40 / 2 + 20], 2.0f);
  r.subpixel = true;
  EXPECT_EQ(ComputeDenseMap(ramp, shifted, r, 1).disparity[6 * 40 / 2 + 20], 2.5f);

  // Columns 20 ... 29 of the right view hold something else: the left pixels
  // that match there keep no estimate once checked both ways, and every
  // estimate that stays is the one found without the check.
  std::mt19937 rng(9);
  const Picture left = Noise(50, 10, rng);
  Picture right = ShiftedLeft(left, 3, Noise(50, 10, rng));
  const Picture other = Noise(50, 10, rng);
  for (int y = 0; y < 10; ++y) {
    for (int x = 20; x < 30; ++x) right.At(x, y) = other.At(x, y);
  }
  DenseSettings c;
  c.num_disparities = 10;
  c.block_width = c.block_height = 1;
  // The same pictures, matched first without the check and then with a tolerance of 0.
  const DenseMap open = ComputeDenseMap(left, right, c, 1);
  c.lr_check = 0;
  const DenseMap checked = ComputeDenseMap(left, right, c, 1);
  int dropped = 0;
  for (std::size_t k = 0; k < open.disparity.size(); ++k) {
    if (std::isfinite(checked.disparity[k])) {
      EXPECT_EQ(checked.disparity[k], open.disparity[k]) << k;
    } else {
      ++dropped;
    }
  }
  // At least 30 pixels must lose their estimate.
  EXPECT_GT(dropped, 30);
  // Row 5, column 40 matches column 37, outside the replaced columns, so it keeps disparity 3.
  EXPECT_EQ(checked.disparity[5 * 50 + 40], 3.0f);
}

TEST(DenseMatching, FillTakesTheBackgroundAndTheMedianTheMiddle) {
  const struct {
    std::vector<float> row, filled;
  } cases[] = {
      {{1, kNone, kNone, 5, kNone}, {1, 1, 1, 5, 5}},
      {{kNone, 3, kNone, 2}, {3, 3, 2, 2}},
      {{kNone, kNone}, {kNone, kNone}},
  };
  for (const auto& c : cases) {
    DenseSettings s;
    s.fill = true;
    DenseMap map{int(c.row.size()), 1, c.row, std::vector<float>(c.row.size())};
    FinishMap(s, map);
    EXPECT_TRUE(SameBits(map.disparity, c.filled));
  }
  DenseSettings m;
  m.median = 3;
  DenseMap map{3, 3, {1, 2, 3, 4, 100, 6, 7, 8, kNone}, std::vector<float>(9)};
  FinishMap(m, map);
  // Centre: 1 2 3 4 100 6 7 8 -> the lower middle, 4; a corner of 1 2 4 100 -> 2.
  EXPECT_EQ(map.disparity[4], 4.0f);
  EXPECT_EQ(map.disparity[0], 2.0f);
  // A pixel without an estimate keeps none, since the median does not fill.
  EXPECT_EQ(map.disparity[8], kNone);
}

TEST(DenseMatching, RefusesSettingsOutOfRange) {
  const struct {
    DenseSettings settings;
    const char* reason;
  } cases[] = {
      {{0, 0, 9, 9, -1, 0, false, false, 0}, "the number of disparities must be from 1 to 1024"},
      {{0, 64, 0, 9, -1, 0, false, false, 0}, "the block width must be from 1 to 255"},
      {{0, 64, 9, 256, -1, 0, false, false, 0}, "the block height must be from 1 to 255"},
      {{-2000, 64, 9, 9, -1, 0, false, false, 0}, "the smallest disparity must be from -1024"},
      {{0, 64, 9, 9, -2, 0, false, false, 0}, "the left-right check must be from -1"},
      {{0, 64, 9, 9, -1, 0, false, false, 4}, "the median must be an odd number of pixels"},
  };
  const Picture p(4, 4, 0);
  for (const auto& c : cases) {
    EXPECT_NE(DenseRefusal(c.settings).find(c.reason), std::string::npos)
        << DenseRefusal(c.settings);
    EXPECT_THROW(ComputeDenseMap(p, p, c.settings, 1), std::invalid_argument);
  }
  // The default settings are accepted.
  EXPECT_EQ(DenseRefusal(DenseSettings{}), "");
}

}  // namespace
}  // namespace matching
