#include "cli/disparity_tool.h"

#include <exception>
#include <future>
#include <optional>
#include <string>

#include "cli/block_table.h"
#include "cli/disparity_job.h"
#include "cli/file_io.h"
#include "cli/pfm.h"
#include "cli/progress_bar.h"
#include "cli/truth_score.h"
#include "panels/picture_file.h"

namespace cli {
namespace {

std::string Size(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Every file the options name, or the first failure.
std::string WriteOutputs(const Options& o, const DisparityMap& result, std::ostream& notes) {
  struct Output {
    const std::string& path;
    std::string (*write)(const DisparityMap&, const std::string&);
  };
  const Output outputs[] = {
      {o.output,
       [](const DisparityMap& r, const std::string& p) { return panels::SavePictureAs(r.map, p); }},
      {o.pfm, [](const DisparityMap& r,
                 const std::string& p) { return WriteFileWhole(p, EncodePfm(r.pixels)); }},
      {o.blocks, [](const DisparityMap& r,
                    const std::string& p) { return WriteFileWhole(p, BlockTable(r.blocks)); }},
  };
  for (const Output& output : outputs) {
    if (output.path.empty()) continue;
    const std::string error = output.write(result, output.path);
    if (!error.empty()) return error;
    if (!o.quiet) notes << "Wrote " << output.path << '\n';
  }
  return {};
}

}  // namespace

int RunDisparityTool(const Options& o, std::ostream& out, std::ostream& err, bool err_is_terminal) {
  const auto fail = [&err](int status, const std::string& message) {
    err << "disparity-map: " << message << '\n';
    return status;
  };
  // Checked before the run, which may take long, and for the map too, whose
  // writer would replace a device with a file.
  for (const std::string* path : {&o.output, &o.pfm, &o.blocks}) {
    if (path->empty()) continue;
    if (const std::string problem = OutputProblem(*path); !problem.empty()) {
      return fail(kFileError, problem);
    }
  }
  // With a second thread to spare, the two pictures are decoded side by side.
  std::future<panels::PictureLoad> right_load =
      std::async(o.threads > 1 ? std::launch::async : std::launch::deferred,
                 [&o] { return panels::LoadPicture(o.right); });
  const panels::PictureLoad left = panels::LoadPicture(o.left);
  const panels::PictureLoad right = right_load.get();
  if (!left.picture) return fail(kFileError, left.error);
  if (!right.picture) return fail(kFileError, right.error);
  std::optional<PfmRead> truth;
  if (!o.truth.empty()) {
    truth = ReadPfm(o.truth);
    if (!truth->error.empty()) return fail(kFileError, truth->error);
    if (truth->field.width != left.picture->width || truth->field.height != left.picture->height) {
      return fail(kFileError, "Cannot use " + o.truth + ": it holds " +
                                  Size(truth->field.width, truth->field.height) +
                                  ", the left picture " +
                                  Size(left.picture->width, left.picture->height) + ".");
    }
  }

  const matching::SearchSettings settings{o.parameters, {o.units_per_pixel, o.units_per_pixel}};
  const std::int64_t blocks = matching::GridBlockCount(
      std::int64_t{left.picture->width} * o.units_per_pixel,
      std::int64_t{left.picture->height} * o.units_per_pixel, o.parameters);
  if (blocks > kMaxBlocks) {
    return fail(kUsageError, "these settings cut " + o.left + " into " + std::to_string(blocks) +
                                 " blocks, more than the " + std::to_string(kMaxBlocks) +
                                 " this program takes.\nRun with --help for more information.");
  }

  DisparityMap result;
  try {
    if (err_is_terminal && !o.quiet) {
      ProgressBar bar(err, blocks);
      result = ComputeDisparityMap(left.picture, right.picture, settings, o.threads,
                                   WithProgress(kBlockSearch, bar));
      bar.Finish();
    } else {
      result = ComputeDisparityMap(left.picture, right.picture, settings, o.threads);
    }
  } catch (const std::exception& e) {
    return fail(kFileError, std::string("the run stopped: ") + e.what() + ".");
  }

  if (const std::string error = WriteOutputs(o, result, err); !error.empty()) {
    return fail(kFileError, error);
  }
  if (truth) {
    out << FormatTruthScore(ScoreAgainstTruth(result.pixels, truth->field, o.bad_threshold),
                            o.bad_threshold)
        << std::flush;
  }
  return 0;
}

}  // namespace cli
