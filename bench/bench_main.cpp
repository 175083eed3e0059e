// Times the plain and the fast block search, the square-root bound, one
// against two threads and OpenCV's block matcher, and prints the ratios.
// Not a test: run it by hand from a release build.
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "bench/opencv_peer.h"
#include "bench/sqrt_throughput.h"
#include "bench/stereo_pairs.h"
#include "bench/stopwatch.h"
#include "bench/window_run.h"
#include "matching/matching.h"

namespace bench {
namespace {

using matching::BlockParameters;
using matching::BlockResult;

// Blocks of the plain search timed on a big pair: a band across the middle,
// from which the whole grid is extrapolated per sample pair.
constexpr int kBandRows = 2;
constexpr std::int64_t kFullLiteralPairs = 40'000'000;

struct Grid {
  panels::Panel left, right;
  BlockParameters p;
  std::int64_t blocks = 0;
  std::int64_t pairs_per_block = 0;
  std::int64_t pairs() const { return blocks * pairs_per_block; }
};

constexpr panels::TwipsPerPixel kFactors{15, 15};

Grid GridFor(const StereoPair& pair) {
  const panels::TwipsPerPixel f = kFactors;
  Grid g{PanelShowing(pair.left, f), PanelShowing(pair.right, f), {}, 0, 0};
  // A run sizes both panels to the left picture.
  g.right.SetWidth(g.left.Width());
  g.right.SetHeight(g.left.Height());
  g.p = matching::ConvertSettings({"12", "12", "18", "1"}, f).parameters;
  g.blocks = matching::GridBlockCount(g.left.ScaleWidth(), g.left.ScaleHeight(), g.p);
  g.pairs_per_block = matching::CandidatesAlong(g.p.rx, f.x) *
                      matching::CandidatesAlong(g.p.ry, f.y) * matching::SamplesAlong(g.p.bw, f.x) *
                      matching::SamplesAlong(g.p.bh, f.y);
  return g;
}

// A search over whole rows of blocks starting at row `first`.
std::vector<BlockResult> Rows(const Grid& g, std::int64_t first, std::int64_t count,
                              const matching::BlockSearch& search) {
  const matching::GridAxis rows{g.left.ScaleHeight(), g.p.bh};
  const matching::GridAxis cols{g.left.ScaleWidth(), g.p.bw};
  std::vector<BlockResult> out;
  for (std::int64_t r = first; r < std::min(first + count, rows.Count()); ++r) {
    for (std::int64_t c = 0; c < cols.Count(); ++c) {
      const matching::BlockPosition at{cols.At(c), rows.At(r)};
      const matching::Match match = search(g.left, g.right, at, {g.p, kFactors});
      out.push_back({at.x, at.y, match.disparity, match.accepted});
    }
  }
  return out;
}

bool Same(const std::vector<BlockResult>& a, const std::vector<BlockResult>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (a[k].disparity != b[k].disparity || a[k].accepted != b[k].accepted) return false;
  }
  return true;
}

void Line(const char* what, double seconds, std::int64_t pairs, const char* note = "") {
  std::printf("  %-34s %10.2f ms  %7.3f ns/pair  %s\n", what, seconds * 1e3, seconds * 1e9 / pairs,
              note);
}

void Measure(const StereoPair& pair, double seconds_per_sqrt) {
  const Grid g = GridFor(pair);
  std::printf("\n%s, %d x %d pixels, settings 12 12 18 1: %lld blocks, %.1f M sample pairs\n",
              pair.name.c_str(), pair.left->width, pair.left->height,
              static_cast<long long>(g.blocks), g.pairs() / 1e6);

  // The plain search: the whole grid when affordable, else a band across the middle.
  const std::int64_t grid_rows = matching::GridAxis{g.left.ScaleHeight(), g.p.bh}.Count();
  const bool whole = g.pairs() <= kFullLiteralPairs;
  const std::int64_t first = whole ? 0 : grid_rows / 2;
  const std::int64_t count = whole ? grid_rows : kBandRows;
  std::vector<BlockResult> literal_rows;
  const double band = MedianSeconds(
      whole ? 3 : 1, [&] { literal_rows = Rows(g, first, count, matching::FindDisparity); });
  const std::int64_t band_pairs =
      static_cast<std::int64_t>(literal_rows.size()) * g.pairs_per_block;
  const double literal = band / band_pairs * g.pairs();
  const bool same = Same(literal_rows, Rows(g, first, count, matching::FindDisparityFast));

  const auto fast = [&](int threads) {
    return MedianSeconds(7, [&] {
      matching::ComputeDisparityGrid(g.left, g.right, {g.p, kFactors}, threads,
                                     matching::FindDisparityFast);
    });
  };
  const double one = fast(1);
  const double two = fast(2);
  const double bound = seconds_per_sqrt * g.pairs();

  Line(whole ? "plain search, 1 thread" : "plain search, 1 thread (from a band)", literal,
       g.pairs());
  Line("fast search, 1 thread", one, g.pairs(),
       same ? "(same map as the plain search)" : "(MAPS DIFFER)");
  Line("fast search, 2 threads", two, g.pairs());
  Line("square-root bound, 1 thread", bound, g.pairs());
  std::printf(
      "  fast vs plain: %.0fx faster; 1 thread at %.2fx the square-root bound; "
      "2 threads %.2fx faster than 1\n",
      literal / one, one / bound, one / two);
  if (HaveWindow()) {
    const double window = WindowRunSeconds(pair);
    Line("window's run, offscreen", window, g.pairs());
    std::printf("  window's run at %.2fx the headless 1-thread time\n", window / one);
  }
  if (HaveOpenCv()) {
    const double cv = OpenCvBlockMatcherSeconds(pair, 7);
    Line("OpenCV StereoBM (48, 13, grey)", cv, g.pairs());
    std::printf("  fast with 2 threads at %.2fx OpenCV's time (OpenCV with %d threads)\n", two / cv,
                OpenCvThreads());
  }
}

}  // namespace
}  // namespace bench

int main() {
  try {
    const bench::WindowPlatform platform;
    const matching::VectorUnit unit = matching::CurrentVectorUnit();
    const double per_sqrt = bench::SecondsPerSqrt(unit);
    std::printf("vector unit %s, %u hardware threads; one double square root per %.3f ns (%s)\n",
                matching::VectorUnitName(unit), std::thread::hardware_concurrency(), per_sqrt * 1e9,
                matching::VectorUnitName(unit));
    if (!bench::HaveOpenCv()) std::printf("OpenCV not found at build time: no peer figures\n");
    bench::Measure(bench::BuiltInPair(), per_sqrt);
    bench::Measure(bench::SyntheticPair(2000, 1500), per_sqrt);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
