#include "matching/fast_matching.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "matching/block_matching.h"
#include "matching/disparity_grid.h"

namespace matching {
namespace {

using panels::Colour;
using panels::Panel;
using panels::Picture;
using panels::Rgb;

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr panels::TwipsPerPixel kScale{15, 15};

std::vector<VectorUnit> AvailableUnits() {
  std::vector<VectorUnit> units;
  for (VectorUnit u : {VectorUnit::kPortable, VectorUnit::kAvx2, VectorUnit::kAvx512}) {
    if (VectorUnitAvailable(u)) units.push_back(u);
  }
  return units;
}

class FastMatchingTest : public ::testing::Test {
 protected:
  void SetUp() override { widest_ = CurrentVectorUnit(); }
  void TearDown() override { UseVectorUnit(widest_); }

  // Both forms on one input at the left panel's factors, with every vector
  // unit: the same disparity, the same acceptance, or the same refusal.
  static void ExpectSame(const Panel& l, const Panel& r, BlockPosition at, BlockParameters p,
                         const FastSearch& search = FastSearch()) {
    const SearchSettings settings{p, l.Scale()};
    bool refused = false;
    Match plain;
    try {
      plain = FindDisparity(l, r, at, settings);
    } catch (const std::invalid_argument&) {
      refused = true;
    }
    for (VectorUnit unit : AvailableUnits()) {
      UseVectorUnit(unit);
      SCOPED_TRACE(testing::Message()
                   << VectorUnitName(unit) << " x " << at.x << " y " << at.y << " bw " << p.bw
                   << " bh " << p.bh << " rx " << p.rx << " ry " << p.ry);
      if (refused) {
        EXPECT_THROW(search(l, r, at, settings), std::invalid_argument);
        continue;
      }
      const Match fast = search(l, r, at, settings);
      EXPECT_EQ(fast.disparity, plain.disparity);
      EXPECT_EQ(fast.accepted, plain.accepted);
    }
  }

  VectorUnit widest_ = VectorUnit::kPortable;
};

// Pictures with few colours (many exact ties) or full noise, the right one a
// shifted copy with a little noise, panels larger or smaller than their
// pictures, and a few boxes drawn on both.
struct RandomPair {
  Panel left, right;

