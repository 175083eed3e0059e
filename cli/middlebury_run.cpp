/*
 * Runs the Middlebury scene folders one after another. RunScene reads a folder's calib.txt,
 * derives the camera and the block or dense settings from it and the options, creates the result
 * folder, hands the pair to RunPair and then writes the search time. RunMiddlebury keeps every
 * scene's report and, for each scene that ran, a row for the score table printed at the end. A
 * failing scene stops only itself: its message goes to `err`, and the largest status over all
 * scenes is returned.
 */
#include "cli/middlebury_run.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "cli/disparity_tool.h"
#include "cli/pair_run.h"
#include "stereo/calibration.h"
#include "stereo/file_io.h"
#include "stereo/middlebury.h"
#include "stereo/score_table.h"

namespace cli {
namespace {

// --focal with --baseline and --doffs takes precedence over calib.txt and leaves the principal
// point empty. Without --focal, the camera needs both cam0 and baseline from the file. With
// neither source there is no camera, and only --depth and --ply then refuse the scene.
std::optional<stereo::DepthCamera> CameraOf(const Options& o, const stereo::Calibration& c) {
  if (o.focal) return stereo::DepthCamera{*o.focal, *o.focal, *o.baseline, o.doffs, {}, {}};
  if (!c.cam0 || !c.baseline) return std::nullopt;
  return stereo::DepthCamera{c.cam0->fx, c.cam0->fy, *c.baseline, c.doffs, c.cam0->cx, c.cam0->cy};
}

// One scene: its report, and its exit status.
int RunScene(const Options& o, const std::string& dir, bool progress, std::ostream& notes,
             SceneReport& scene) {
  const stereo::SceneFiles files = stereo::FilesOf(dir);
  scene.name = files.name;
  scene.left = files.left;
  scene.right = files.right;
  const auto fail = [&scene](const std::string& message) {
    scene.error = message;
    return kFileError;
  };
  const stereo::CalibrationRead calibration = stereo::ReadCalibration(files.calibration);
  if (!calibration.error.empty()) return fail(calibration.error);
  const stereo::Calibration& c = calibration.calibration;
  const std::optional<stereo::DepthCamera> camera = CameraOf(o, c);
  if (!camera && (!o.depth.empty() || !o.ply.empty())) {
    return fail("Cannot use " + files.calibration +
                ": it gives no cam0 and baseline, which --depth and --ply need.");
  }

  matching::SettingTexts texts = o.settings;
  // Unless --h-deviation was given, the third setting text becomes calib's ndisp. The horizontal
  // search therefore spans ndisp pixels, which the conversion below turns into units: ndisp=5
  // gives rx 75 in the tests.
  if (!o.h_deviation_given) texts[2] = std::to_string(c.ndisp);
  const panels::TwipsPerPixel factors{o.units_per_pixel, o.units_per_pixel};
  const matching::SettingsConversion conversion = matching::ConvertSettings(texts, factors);
  if (!conversion.refusal.empty()) {
    return fail("Cannot use " + files.calibration + " (ndisp=" + std::to_string(c.ndisp) +
                "): " + conversion.refusal);
  }

  const stereo::SceneResults results = stereo::ResultsOf(dir, o.name, o.output_dir);
  std::error_code error;
  // An existing folder is not an error, so a rerun writes into the same folder.
  std::filesystem::create_directories(results.folder, error);
  if (error) return fail("Cannot write " + results.folder + ": " + error.message() + ".");

  std::optional<matching::DenseSettings> dense;
  if (o.dense) {
    dense = o.dense_settings;
    // The dense search likewise takes ndisp as its disparity count unless --num-disparities was
    // given.
    if (!o.num_disparities_given) dense->num_disparities = c.ndisp;
    if (const std::string refusal = matching::DenseRefusal(*dense); !refusal.empty()) {
      return fail("Cannot use " + files.calibration + " (ndisp=" + std::to_string(c.ndisp) +
                  "): " + refusal + ".");
    }
  }
  const PairInputs in{
      files.left,      files.right,       files.truth, files.mask, {conversion.parameters, factors},
      o.bad_threshold, files.calibration, c.width,     c.height,   dense};
  PairOutputs out = OutputsOf(o);
  // The disparity PFM always goes to the scene's results file, replacing any --pfm path.
  out.paths[Output::kPfm] = results.disparities;
  out.camera = camera;
  PairRun run = RunPair(in, out, o.threads, o.quiet, progress, notes);
  run.report.name = scene.name;
  // RunPair's report replaces the one filled above, so the scene name is copied into it first.
  scene = run.report;
  if (run.status != 0) return run.status;

  // The search seconds are written with six decimals and a newline. This happens only after
  // RunPair succeeded, so a failed scene gets no time file.
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.6f\n", scene.search_seconds);
  if (const std::string problem = stereo::WriteFileWhole(results.time, seconds); !problem.empty()) {
    return fail(problem);
  }
  if (!o.quiet) notes << "Wrote " << results.time << '\n';
  return 0;
}

// A scene without truth still gets a row, with both figures empty. The non-occluded figures are
// present only when a mask was scored.
stereo::ScoreRow RowOf(const SceneReport& scene) {
  stereo::ScoreRow row{scene.name, std::nullopt, std::nullopt};
  if (scene.scores) {
    row.all = stereo::FiguresOf(scene.scores->all);
    if (scene.scores->non_occluded)
      row.non_occluded = stereo::FiguresOf(*scene.scores->non_occluded);
  }
  return row;
}

}  // namespace

int RunMiddlebury(const Options& o, std::ostream& out, std::ostream& err, bool err_is_terminal,
                  RunReport& report) {
  int status = 0;
  std::vector<stereo::ScoreRow> rows;
  for (const std::string& dir : o.middlebury) {
    SceneReport scene;
    // The progress bar is drawn only when `err` is a terminal and -q is off.
    const int scene_status = RunScene(o, dir, err_is_terminal && !o.quiet, err, scene);
    if (scene_status != 0) {
      err << "disparity-map: " << scene.error << '\n';
      // The largest status over the scenes is kept.
      status = std::max(status, scene_status);
    } else {
      rows.push_back(RowOf(scene));
    }
    report.scenes.push_back(scene);
  }
  // No table is printed when no scene ran.
  if (!rows.empty()) out << stereo::FormatScoreTable(rows) << std::flush;
  return status;
}

}  // namespace cli
