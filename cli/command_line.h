#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "matching/matching.h"
#include "stereo/scale_bar.h"

namespace cli {

struct Options {
  std::string left;
  std::string right;
  // Block width, block height, H deviation, V deviation, as typed.
  matching::SettingTexts settings{"12", "12", "18", "1"};
  bool h_deviation_given = false;
  int units_per_pixel = 15;
  std::string output;
  std::string pfm;
  std::string blocks;
  std::string disp_png;  // KITTI's 16-bit form
  std::string truth;
  std::string truth_mask;
  double bad_threshold = 2.0;
  // Middlebury scene folders, instead of LEFT and RIGHT.
  std::vector<std::string> middlebury;
  std::string name = "SDM";  // of the results: disp0NAME.pfm, timeNAME.txt
  std::string output_dir;
  std::string report;  // JSON
  std::string color;
  std::optional<stereo::ColorRange> color_range;
  bool color_truth = false;
  // The depth calibration given on the command line.
  std::optional<double> focal;
  std::optional<double> baseline;
  double doffs = 0;
  std::string depth;
  std::string ply;
  int threads = 1;
  bool quiet = false;
  bool no_work_limit = false;  // runs above stereo::kMaxWork sample pairs go on too
  // The settings converted at units_per_pixel, as the window converts them.
  matching::BlockParameters parameters;
  // A disparity for every pixel instead of the block map. The block's size
  // comes from --block-width and --block-height (whole pixels), 9 each when
  // not given; --middlebury searches 0 ... ndisp - 1 unless
  // --num-disparities is given.
  bool dense = false;
  matching::DenseSettings dense_settings;
  bool num_disparities_given = false;
  std::string confidence;  // a dense map's confidence as a PFM
};

struct CommandLine {
  Options options;
  // -1 to go on with the run; otherwise end at once with this exit status:
  // 0 after --help or --version, kUsageError after a usage error.
  int exit_code = -1;
};

constexpr int kUsageError = 2;

// Reads the arguments. Help and version go to `out`; usage errors go to `err`
// with the reason and a pointer to --help.
CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err);

// Whether the whole text is the number a settings field reads (blanks before
// it, a sign, "." as the decimal point, an exponent); nothing may follow it.
bool IsNumberText(const std::string& text);

}  // namespace cli