  RandomPair(std::mt19937& rng, panels::TwipsPerPixel f) {
    const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
    const int palette = pick(0, 1) ? 3 : 256;
    const auto colour = [&] {
      return Rgb(pick(0, palette - 1) * 255 / (palette - 1), pick(0, 2) * 100, pick(0, 255));
    };
    const int w = pick(1, 30), h = pick(1, 20);
    auto l = std::make_shared<Picture>(w, h, 0);
    for (Colour& c : l->pixels) c = colour();
    const int rw = pick(1, 36), rh = pick(1, 24), shift = pick(-4, 4), lift = pick(-1, 1);
    auto r = std::make_shared<Picture>(rw, rh, 0);
    for (int py = 0; py < rh; ++py) {
      for (int px = 0; px < rw; ++px) {
        const int sx = px + shift, sy = py + lift;
        const bool copy = sx >= 0 && sx < w && sy >= 0 && sy < h && pick(0, 9) > 0;
        r->At(px, py) = copy ? l->At(sx, sy) : colour();
      }
    }
    const auto size = [&](int pixels, int factor) {
      return std::max(0, pixels * factor + pick(-2 * factor, 2 * factor));
    };
    left = Panel(f, 0, 0, size(w, f.x), size(h, f.y));
    right = Panel(f, 0, 0, size(rw, f.x), size(rh, f.y));
    left.SetPicture(l);
    right.SetPicture(r);
    for (Panel* p : {&left, &right}) {
      for (int k = pick(0, 3); k > 0; --k) {
        p->Line(pick(-50, 500), pick(-50, 400), pick(-50, 500), pick(-50, 400), colour(),
                pick(0, 1) ? panels::BoxStyle::kFilled : panels::BoxStyle::kOutline);
      }
    }
  }
};

TEST_F(FastMatchingTest, EqualsThePlainSearchOnRandomPairsAndSettings) {
  std::mt19937 rng(2024);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
  const panels::TwipsPerPixel factors[] = {{15, 15}, {12, 12}, {8, 8}, {15, 12},
                                           {8, 15},  {1, 1},   {7, 3}};
  for (int pair = 0; pair < 160; ++pair) {
    const panels::TwipsPerPixel f = factors[pair % std::size(factors)];
    const RandomPair p(rng, f);
    for (int call = 0; call < 12; ++call) {
      // Sizes around whole pixels, sometimes off by a few units, sometimes 0 or negative.
      const auto setting = [&](int pixels, int factor) {
        const int v = pixels * factor + (pick(0, 2) == 0 ? pick(-factor + 1, factor - 1) : 0);
        return pick(0, 15) == 0 ? pick(-20, 0) : v;
      };
      const std::int32_t bw = setting(pick(1, 6), f.x), bh = setting(pick(1, 6), f.y);
      const std::int32_t rx = setting(pick(0, 5), f.x), ry = setting(pick(0, 2), f.y);
      // Blocks anywhere near or across every edge, on the grid or off it.
      const std::int32_t x = pick(-3 * f.x, p.left.ScaleWidth() + 3 * f.x);
      const std::int32_t y = pick(-3 * f.y, p.left.ScaleHeight() + 3 * f.y);
      ExpectSame(p.left, p.right, {x, y}, {bw, bh, rx, ry});
    }
  }
}

TEST_F(FastMatchingTest, EqualsThePlainSearchAtSettingsThatDoNotFitWholePixels) {
  std::mt19937 rng(7);
  const RandomPair p(rng, {15, 15});
  // 277 across gives 37 candidates from x - 277; 187 wide gives 13 columns.
  for (std::int32_t x : {1, 16, 151, 301}) {
    ExpectSame(p.left, p.right, {x, 1}, {187, 180, 277, 15});
    ExpectSame(p.left, p.right, {x, 16}, {180, 187, 270, 22});
    ExpectSame(p.left, p.right, {x, 1}, {180, 180, 0, 0});
    ExpectSame(p.left, p.right, {x, 1}, {0, 180, 270, 15});
    ExpectSame(p.left, p.right, {x, 1}, {180, -15, 270, 15});
    ExpectSame(p.left, p.right, {x, 1}, {180, 180, -1, 15});
  }
}

TEST_F(FastMatchingTest, EqualsThePlainSearchWhereSingleFloatsRound) {
  // Beyond 2^24 units the sample coordinates round to coarser steps, so
  // neighbouring samples may read the same pixel or skip one.
  std::mt19937 rng(11);
  auto picture = std::make_shared<Picture>(64, 8, 0);
  for (Colour& c : picture->pixels) c = Rgb(rng() % 256, rng() % 256, rng() % 256);
  Panel wide({1, 1}, 0, 0, kMax, 8);
  wide.SetPicture(picture);
  wide.Line(33554000, 0, 33554500, 3, Rgb(9, 9, 9), panels::BoxStyle::kFilled);
  wide.Line(33554410, 1, 33554470, 5, Rgb(200, 9, 9), panels::BoxStyle::kOutline);
  for (std::int32_t x : {16777200, 33554400, 33554431, kMax - 40, kMax - 3}) {
    ExpectSame(wide, wide, {x, 1}, {7, 3, 9, 1});
    ExpectSame(wide, wide, {x, 0}, {5, 2, 40, 2});
  }
}

TEST_F(FastMatchingTest, EqualsThePlainSearchWithWideSearchesLargeBlocksAndNearTies) {
  // A pattern repeating every 4 pixels: several candidates tie exactly, and
  // the copy changes a few samples by one step in each channel, so other
  // candidates lose by the smallest differences there are. Wide searches need
  // several vectors of candidates per row; large blocks push the 16-bit
  // absolute differences to their ceiling.
  std::mt19937 rng(5);
  const panels::TwipsPerPixel factors[] = {{15, 15}, {12, 8}, {7, 3}};
  for (const panels::TwipsPerPixel f : factors) {
    auto l = std::make_shared<Picture>(120, 40, 0);
    for (int py = 0; py < l->height; ++py) {
      for (int px = 0; px < l->width; ++px) {
        l->At(px, py) = Rgb(px % 4 * 80, py % 3 * 120, (px + py) % 4 == 0 ? 255 : 0);
      }
    }
    auto r = std::make_shared<Picture>(*l);
    for (int k = 0; k < 30; ++k) {
      Colour& c = r->At(static_cast<int>(rng() % 120), static_cast<int>(rng() % 40));
      c ^= Rgb(1, 1, 1);
    }
    Panel left(f, 0, 0, 120 * f.x, 40 * f.y), right(f, 0, 0, 120 * f.x, 40 * f.y);
    left.SetPicture(l);
    right.SetPicture(r);
    for (const auto& [px, py, bw, bh, rx, ry] :
         {std::array{30, 10, 6, 5, 40, 2}, std::array{50, 2, 40, 30, 12, 1},
          std::array{0, 0, 64, 40, 24, 0}, std::array{100, 20, 9, 9, 35, 3}}) {
      ExpectSame(left, right, {px * f.x + 1, py * f.y + 1},
                 {bw * f.x, bh * f.y, rx * f.x, ry * f.y});
    }
  }
}

TEST_F(FastMatchingTest, EqualsThePlainSearchWithBlocksTooLargeForTightBounds) {
  // Past 65536 sample pairs a block's sums are bounded by absolute
  // differences alone. The top rows are flat, so every candidate matches
  // exactly there; below, only the right view's shift matches, and the
  // candidates before it in visiting order must not pass for exact matches.
  const panels::TwipsPerPixel f{1, 1};
  auto l = std::make_shared<Picture>(320, 260, 0);
  std::mt19937 rng(29);
  for (int y = 0; y < l->height; ++y) {
    const Colour flat = Rgb(rng() % 256, rng() % 256, rng() % 256);
    for (int x = 0; x < l->width; ++x) {
      l->At(x, y) = y < 90 ? flat : Rgb(rng() % 256, rng() % 256, rng() % 256);
    }
  }
  auto r = std::make_shared<Picture>(*l);
  for (int y = 0; y < l->height; ++y) {
    for (int x = 0; x < l->width; ++x) r->At(x, y) = l->At(std::min(x + 1, l->width - 1), y);
  }
  Panel left(f, 0, 0, 320, 260), right(f, 0, 0, 320, 260);
  left.SetPicture(l);
  right.SetPicture(r);
  ExpectSame(left, right, {10, 0}, {300, 250, 2, 0});
  ExpectSame(left, right, {10, 0}, {300, 230, 3, 1});
  EXPECT_EQ(FindDisparity(left, right, {10, 0}, {{300, 250, 2, 0}, f}).disparity, -1);
}

TEST_F(FastMatchingTest, EqualsThePlainSearchOnColoursOutsideTheUsualRange) {
  // Negative and oversized colour values split into components that may be
  // negative themselves; they turn up in pictures and in drawings, in rows
  // that also hold ordinary colours or only such values.
  const Colour odd[] = {-1, -2, -257, -65536, kMin, kMax, 0x1000000, Rgb(255, 255, 255), 0};
  std::mt19937 rng(13);
  for (int pair = 0; pair < 20; ++pair) {
    auto l = std::make_shared<Picture>(12, 6, 0);
    auto r = std::make_shared<Picture>(12, 6, 0);
    const int kind = pair % 3;  // all odd, mixed, ordinary with odd drawings
    for (Picture* pic : {l.get(), r.get()}) {
      for (Colour& c : pic->pixels) {
        const Colour ordinary = Rgb(rng() % 256, rng() % 256, rng() % 256);
        const Colour unusual = odd[rng() % std::size(odd)];
        c = kind == 0 || (kind == 1 && rng() % 2) ? unusual : ordinary;
      }
    }
    Panel left(kScale, 0, 0, 180, 90), right(kScale, 0, 0, 180, 90);
    left.SetPicture(l);
    right.SetPicture(r);
    if (kind == 2) {
      left.Line(30, 15, 90, 45, odd[rng() % std::size(odd)], panels::BoxStyle::kFilled);
      right.Line(45, 0, 150, 75, odd[rng() % std::size(odd)], panels::BoxStyle::kOutline);
    }
    for (std::int32_t x : {1, 46, 91, 151}) {
      ExpectSame(left, right, {x, 16}, {45, 45, 60, 15});
      ExpectSame(left, right, {x, 1}, {30, 60, 45, 0});
    }
  }
}

TEST_F(FastMatchingTest, EqualsThePlainSearchOnCopiesFlatAndSaturatedPictures) {
  // Content where many candidates score exactly 0 or within the smallest
  // steps of it: a right view that is a copy, whole-pixel shifts, flat
  // colours, saturated regions, and copies with a single sample changed.
  std::mt19937 rng(17);
  const auto random = [&] { return Rgb(rng() % 256, rng() % 256, rng() % 256); };
  const auto make = [](int w, int h, auto colour_at) {
    auto p = std::make_shared<Picture>(w, h, 0);
    for (int py = 0; py < h; ++py) {
      for (int px = 0; px < w; ++px) p->At(px, py) = colour_at(px, py);
    }
    return p;
  };
  auto textured = make(40, 24, [&](int, int) { return random(); });
  auto saturated = make(40, 24, [&](int px, int py) {
    if (px > 14 && px < 22 && py > 6 && py < 14) return random();
    return py < 8 ? Rgb(255, 255, 255) : py < 16 ? Rgb(0, 0, 0) : Rgb(255, 0, 255);
  });
  const auto shifted = [&](const std::shared_ptr<Picture>& from, int by) {
    return make(from->width, from->height, [&](int px, int py) {
      return from->At(std::clamp(px + by + py / 8, 0, from->width - 1), py);
    });
  };
  // Noise repeating every 10 columns, and a right view that is its shifted
  // copy in rows 8 to 10 and its shifted negative elsewhere: for a block at
  // row 8, candidates 10 columns apart match its first rows exactly and the
  // rest as badly as noise can.
  auto repeating = make(40, 24, [&](int px, int py) { return textured->At(px % 10, py); });
  auto negative = make(40, 24, [&](int px, int py) {
    const Colour c = repeating->At(std::min(px + 2, 39), py);
    return py >= 8 && py <= 10 ? c : Rgb(255, 255, 255) - c;
  });
  const auto changed = [](const std::shared_ptr<Picture>& from, int px, int py) {
    auto p = std::make_shared<Picture>(*from);
    p->At(px, py) ^= Rgb(1, 0, 0);
    return p;
  };
  struct Case {
    const char* what;
    std::shared_ptr<Picture> left, right;
  };
  const Case cases[] = {
      {"copy", textured, textured},
      {"shifted copy", textured, shifted(textured, 2)},
      {"copy with one sample changed", textured, changed(textured, 9, 9)},
      {"flat black", std::make_shared<Picture>(40, 24, 0), std::make_shared<Picture>(40, 24, 0)},
      {"flat white against a smaller flat white",
       std::make_shared<Picture>(40, 24, Rgb(255, 255, 255)),
       std::make_shared<Picture>(30, 20, Rgb(255, 255, 255))},
      {"flat, one step apart", std::make_shared<Picture>(40, 24, Rgb(90, 90, 90)),
       std::make_shared<Picture>(40, 24, Rgb(90, 91, 90))},
      {"saturated, shifted", saturated, shifted(saturated, 3)},
      {"saturated, shifted, one sample changed", saturated, changed(shifted(saturated, 3), 18, 10)},
      {"repeating noise against its negative, the first rows of a block matching", repeating,
       negative},
  };
  for (const panels::TwipsPerPixel f :
       {panels::TwipsPerPixel{15, 15}, panels::TwipsPerPixel{4, 3}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      Panel left(f, 0, 0, c.left->width * f.x, c.left->height * f.y);
      Panel right(f, 0, 0, c.left->width * f.x, c.left->height * f.y);
      left.SetPicture(c.left);
      right.SetPicture(c.right);
      for (const auto& [px, py, bw, bh, rx, ry] :
           {std::array{0, 0, 6, 6, 9, 1}, std::array{8, 8, 6, 6, 9, 1},
            std::array{8, 8, 12, 12, 9, 1}, std::array{12, 4, 4, 8, 30, 0},
            std::array{30, 16, 12, 12, 18, 3}, std::array{17, 9, 3, 3, 2, 2},
            std::array{2, 2, 1, 1, 40, 1}}) {
        ExpectSame(left, right, {px * f.x + 1, py * f.y + 1},
                   {bw * f.x, bh * f.y, rx * f.x, ry * f.y});
      }
      const SearchSettings grid{{6 * f.x, 6 * f.y, 9 * f.x, f.y}, f};
      const auto plain = ComputeDisparityGrid(left, right, grid, 1, FindDisparity);
      const auto fast = ComputeDisparityGrid(left, right, grid, 2, FindDisparityFast);
      ASSERT_EQ(fast.size(), plain.size());
      for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(fast[k].disparity, plain[k].disparity) << k;
        EXPECT_EQ(fast[k].accepted, plain[k].accepted) << k;
      }
    }
  }
}

TEST_F(FastMatchingTest, EqualsThePlainSearchWhereBlocksAreReadAsBytes) {
  // Blocks and strips of candidates inside pictures with nothing drawn over
  // them are compared from byte planes: block widths of every remainder by 4,
  // strips that end at the last column or the last row of the right picture
  // (read on into the next row or the planes' padding), and pairs where one
  // picture holds a negative colour or a drawing, which keep the 16-bit planes.
  std::mt19937 rng(29);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<>(lo, hi)(rng); };
  const int w = 150, h = 40;
  auto l = std::make_shared<Picture>(w, h, 0);
  for (Colour& c : l->pixels) c = Rgb(pick(0, 255), pick(0, 255), pick(0, 255));
  auto r = std::make_shared<Picture>(w, h, 0);
  for (int py = 0; py < h; ++py) {
    for (int px = 0; px < w; ++px) {
      const Colour from = l->At(std::clamp(px - 3, 0, w - 1), std::min(py + 1, h - 1));
      r->At(px, py) = pick(0, 3) ? from : Rgb(pick(0, 255), pick(0, 255), pick(0, 255));
    }
  }
  auto negative = std::make_shared<Picture>(*r);
  negative->At(5, 5) = -1;
  for (int pair = 0; pair < 3; ++pair) {
    Panel left(kScale, 0, 0, w * kScale.x, h * kScale.y);
    Panel right(kScale, 0, 0, w * kScale.x, h * kScale.y);
    left.SetPicture(l);
    right.SetPicture(pair == 1 ? negative : r);
    if (pair == 2) right.Line(300, 150, 900, 300, Rgb(9, 9, 9), panels::BoxStyle::kOutline);
    for (int call = 0; call < 60; ++call) {
      const int bw = pick(1, 13), bh = pick(1, 6), rx = pick(0, 45), ry = pick(0, 2);
      // Mostly inside, the strip often up to the last column or row.
      const int px = pick(0, 2) ? pick(rx, w - bw - rx) : w - bw - rx;
      const int py = pick(0, 2) ? pick(ry, h - bh - ry) : h - bh - ry;
      if (px < 0 || py < 0) continue;
      ExpectSame(left, right, {px * kScale.x + 1, py * kScale.y + 1},
                 {bw * kScale.x, bh * kScale.y, rx * kScale.x, ry * kScale.y});
    }
  }
}

