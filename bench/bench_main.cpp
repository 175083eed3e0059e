// Times the fast block search over kinds of picture content against the
// square-root bound, one against two threads, OpenCV's block matcher and the
// window's run, checks its map against the plain search, and prints the
// ratios, each by the wall clock and by processor time. Every time is the
// fastest of several runs; the machine's load is printed before and after,
// with a warning when it was busy. Not a test: run it by hand from a release
// build.
//   disparity_bench                      every kind, 2000 x 1500, and the built-in pair
//   disparity_bench --profile KIND [THREADS|window|window-map [SECONDS]]
//                                        the fast search (or the window's run) over
//                                        one kind, again and again, for a profiler
//   disparity_bench --write DIR          each kind's pictures as files, for timing
//                                        whole processes
//   disparity_bench --dense              the dense search over every kind against
//                                        the block search on the same pair
//   disparity_bench --scene DIR          a rendered room with its exact truth, as a
//                                        Middlebury scene folder (no timing)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "bench/content_kinds.h"
#include "bench/machine_load.h"
#include "bench/opencv_peer.h"
#include "bench/sqrt_throughput.h"
#include "bench/stopwatch.h"
#include "bench/studio_scene.h"
#include "bench/window_run.h"
#include "matching/matching.h"
#include "panels/picture_file.h"

