/*
 * Runs the disparity-map program once. RunDisparityTool first checks that the report path, if one
 * is given, can take a file. It then builds a RunReport from the options and hands the work to
 * RunGivenPair for a single LEFT/RIGHT pair, or to RunMiddlebury when a Middlebury set is named.
 * Whichever runs adds its scenes to that shared report, which is written as JSON last.
 * RunGivenPair turns the options into PairInputs and PairOutputs, runs the pair and prints the
 * truth score, plus the region table when a mask was given, to `out`. Every error goes to `err`
 * behind the "disparity-map: " prefix.
 */
#include "cli/disparity_tool.h"

#include <filesystem>
#include <string>

#include "cli/middlebury_run.h"
#include "cli/pair_run.h"
#include "cli/report_json.h"
#include "stereo/file_io.h"
#include "stereo/score_table.h"
#include "stereo/truth_score.h"

namespace cli {
namespace {

// The pair given as LEFT and RIGHT.
int RunGivenPair(const Options& o, std::ostream& out, std::ostream& err, bool err_is_terminal,
                 RunReport& report) {
  // The units per pixel are given twice, once per direction, both with the same value. Dense
  // settings are passed only when dense matching is asked for.
  const PairInputs in{o.left,
                      o.right,
                      o.truth,
                      o.truth_mask,
                      {o.parameters, {o.units_per_pixel, o.units_per_pixel}},
                      o.bad_threshold,
                      {},
                      {},
                      {},
                      o.dense ? std::optional(o.dense_settings) : std::nullopt};
  PairOutputs outputs = OutputsOf(o);
  // Only a focal length turns on the camera. The baseline is then dereferenced, so this relies on
  // a baseline being present whenever a focal length is.
  if (o.focal)
    outputs.camera = stereo::DepthCamera{*o.focal, *o.focal, *o.baseline, o.doffs, {}, {}};
  // Progress is shown only when `err` is a terminal and the run is not quiet.
  PairRun run = RunPair(in, outputs, o.threads, o.quiet, err_is_terminal && !o.quiet, err);
  // The scene is named after the left file without its folders, so "/data/left.png" becomes
  // "left.png".
  run.report.name = std::filesystem::path(o.left).filename().string();
  report.scenes.push_back(run.report);
  if (run.status != 0) {
    err << "disparity-map: " << run.report.error << '\n';
    return run.status;
  }
  // The table of every figure comes with a mask; without one, the report has them.
  if (const auto& scores = run.report.scores) {
    // The truth score is printed whenever the run scored against a truth, with or without a mask.
    out << stereo::FormatTruthScore(scores->all, o.bad_threshold);
    if (scores->non_occluded) {
      out << stereo::FormatScoreTable({{run.report.name, stereo::FiguresOf(*scores->non_occluded),
                                        stereo::FiguresOf(scores->all)}});
    }
    out << std::flush;
  }
  return 0;
}

}  // namespace

int RunDisparityTool(const Options& o, std::ostream& out, std::ostream& err, bool err_is_terminal) {
  if (!o.report.empty()) {
    // The report path is checked before any matching, so a folder or device there fails at once
    // with kFileError and nothing is computed.
    if (const std::string problem = stereo::OutputProblem(o.report); !problem.empty()) {
      err << "disparity-map: " << problem << '\n';
      return kFileError;
    }
  }
  RunReport report{o.settings, o.units_per_pixel, o.threads, o.bad_threshold, {}, {}, false};
  if (o.dense) {
    report.dense = o.dense_settings;
    // The disparity range is recorded as chosen per scene only for dense Middlebury runs where no
    // disparity count was given.
    report.ndisp_range = !o.middlebury.empty() && !o.num_disparities_given;
  }
  const int status = o.middlebury.empty() ? RunGivenPair(o, out, err, err_is_terminal, report)
                                          : RunMiddlebury(o, out, err, err_is_terminal, report);
  // No report is written when none was asked for, or when a single pair failed. A Middlebury run
  // writes its report even with a non-zero status, keeping the scenes it did finish.
  if (o.report.empty() || (status != 0 && o.middlebury.empty())) return status;
  if (const std::string error = stereo::WriteFileWhole(o.report, ReportJson(report));
      !error.empty()) {
    err << "disparity-map: " << error << '\n';
    return kFileError;
  }
  // The run's own status is returned, even when it is non-zero, once the report is written.
  if (!o.quiet) err << "Wrote " << o.report << '\n';
  return status;
}

}  // namespace cli
