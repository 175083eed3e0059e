// Runs the disparity map over a large synthetic pair (8000 x 6000 unless told
// otherwise) headless with the fast search, and in the window when it is
// built, and reports the peak memory of each against the pictures' own size,
// and how the resident memory moved from the first block to the last.
// Not a test: run it by hand from a release build.
//   large_pair_bench [WIDTH HEIGHT [BLOCK_W BLOCK_H DEV_H DEV_V]]
#include <chrono>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/stereo_pairs.h"
#include "bench/window_run.h"
#include "matching/matching.h"

namespace bench {
namespace {

// A figure of /proc/self/status ("VmRSS", "VmHWM") in bytes.
long long StatusBytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key + ":", 0) == 0) return std::stoll(line.substr(key.size() + 1)) * 1024;
  }
  return -1;
}

// Starts the peak (VmHWM) afresh from the current resident size.
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Mb(long long bytes) { return bytes / (1024.0 * 1024.0); }

constexpr panels::TwipsPerPixel kFactors{15, 15};

// The walk with no window: it only notes the resident size now and then.
class HeadlessObserver : public matching::WalkObserver {
 public:
  void BlockStarting(int) override {}
  bool BlockDone(const matching::BlockResult&) override {
    if (blocks_++ % 1024 == 0) last_rss_ = StatusBytes("VmRSS");
    if (blocks_ == 1) first_rss_ = last_rss_;
    return true;
  }

  long long blocks_ = 0;
  long long first_rss_ = 0;
  long long last_rss_ = 0;
};

void Report(const char* what, double seconds, long long base, long long pictures) {
  const long long peak = StatusBytes("VmHWM");
  std::printf(
      "  %-28s %8.2f s  peak %8.1f MB (%+.1f MB over the %.1f MB before the run), %.2fx the "
      "pictures\n",
      what, seconds, Mb(peak), Mb(peak - base), Mb(base), double(peak) / pictures);
}

void HeadlessRun(const StereoPair& pair, const matching::SettingTexts& settings,
                 long long pictures) {
  const matching::SettingsConversion converted = matching::ConvertSettings(settings, kFactors);
  if (!converted.ok()) throw std::runtime_error(converted.refusal);
  panels::Panel left(kFactors), right(kFactors);
  panels::Panel output(kFactors, 0, 0, pair.left->width * kFactors.x,
                       pair.left->height * kFactors.y);
  left.SetPicture(pair.left);
  right.SetPicture(pair.right);
  panels::MeasuringImage measure(kFactors);
  HeadlessObserver controls;
  const long long base = StatusBytes("VmRSS");
  ResetPeak();
  const auto start = std::chrono::steady_clock::now();
  const matching::MapPanels panels{left, right, output, measure};
  matching::PrepareMap(panels);
  matching::WalkMap(panels, {converted.parameters, kFactors}, matching::FastSearch(),
                    controls);
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Report("headless run, fast search", seconds, base, pictures);
  std::printf(
      "  %lld blocks; resident size from the first block to the last: %+.1f MB "
      "(%.1f bytes per block; the map keeps %zu boxes)\n",
      controls.blocks_, Mb(controls.last_rss_ - controls.first_rss_),
      double(controls.last_rss_ - controls.first_rss_) / controls.blocks_,
      output.Drawings().size());
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  try {
    const int width = argc >= 3 ? std::stoi(argv[1]) : 8000;
    const int height = argc >= 3 ? std::stoi(argv[2]) : 6000;
    matching::SettingTexts settings = {"12", "12", "18", "1"};
    if (argc == 7) settings = {argv[3], argv[4], argv[5], argv[6]};
    const bench::StereoPair pair = bench::SyntheticPair(width, height);
    const long long pictures = 2LL * width * height * sizeof(panels::Colour);
    std::printf("%d x %d pair, settings %s %s %s %s: the two pictures hold %.1f MB\n", width,
                height, settings[0].c_str(), settings[1].c_str(), settings[2].c_str(),
                settings[3].c_str(), bench::Mb(pictures));
    bench::HeadlessRun(pair, settings, pictures);
    if (bench::HaveWindow()) {
      const bench::WindowPlatform platform;
      const long long base = bench::StatusBytes("VmRSS");
      bench::ResetPeak();
      const double seconds = bench::WindowRunSeconds(pair, settings).wall;
      bench::Report("window's run, offscreen", seconds, base, pictures);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "benchmark failed: %s\n", e.what());
    return 1;
  }
  return 0;
}
