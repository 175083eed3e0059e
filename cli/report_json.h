#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "matching/matching.h"
#include "stereo/kitti_png.h"
#include "stereo/truth_score.h"

namespace cli {

// One pair's run: a scene of a Middlebury folder, or the pair given.
struct SceneReport {
  std::string name;
  std::string left;
  std::string right;
  std::string error;                     // why the scene failed; empty when it ran
  matching::BlockParameters parameters;  // in logical units, as the run used them
  std::int64_t blocks = 0;
  double read_seconds = 0;
  double search_seconds = 0;
  double write_seconds = 0;
  std::optional<stereo::RegionScores> scores;       // when there was a truth
  std::optional<stereo::KittiLosses> kitti_losses;  // when a KITTI PNG was written
};

struct RunReport {
  matching::SettingTexts settings;  // as typed
  int units_per_pixel = 0;
  int threads = 0;
  double bad_threshold = 0;
  std::vector<SceneReport> scenes;
  // The dense settings of a dense run; its range from each scene's ndisp
  // where `ndisp_range`.
  std::optional<matching::DenseSettings> dense;
  bool ndisp_range = false;
};

// The report as JSON: the settings (and a dense run's, else null under
// "dense"), the thread count, and per scene its
// files, block parameters, block count, times in seconds, the estimates a
// KITTI PNG could not hold, and scores (counts,
// bad shares in percent at kBadThresholds and at the bad threshold, mean and
// RMS error in pixels; null where a figure is over no pixels), then the mean
// of every figure over the scenes that have it.
std::string ReportJson(const RunReport& report);

}  // namespace cli
