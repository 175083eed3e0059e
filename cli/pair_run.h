#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "cli/command_line.h"
#include "cli/outputs.h"
#include "cli/report_json.h"
#include "matching/matching.h"
#include "stereo/depth.h"
#include "stereo/scale_bar.h"

namespace cli {

// What one pair's run reads; an empty truth or mask is not read.
struct PairInputs {
  std::string left;
  std::string right;
  std::string truth;  // a PFM or KITTI's 16-bit PNG
  std::string mask;   // Middlebury's mask of the truth
  matching::SearchSettings settings;
  double bad_threshold = 2;
  // The size a calibration file gives the pair, which the left picture must have.
  std::string size_source;
  std::optional<int> width;
  std::optional<int> height;
  // A disparity for every pixel instead of the block map.
  std::optional<matching::DenseSettings> dense;
};

// What it writes (an empty path is not written), and whether a run above
// kMaxWork goes on.
struct PairOutputs {
  OutputPaths paths;
  std::optional<stereo::ColorRange> color_range;  // the data's range when not given
  bool color_truth = false;
  std::optional<stereo::DepthCamera> camera;  // needed for depth and ply
  bool work_limit = true;                     // false: a run of any size goes on
};

// The outputs the options name, as they name them, and the work limit they
// set; the caller sets the camera.
PairOutputs OutputsOf(const Options& o);

struct PairRun {
  int status = 0;  // 0 done, else kFileError or kUsageError, the reason in report.error
  SceneReport report;
};

// Checks that every output can be written, reads the pictures, then the
// truth and the mask (judged by their headers first), refuses a grid of more
// than kMaxBlocks blocks or (unless out.work_limit is off) more than
// kMaxWork sample pairs with kUsageError, runs the grid, writes
// every output and scores the map when there is a truth. "Wrote FILE" notes
// go to `notes` unless `quiet`, and so does the progress bar when
// `progress`.
PairRun RunPair(const PairInputs& in, const PairOutputs& out, int threads, bool quiet,
                bool progress, std::ostream& notes);

}  // namespace cli
