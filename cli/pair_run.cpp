/*
 * Runs one stereo pair from files to outputs. RunPair checks every output path, loads both
 * pictures (side by side when threads allow), checks their size against the expected one, and
 * reads the optional truth and mask. It then computes either the dense map or the block map,
 * timing each phase into the SceneReport. Finish writes the outputs in Output order through a
 * table of writers sharing one Written bundle, stopping at the first failure, and scores the map
 * when a truth was read. Failures come back as a status and message in the returned PairRun.
 */
#include "cli/pair_run.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>

#include "cli/disparity_tool.h"
#include "cli/progress_bar.h"
#include "panels/picture_file.h"
#include "stereo/block_table.h"
#include "stereo/color_view.h"
#include "stereo/disparity_job.h"
#include "stereo/file_io.h"
#include "stereo/kitti_png.h"
#include "stereo/mask.h"
#include "stereo/pfm.h"
#include "stereo/truth_file.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// The steady clock is not moved by changes to the wall clock.
double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

stereo::ColorRange Union(stereo::ColorRange a, stereo::ColorRange b) {
  return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

// What the writers share.
struct Written {
  // These are references, valid only while Finish's WriteOutputs call runs.
  const stereo::DisparityMap& result;
  const panels::Picture& left;
  const std::optional<stereo::DisparityField>& truth;
  const PairOutputs& out;
  SceneReport& report;
  std::string note;  // added to the "Wrote" line
};

// For example, 3 non-positive and 2 too-large estimates give the note " (5 estimates written as 0:
// 3 zero, ... 2 above 255.99 px)". The losses go into the report whether or not any were lost.
std::string WriteKittiPng(Written& w, const std::string& path) {
  const stereo::KittiEncoding png = stereo::EncodeKittiPng(w.result.pixels);
  if (png.bytes.empty()) return "Cannot write " + path + ": the PNG could not be made.";
  w.report.kitti_losses = png.losses;
  const std::int64_t lost = png.losses.not_positive + png.losses.too_large;
  if (lost > 0) {
    w.note = " (" + std::to_string(lost) +
             " estimates written as 0: " + std::to_string(png.losses.not_positive) +
             " zero, to the right or below 1/512 px, " + std::to_string(png.losses.too_large) +
             " above 255.99 px)";
  }
  return stereo::WriteFileWhole(path, png.bytes);
}

std::string WriteColorView(Written& w, const std::string& path) {
  const stereo::DisparityField& pixels = w.result.pixels;
  // The truth and error views are added only with --color-truth and a truth that was read.
  const bool with_truth = w.out.color_truth && w.truth;
  stereo::ColorRange range = stereo::DataRange(pixels);
  if (with_truth) range = Union(range, stereo::DataRange(*w.truth));
  // An explicit --color-range overrides the data's range, including the truth's.
  range = w.out.color_range.value_or(range);
  panels::Picture view = stereo::ColorView(pixels, range);
  // The three views are placed side by side: the estimate and the truth in one shared range, then
  // the error in its fixed range.
  if (with_truth) {
    view = stereo::Beside(
        {view, stereo::ColorView(*w.truth, range),
         stereo::ColorView(stereo::ErrorField(pixels, *w.truth), stereo::kErrorRange)});
  }
  return panels::SavePictureAs(view, path);
}

// Every file the outputs name, or the first failure.
std::string WriteOutputs(Written& w, bool quiet, std::ostream& notes) {
  using Writer = std::function<std::string(Written&, const std::string&)>;
  // In the order of Output.
  const std::array<Writer, kOutputCount> writers = {
      [](Written& w, const std::string& p) { return panels::SavePictureAs(w.result.map, p); },
      [](Written& w, const std::string& p) {
        return stereo::WriteFileWhole(p, stereo::EncodePfm(w.result.pixels));
      },
      [](Written& w, const std::string& p) {
        return stereo::WriteFileWhole(p, stereo::BlockTable(w.result.blocks));
      },
      WriteKittiPng,
      WriteColorView,
      [](Written& w, const std::string& p) {
        // Depth and PLY dereference out.camera. RunScene refuses these outputs when it has no
        // camera.
        return stereo::WriteFileWhole(
            p, stereo::EncodePfm(stereo::DepthOf(w.result.pixels, *w.out.camera)));
      },
      [](Written& w, const std::string& p) {
        return stereo::WriteFileWhole(
            p, stereo::EncodePly(stereo::DepthOf(w.result.pixels, *w.out.camera), w.left,
                                 *w.out.camera));
      },
      [](Written& w, const std::string& p) {
        return stereo::WriteFileWhole(p, stereo::EncodePfm(w.result.confidence));
      },
  };
  // kOutputOptions lists the outputs in Output order, so each writer is found by its enum value.
  for (const OutputOption& each : kOutputOptions) {
    const std::string& path = w.out.paths[each.output];
    const Writer& write = writers[static_cast<std::size_t>(each.output)];
    if (path.empty()) continue;
    // The note is cleared first, so a KITTI note never follows another file's "Wrote" line.
    w.note.clear();
    const std::string error = write(w, path);
    // The first failure stops the loop; files already written stay.
    if (!error.empty()) return error;
    if (!quiet) notes << "Wrote " << path << w.note << '\n';
  }
  return {};
}

std::string Pixels(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// Writes the outputs of a finished map and scores it against the truth.
PairRun Finish(PairRun& run, const stereo::DisparityMap& result, const panels::Picture& left,
               const std::optional<stereo::DisparityField>& truth,
               const std::optional<stereo::Mask>& mask, const PairInputs& in,
               const PairOutputs& out, bool quiet, std::ostream& notes) {
  SceneReport& r = run.report;
  const Clock::time_point write_start = Clock::now();
  Written written{result, left, truth, out, r, {}};
  if (const std::string error = WriteOutputs(written, quiet, notes); !error.empty()) {
    // A failed write discards the scores, and write_seconds stays unset.
    run.status = kFileError;
    r.error = error;
    return run;
  }
  r.write_seconds = SecondsSince(write_start);
  if (truth) {
    // Without a mask, only the "all" region is scored.
    r.scores =
        stereo::ScoreRegions(result.pixels, *truth, mask ? &*mask : nullptr, in.bad_threshold);
  }
  return run;
}

}  // namespace

// The camera is not set here; callers that need --depth or --ply fill it in.
PairOutputs OutputsOf(const Options& o) {
  PairOutputs out;
  out.paths = OutputPathsOf(o);
  out.color_range = o.color_range;
  out.color_truth = o.color_truth;
  out.work_limit = !o.no_work_limit;
  return out;
}

PairRun RunPair(const PairInputs& in, const PairOutputs& out, int threads, bool quiet,
                bool progress, std::ostream& notes) {
  PairRun run;
  SceneReport& r = run.report;
  r.left = in.left;
  r.right = in.right;
  r.parameters = in.settings.block;
  // The lambda returns a copy of the run with the status and message set.
  const auto fail = [&run](int status, const std::string& message) {
    run.status = status;
    run.report.error = message;
    return run;
  };
  // Checked before the run, which may take long, and for the pictures too,
  // whose writer would replace a device with a file.
  for (const std::string& path : out.paths.All()) {
    if (path.empty()) continue;
    if (const std::string problem = stereo::OutputProblem(path); !problem.empty()) {
      return fail(kFileError, problem);
    }
  }

  const Clock::time_point read_start = Clock::now();
  // With a second thread to spare, the two pictures are decoded side by side.
  std::future<panels::PictureLoad> right_load =
      std::async(threads > 1 ? std::launch::async : std::launch::deferred,
                 [&in] { return panels::LoadPicture(in.right, panels::PngDecoder::kFast); });
  const panels::PictureLoad left = panels::LoadPicture(in.left, panels::PngDecoder::kFast);
  const panels::PictureLoad right = right_load.get();
  // The left picture's error and the size check come before the right picture's error, so a size
  // mismatch is reported even when the right picture failed too.
  if (!left.picture) return fail(kFileError, left.error);
  const stereo::FieldSize size{left.picture->width, left.picture->height};
  // A missing width or height is taken from the picture. Calibration width=50 with a 40 x 24
  // picture reports "it holds 40 x 24 pixels, ... gives 50 x 24 pixels".
  if ((in.width && *in.width != size.width) || (in.height && *in.height != size.height)) {
    return fail(kFileError,
                "Cannot use " + in.left + ": it holds " + Pixels(size.width, size.height) + ", " +
                    in.size_source + " gives " +
                    Pixels(in.width.value_or(size.width), in.height.value_or(size.height)) + ".");
  }
  if (!right.picture) return fail(kFileError, right.error);
  std::optional<stereo::DisparityField> truth;
  if (!in.truth.empty()) {
    // The truth and the mask are checked against the left picture's size.
    stereo::FieldRead read = stereo::ReadTruth(in.truth, size);
    if (!read.error.empty()) return fail(kFileError, read.error);
    truth = std::move(read.field);
  }
  std::optional<stereo::Mask> mask;
  if (!in.mask.empty()) {
    stereo::MaskRead read = stereo::ReadMask(in.mask, size);
    if (!read.error.empty()) return fail(kFileError, read.error);
    mask = std::move(read.mask);
  }
  r.read_seconds = SecondsSince(read_start);

  if (in.dense) {
    const Clock::time_point search_start = Clock::now();
    stereo::DisparityMap result;
    try {
      // No output of the command is the dense map's own colour picture.
      const stereo::DenseExtras extras{false, !out.paths[Output::kConfidence].empty()};
      result = stereo::ComputeDenseDisparityMap(*left.picture, *right.picture, *in.dense, threads,
                                                extras);
    } catch (const std::exception& e) {
      return fail(kFileError, std::string("the run stopped: ") + e.what() + ".");
    }
    r.search_seconds = SecondsSince(search_start);
    return Finish(run, result, *left.picture, truth, mask, in, out, quiet, notes);
  }
  const stereo::MapSettings settings{in.settings, threads, out.work_limit};
  if (const std::string refusal =
          stereo::MapRefusal(size.width, size.height, settings, {in.left, "--no-work-limit"});
      !refusal.empty()) {
    // A refusal of the settings is a usage error, unlike the file errors around it.
    return fail(kUsageError, refusal + "\nRun with --help for more information.");
  }
  // The block count, taken in units from the pixel size, is the progress bar's total.
  r.blocks = matching::GridBlockCount(panels::UnitsOf(size.width, in.settings.factors.x),
                                      panels::UnitsOf(size.height, in.settings.factors.y),
                                      in.settings.block);

  const Clock::time_point search_start = Clock::now();
  stereo::DisparityMap result;
  try {
    if (progress) {
      ProgressBar bar(notes, r.blocks);
      // The bar wraps the fast search and counts blocks as they finish. Finish() runs only if the
      // search returned.
      result = stereo::ComputeMap(left.picture, right.picture, settings, {},
                                  WithProgress(matching::FastSearch(), bar));
      bar.Finish();
    } else {
      result = stereo::ComputeMap(left.picture, right.picture, settings);
    }
  } catch (const std::exception& e) {
    // Any exception from the search becomes a file error naming its message.
    return fail(kFileError, std::string("the run stopped: ") + e.what() + ".");
  }
  r.search_seconds = SecondsSince(search_start);
  return Finish(run, result, *left.picture, truth, mask, in, out, quiet, notes);
}

}  // namespace cli