namespace bench {
namespace {

using matching::BlockParameters;
using matching::BlockResult;

constexpr int kWidth = 2000;
constexpr int kHeight = 1500;
// Rows of blocks across the middle on which the plain search is checked and timed.
constexpr int kBandRows = 2;

struct Grid {
  panels::Panel left, right;
  BlockParameters p;
  std::int64_t blocks = 0;
  std::int64_t pairs_per_block = 0;
  std::int64_t pairs() const { return blocks * pairs_per_block; }
};

constexpr panels::TwipsPerPixel kFactors{15, 15};

Grid GridFor(const ContentKind& kind) {
  const panels::TwipsPerPixel f = kFactors;
  Grid g{PanelShowing(kind.pair.left, f), PanelShowing(kind.pair.right, f), {}, 0, 0};
  // A run sizes both panels to the left picture.
  g.right.SetWidth(g.left.Width());
  g.right.SetHeight(g.left.Height());
  const matching::SettingsConversion settings = matching::ConvertSettings(kind.settings, f);
  if (!settings.ok()) throw std::invalid_argument(settings.refusal);
  g.p = settings.parameters;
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

Times FastTimes(const Grid& g, int threads, int runs) {
  return FastestTimes(runs, [&] {
    matching::ComputeDisparityGrid(g.left, g.right, {g.p, kFactors}, threads,
                                   matching::FastSearch());
  });
}

// The figures of one kind by one clock: per sample pair, or as ratios.
struct Ratios {
  double one = 0, two = 0;  // ns per sample pair, 1 and 2 threads
  double bound = 0;         // one thread over the square-root bound
  double opencv = 0;        // two threads over OpenCV's block matcher, 0 without it
  double window = 0;        // the window's run (Options in view) over one thread, 0 without it
  double window_map = 0;    // the same with the map in view
};

struct Figures {
  std::string name;
  double plain = 0;  // ns per sample pair, wall clock
  bool same = false;
  Ratios wall, cpu;
};

// A ratio as "1.23x", or "-" where it could not be taken (no such peer or
// window in this build).
std::string RatioText(double ratio) {
  if (ratio <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.2fx", ratio);
  return text;
}

void Line(const char* what, Times t, std::int64_t pairs) {
  std::printf("  %-34s %9.2f ms %7.3f ns/pair   processor %9.2f ms %7.3f ns/pair\n", what,
              t.wall * 1e3, t.wall * 1e9 / pairs, t.cpu * 1e3, t.cpu * 1e9 / pairs);
}

Figures Measure(const ContentKind& kind) {
  const Grid g = GridFor(kind);
  const auto& s = kind.settings;
  std::printf("\n%s, settings %s %s %s %s: %lld blocks, %.1f M sample pairs\n",
              kind.pair.name.c_str(), s[0].c_str(), s[1].c_str(), s[2].c_str(), s[3].c_str(),
              static_cast<long long>(g.blocks), g.pairs() / 1e6);
  Figures out;
  out.name = kind.pair.name;

  const std::int64_t grid_rows = matching::GridAxis{g.left.ScaleHeight(), g.p.bh}.Count();
  const std::int64_t first = std::max<std::int64_t>(0, grid_rows / 2 - kBandRows / 2);
  std::vector<BlockResult> plain_rows;
  const Times band =
      FastestTimes(1, [&] { plain_rows = Rows(g, first, kBandRows, matching::FindDisparity); });
  out.same = Same(plain_rows, Rows(g, first, kBandRows, matching::FastSearch()));
  const double pairs = static_cast<double>(g.pairs());
  out.plain = band.wall * 1e9 / (static_cast<double>(plain_rows.size()) * g.pairs_per_block);
  std::printf("  plain search, 1 thread (band) %10.3f ns/pair %s\n", out.plain,
              out.same ? "(same map as the fast search on the band)" : "(MAPS DIFFER)");

  const Times one = FastTimes(g, 1, 7);
  const Times two = FastTimes(g, 2, 7);
  // The square roots' rate is taken again for each kind, next to its timings,
  // so that the ratio sees the machine as loaded as the search did.
  const Times per_root = SecondsPerSqrt(matching::CurrentVectorUnit());
  const Times bound{per_root.wall * pairs, per_root.cpu * pairs};
  Line("fast search, 1 thread", one, g.pairs());
  Line("fast search, 2 threads", two, g.pairs());
  Line("square-root bound, 1 thread", bound, g.pairs());
  Times cv, window[2];
  if (HaveOpenCv()) {
    cv = OpenCvBlockMatcherSeconds(kind.pair, 7);
    Line("OpenCV StereoBM (48, 13, grey)", cv, g.pairs());
  }
  if (HaveWindow()) {
    for (const Watching watching : {Watching::kOptions, Watching::kOutput}) {
      Times& t = window[watching == Watching::kOutput];
      for (int run = 0; run < 3; ++run) {
        const Times r = WindowRunSeconds(kind.pair, kind.settings, watching);
        t = run == 0 ? r : Times{std::min(t.wall, r.wall), std::min(t.cpu, r.cpu)};
      }
      Line(watching == Watching::kOptions ? "window's run, Options in view"
                                          : "window's run, the map in view",
           t, g.pairs());
    }
  }
  const auto ratios = [&](double Times::*clock) {
    Ratios r;
    r.one = one.*clock * 1e9 / pairs;
    r.two = two.*clock * 1e9 / pairs;
    r.bound = one.*clock / (bound.*clock);
    if (cv.*clock > 0) r.opencv = two.*clock / (cv.*clock);
    if (window[0].*clock > 0) r.window = window[0].*clock / (one.*clock);
    if (window[1].*clock > 0) r.window_map = window[1].*clock / (one.*clock);
    return r;
  };
  out.wall = ratios(&Times::wall);
  out.cpu = ratios(&Times::cpu);
  const std::string peer = HaveOpenCv() ? " and at " + RatioText(out.wall.opencv) +
                                              " OpenCV's time (OpenCV with " +
                                              std::to_string(OpenCvThreads()) + " threads)"
                                        : "";
  std::printf(
      "  wall: 1 thread at %.2fx the bound, 2 threads %.2fx faster than 1%s, the window's run at "
      "%s / %s the 1-thread time\n",
      out.wall.bound, one.wall / two.wall, peer.c_str(), RatioText(out.wall.window).c_str(),
      RatioText(out.wall.window_map).c_str());
  std::printf(
      "  processor: 1 thread at %.2fx the bound, 2 threads at %s OpenCV's, the window's run "
      "at %s / %s the 1-thread time\n",
      out.cpu.bound, RatioText(out.cpu.opencv).c_str(), RatioText(out.cpu.window).c_str(),
      RatioText(out.cpu.window_map).c_str());
  return out;
}

void Summary(const std::vector<Figures>& all, Ratios Figures::*clock, const char* title) {
  std::printf("\n%s\n%-56s %7s %7s %7s %7s %7s %7s\n", title, "kind", "1 thr", "2 thr", "1 thr",
              "2 thr", "window", "window");
  std::printf("%-56s %7s %7s %7s %7s %7s %7s\n", "", "ns/pair", "ns/pair", "/bound", "/OpenCV",
              "Options", "map");
  std::vector<double> costs;
  for (const Figures& f : all) {
    const Ratios& r = f.*clock;
    std::printf("%-56s %7.3f %7.3f %7s %7s %7s %7s%s\n", f.name.c_str(), r.one, r.two,
                RatioText(r.bound).c_str(), RatioText(r.opencv).c_str(),
                RatioText(r.window).c_str(), RatioText(r.window_map).c_str(),
                f.same ? "" : "  MAPS DIFFER");
    costs.push_back(r.one);
  }
  std::vector<double> sorted = costs;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  const double median = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  const std::size_t costliest = std::max_element(costs.begin(), costs.end()) - costs.begin();
  std::printf("median kind %.3f ns/pair (1 thread); costliest: %s at %.2fx the median\n", median,
              all[costliest].name.c_str(), costs[costliest] / median);
}

// Runs the fast search with `threads` threads (or the window's run, when
// `threads` is "window", or "window-map" for the map in view) over one kind
// again and again for `seconds`.
int Profile(const std::string& name, const std::string& threads, double seconds) {
  const ContentKind kind = ContentKindNamed(name, kWidth, kHeight);
  const Grid g = GridFor(kind);
  const bool window = threads.rfind("window", 0) == 0;
  const WindowPlatform platform;
  std::printf("%s: %s for %.0f s\n", kind.pair.name.c_str(),
              window ? "the window's run" : ("the fast search, " + threads + " threads").c_str(),
              seconds);
  const auto start = std::chrono::steady_clock::now();
  int runs = 0;
  double fastest = 0;
  do {
    const double seconds =
        FastestTimes(1, [&] {
          if (window) {
            WindowRunSeconds(kind.pair, kind.settings,
                             threads == "window-map" ? Watching::kOutput : Watching::kOptions);
          } else {
            matching::ComputeDisparityGrid(g.left, g.right, {g.p, kFactors}, std::stoi(threads),
                                           matching::FastSearch());
          }
        }).wall;
    if (runs++ == 0 || seconds < fastest) fastest = seconds;
  } while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
           seconds);
  std::printf("%d runs, the fastest %.2f ms (%.3f ns per sample pair)\n", runs, fastest * 1e3,
              fastest * 1e9 / g.pairs());
  return 0;
}

int Write(const std::string& dir) {
  std::vector<ContentKind> kinds = ContentKinds(kWidth, kHeight);
  int k = 0;
  for (const ContentKind& kind : kinds) {
    const std::string stem = dir + "/kind" + std::to_string(++k);
    for (const auto& [picture, side] :
         {std::pair{kind.pair.left, "left"}, {kind.pair.right, "right"}}) {
      const std::string error = panels::SavePictureAs(*picture, stem + "-" + side + ".png");
      if (!error.empty()) throw std::runtime_error(error);
    }
    const auto& s = kind.settings;
    std::printf("%s-{left,right}.png: %s, settings %s %s %s %s\n", stem.c_str(),
                kind.pair.name.c_str(), s[0].c_str(), s[1].c_str(), s[2].c_str(), s[3].c_str());
  }
  return 0;
}

// The dense search (9 x 9 blocks, left-right check 1, sub-pixel) over one
// kind, with as many disparities as the block search has candidates along a
// row (at least 64), against the block search at the kind's settings; both
// on 2 threads.
void MeasureDense(const ContentKind& kind) {
  const Grid g = GridFor(kind);
  matching::DenseSettings s;
  s.num_disparities = std::max<std::int32_t>(
      64, static_cast<std::int32_t>(matching::CandidatesAlong(g.p.rx, kFactors.x) / 2 + 1));
  s.lr_check = 1;
  s.subpixel = true;
  const panels::Picture& left = *kind.pair.left;
  const Times dense =
      FastestTimes(5, [&] { matching::ComputeDenseMap(left, *kind.pair.right, s, 2); });
  const Times block = FastTimes(g, 2, 5);
  const double cells = double(left.width) * left.height * s.num_disparities;
  std::printf(
      "%-58s %4d disp. %8.1f ms %6.3f ns/pixel-disp.  block %8.1f ms  dense/block "
      "%5.2fx wall %5.2fx processor\n",
      kind.pair.name.c_str(), s.num_disparities, dense.wall * 1e3, dense.wall * 1e9 / cells,
      block.wall * 1e3, dense.wall / block.wall, dense.cpu / block.cpu);
}

int Dense() {
  std::printf("vector unit %s, %u hardware threads; dense and block search on 2 threads\n",
              matching::VectorUnitName(matching::CurrentVectorUnit()),
              std::thread::hardware_concurrency());
  MeasureDense({BuiltInPair(), kDefaultSettings});
  for (const ContentKind& kind : ContentKinds(kWidth, kHeight)) MeasureDense(kind);
  return 0;
}

int All() {
  const WindowPlatform platform;
  const matching::VectorUnit unit = matching::CurrentVectorUnit();
  std::printf("vector unit %s, %u hardware threads\n", matching::VectorUnitName(unit),
              std::thread::hardware_concurrency());
  if (!HaveOpenCv()) std::printf("OpenCV not found at build time: no peer figures\n");
  std::vector<Figures> all;
  all.push_back(Measure({BuiltInPair(), kDefaultSettings}));
  for (const ContentKind& kind : ContentKinds(kWidth, kHeight)) all.push_back(Measure(kind));
  Summary(all, &Figures::wall, "By the wall clock:");
  Summary(all, &Figures::cpu, "By processor time (all threads of the process):");
  return 0;
}

}  // namespace
}  // namespace bench

namespace bench {
namespace {

// Runs `measure` between two readings of the machine's load, printed with
// the figures, and says whether they were taken on a busy machine.
template <class Measure>
int WithMachineLoad(Measure&& measure) {
  const MachineLoad start = ReadMachineLoad();
  const double pace = ProcessorPace();
  PrintMachineLoad("at start", start);
  PrintPace("at start", pace);
  const int status = measure();
  const MachineLoad end = ReadMachineLoad();
  const double end_pace = ProcessorPace();
  PrintMachineLoad("at end", end);
  PrintPace("at end", end_pace);
  PrintBusyVerdict(start, end);
  PrintPaceVerdict(pace, end_pace);
  return status;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "--profile" && argc >= 3) {
      return bench::WithMachineLoad([&] {
        return bench::Profile(argv[2], argc >= 4 ? argv[3] : "1",
                              argc >= 5 ? std::stod(argv[4]) : 10);
      });
    }
    if (mode == "--write" && argc == 3) return bench::Write(argv[2]);
    if (mode == "--dense" && argc == 2) return bench::WithMachineLoad(bench::Dense);
    if (mode == "--scene" && argc == 3) {
      const std::string problem = bench::WriteStudioFolder(argv[2]);
      if (problem.empty()) return 0;
      std::fprintf(stderr, "%s\n", problem.c_str());
      return 1;
    }
    if (argc == 1) return bench::WithMachineLoad(bench::All);
    std::fprintf(stderr,
                 "usage: disparity_bench [--profile KIND [THREADS|window|window-map [SECONDS]] | "
                 "--write DIR | --dense | --scene DIR]\n");
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
}