TEST_F(FastMatchingTest, FollowsEveryChangeOfPictureAndDrawing) {
  // A run's search keeps each picture's split planes; a new picture, a
  // drawing and an erased drawing must all be seen by its next search.
  const FastSearch search;
  std::mt19937 rng(23);
  const auto noise = [&](int w, int h) {
    auto p = std::make_shared<Picture>(w, h, 0);
    for (Colour& c : p->pixels) c = Rgb(rng() % 256, rng() % 256, rng() % 256);
    return p;
  };
  Panel left(kScale, 0, 0, 40 * 15, 20 * 15), right(kScale, 0, 0, 40 * 15, 20 * 15);
  left.SetPicture(noise(40, 20));
  right.SetPicture(left.GetPicture());
  const auto expect_same = [&] {
    for (std::int32_t x : {1, 91, 181, 451}) {
      ExpectSame(left, right, {x, 46}, {90, 90, 90, 15}, search);
    }
  };
  expect_same();
  right.SetPicture(noise(40, 20));
  expect_same();
  right.SetPicture(left.GetPicture());
  right.Line(100, 40, 300, 200, Rgb(255, 0, 0), panels::BoxStyle::kFilled);
  expect_same();
  right.Cls();
  left.Line(0, 0, 200, 100, Rgb(0, 255, 0), panels::BoxStyle::kOutline);
  expect_same();
  left.Cls();
  left.SetPicture(noise(30, 25));
  expect_same();
}

