/*
 * Builds the run report as ordered JSON, so keys keep the order they are inserted in. ReportJson
 * writes the settings, the dense settings, the thread count, one object per scene from SceneJson,
 * and the means from MeanJson. Each score passes through FiguresOf and FiguresJson. A figure that
 * has no value is written as null rather than left out.
 */
#include "cli/report_json.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "stereo/score_table.h"

namespace cli {
namespace {

using json = nlohmann::ordered_json;

// Null when the figure is absent, e.g. a mean over no pixels.
json Optional(const std::optional<double>& value) { return value ? json(*value) : json(nullptr); }

json FiguresJson(const stereo::ScoreFigures& f) {
  json bad = json::object();
  for (std::size_t k = 0; k < stereo::kBadThresholds.size(); ++k) {
    char key[32];
    // %g makes keys such as "0.5" and "4" from the thresholds, with no trailing zeros.
    std::snprintf(key, sizeof key, "%g", stereo::kBadThresholds[k]);
    bad[key] = Optional(f.bad_percent[k]);
  }
  return {{"bad_percent", bad},
          {"mean_error", Optional(f.mean_error)},
          {"rms_error", Optional(f.rms_error)}};
}

json ScoreJson(const stereo::TruthScore& score) {
  json j = FiguresJson(stereo::FiguresOf(score));
  j["pixels"] = score.scored;
  j["no_estimate"] = score.no_estimate;
  // BadShare divides by scored, so zero scored pixels gives null instead of a division by zero.
  j["bad_at_threshold_percent"] = score.scored > 0 ? json(100 * score.BadShare()) : json(nullptr);
  return j;
}

// Only scored scenes count. The non-occluded mean covers just the scenes that have that region, so
// the two means may average different numbers of scenes; scenes_scored counts the "all" ones.
json MeanJson(const std::vector<SceneReport>& scenes) {
  std::vector<stereo::ScoreFigures> all, non_occluded;
  for (const SceneReport& s : scenes) {
    if (!s.scores) continue;
    all.push_back(stereo::FiguresOf(s.scores->all));
    if (s.scores->non_occluded) non_occluded.push_back(stereo::FiguresOf(*s.scores->non_occluded));
  }
  return {{"scenes_scored", all.size()},
          {"all", all.empty() ? json(nullptr) : FiguresJson(stereo::MeanOf(all))},
          {"non_occluded",
           non_occluded.empty() ? json(nullptr) : FiguresJson(stereo::MeanOf(non_occluded))}};
}

json SceneJson(const SceneReport& s) {
  json j = {{"name", s.name}, {"left", s.left}, {"right", s.right}};
  j["error"] = s.error.empty() ? json(nullptr) : json(s.error);
  // A failed scene carries only its name, files and error: no parameters, times or scores.
  if (!s.error.empty()) return j;
  j["block_parameters"] = {{"bw", s.parameters.bw},
                           {"bh", s.parameters.bh},
                           {"rx", s.parameters.rx},
                           {"ry", s.parameters.ry}};
  j["blocks"] = s.blocks;
  j["seconds"] = {
      {"read", s.read_seconds}, {"search", s.search_seconds}, {"write", s.write_seconds}};
  if (s.kitti_losses) {
    j["disp_png_written_as_0"] = {{"not_positive", s.kitti_losses->not_positive},
                                  {"too_large", s.kitti_losses->too_large}};
  }
  if (s.scores) {
    j["scores"] = {{"all", ScoreJson(s.scores->all)},
                   {"non_occluded",
                    s.scores->non_occluded ? ScoreJson(*s.scores->non_occluded) : json(nullptr)}};
  } else {
    j["scores"] = nullptr;
  }
  return j;
}

}  // namespace

std::string ReportJson(const RunReport& report) {
  json j;
  j["settings"] = {
      {"block_width", report.settings[0]},         {"block_height", report.settings[1]},
      {"h_deviation", report.settings[2]},         {"v_deviation", report.settings[3]},
      {"units_per_pixel", report.units_per_pixel}, {"bad_threshold", report.bad_threshold}};
  j["dense"] = nullptr;
  if (const auto& d = report.dense) {
    j["dense"] = {
        {"min_disparity", d->min_disparity},
        {"num_disparities", report.ndisp_range ? json(nullptr) : json(d->num_disparities)},
        {"block_width", d->block_width},
        {"block_height", d->block_height},
        {"lr_check", d->lr_check < 0 ? json(nullptr) : json(d->lr_check)},
        {"uniqueness", d->uniqueness},
        {"subpixel", d->subpixel},
        {"fill", d->fill},
        {"median", d->median}};
  }
  j["threads"] = report.threads;
  j["scenes"] = json::array();
  for (const SceneReport& s : report.scenes) j["scenes"].push_back(SceneJson(s));
  // Comes after the scenes, from the same SceneReports.
  j["mean"] = MeanJson(report.scenes);
  // Invalid UTF-8 in a file name is replaced rather than refused.
  return j.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

}  // namespace cli