TEST_F(FastMatchingTest, FarCoordinatesNeitherWrapNorTakeLong) {
  std::mt19937 rng(3);
  const RandomPair p(rng, {15, 15});
  for (std::int32_t x : {kMin, kMin + 1, -1, 1, kMax - 1, kMax}) {
    ExpectSame(p.left, p.right, {x, 1}, {15, 15, 1000, 0});
    ExpectSame(p.left, p.right, {1, x}, {15, 30, 45, 45});
  }
  // Far deviations: every candidate beyond the right panel scores the same,
  // so the search costs no more than the panel is wide.
  auto dark = std::make_shared<Picture>(10, 10, Rgb(60, 60, 60));
  dark->At(7, 4) = 0;
  Panel black(kScale, 0, 0, 150, 150);
  Panel grey(kScale, 0, 0, 150, 150);
  Panel white(kScale, 0, 0, 150, 150);
  black.SetPicture(std::make_shared<Picture>(10, 10, 0));
  grey.SetPicture(dark);
  white.SetPicture(std::make_shared<Picture>(10, 10, Rgb(255, 255, 255)));
  for (VectorUnit unit : AvailableUnits()) {
    UseVectorUnit(unit);
    const SearchSettings far{{15, 15, kMax, kMax}, kScale};
    // A black sample against the outside (distance 1) beats grey (about 104)
    // but not black itself: pixel 7 of row 4 is found from any distance. The
    // candidates lie at 1 - kMax + 15k, which is 114 in that pixel.
    const Match found = FindDisparityFast(black, grey, {1, 61}, far);
    EXPECT_EQ(found.disparity, 113);
    EXPECT_TRUE(found.accepted);
    // Black against the outside beats black against white: the first
    // candidate lies outside and ties with every later outside one, so it wins.
    const Match outside = FindDisparityFast(black, white, {1, 1}, far);
    EXPECT_EQ(outside.disparity, -kMax);
    EXPECT_TRUE(outside.accepted);
  }
}

TEST_F(FastMatchingTest, GridWithTheFastSearchEqualsThePlainOneForEveryThreadCount) {
  for (const panels::TwipsPerPixel f :
       {panels::TwipsPerPixel{15, 15}, panels::TwipsPerPixel{12, 8}}) {
    std::mt19937 rng(f.x);
    const RandomPair p(rng, f);
    const SearchSettings settings{{4 * f.x, 3 * f.y, 5 * f.x + 2, f.y}, f};
    const auto plain = ComputeDisparityGrid(p.left, p.right, settings, 1, FindDisparity);
    for (int threads : {1, 2, 3}) {
      const auto fast = ComputeDisparityGrid(p.left, p.right, settings, threads, FindDisparityFast);
      ASSERT_EQ(fast.size(), plain.size());
      for (std::size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(fast[k].disparity, plain[k].disparity) << k << " threads " << threads;
        EXPECT_EQ(fast[k].accepted, plain[k].accepted) << k << " threads " << threads;
      }
    }
  }
}

TEST_F(FastMatchingTest, ManyRunsAtOnceGiveTheMapsEachGivesAlone) {
  // More pictures in use at once than a search keeps planes for: runs with a
  // search each, and runs that share one search (whose planes are dropped
  // and split again while other threads read them).
  constexpr int kRuns = 8;
  struct Run {
    Panel left, right;
    std::vector<BlockResult> alone;
  };
  std::vector<Run> runs;
  const SearchSettings settings{{12 * 15, 12 * 15, 18 * 15, 15}, kScale};
  std::mt19937 rng(41);
  for (int k = 0; k < kRuns; ++k) {
    const int w = 90 + 7 * k, h = 50 + 3 * k;
    auto l = std::make_shared<Picture>(w, h, 0);
    for (Colour& c : l->pixels) c = Rgb(rng() % 256, rng() % 256, rng() % 256);
    auto r = std::make_shared<Picture>(w, h, 0);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) r->At(x, y) = l->At(std::min(w - 1, x + k + 1), y);
    }
    Run run{Panel(kScale, 0, 0, w * 15, h * 15), Panel(kScale, 0, 0, w * 15, h * 15), {}};
    run.left.SetPicture(l);
    run.right.SetPicture(r);
    run.alone = ComputeDisparityGrid(run.left, run.right, settings, 1, FindDisparity);
    runs.push_back(std::move(run));
  }
  for (const bool shared : {false, true}) {
    const FastSearch one_search;
    for (int round = 0; round < 3; ++round) {
      std::vector<std::vector<BlockResult>> maps(kRuns);
      std::vector<std::thread> threads;
      for (int k = 0; k < kRuns; ++k) {
        threads.emplace_back([&, k] {
          const BlockSearch search = shared ? one_search : FastSearch();
          maps[k] = ComputeDisparityGrid(runs[k].left, runs[k].right, settings, 2, search);
        });
      }
      for (std::thread& t : threads) t.join();
      for (int k = 0; k < kRuns; ++k) {
        ASSERT_EQ(maps[k].size(), runs[k].alone.size());
        for (std::size_t b = 0; b < maps[k].size(); ++b) {
          EXPECT_EQ(maps[k][b].disparity, runs[k].alone[b].disparity)
              << "run " << k << " block " << b << " shared " << shared;
          EXPECT_EQ(maps[k][b].accepted, runs[k].alone[b].accepted);
        }
      }
    }
  }
}

TEST_F(FastMatchingTest, OnlyAvailableUnitsCanBePinned) {
  EXPECT_TRUE(VectorUnitAvailable(VectorUnit::kPortable));
  EXPECT_TRUE(VectorUnitAvailable(CurrentVectorUnit()));
  for (VectorUnit unit : {VectorUnit::kAvx2, VectorUnit::kAvx512}) {
    if (!VectorUnitAvailable(unit)) {
      EXPECT_THROW(UseVectorUnit(unit), std::invalid_argument);
    }
  }
}

}  // namespace
}  // namespace matching
