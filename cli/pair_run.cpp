#include "cli/pair_run.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>

#include "cli/block_table.h"
#include "cli/color_view.h"
#include "cli/disparity_job.h"
#include "cli/disparity_tool.h"
#include "cli/file_io.h"
#include "cli/kitti_png.h"
#include "cli/mask.h"
#include "cli/pfm.h"
#include "cli/progress_bar.h"
#include "cli/truth_file.h"
#include "panels/picture_file.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

ColorRange Union(ColorRange a, ColorRange b) {
  return {std::min(a.min, b.min), std::max(a.max, b.max)};
}

// What the writers share.
struct Written {
  const DisparityMap& result;
  const panels::Picture& left;
  const std::optional<DisparityField>& truth;
  const PairOutputs& out;
  SceneReport& report;
  std::string note;  // added to the "Wrote" line
};

std::string WriteKittiPng(Written& w, const std::string& path) {
  const KittiEncoding png = EncodeKittiPng(w.result.pixels);
  if (png.bytes.empty()) return "Cannot write " + path + ": the PNG could not be made.";
  w.report.kitti_losses = png.losses;
  const std::int64_t lost = png.losses.not_positive + png.losses.too_large;
  if (lost > 0) {
    w.note = " (" + std::to_string(lost) +
             " estimates written as 0: " + std::to_string(png.losses.not_positive) +
             " zero, to the right or below 1/512 px, " + std::to_string(png.losses.too_large) +
             " above 255.99 px)";
  }
  return WriteFileWhole(path, png.bytes);
}

std::string WriteColorView(Written& w, const std::string& path) {
  const DisparityField& pixels = w.result.pixels;
  const bool with_truth = w.out.color_truth && w.truth;
  ColorRange range = DataRange(pixels);
  if (with_truth) range = Union(range, DataRange(*w.truth));
  range = w.out.color_range.value_or(range);
  panels::Picture view = ColorView(pixels, range);
  if (with_truth) {
    view = Beside(
        {view, ColorView(*w.truth, range), ColorView(ErrorField(pixels, *w.truth), kErrorRange)});
  }
  return panels::SavePictureAs(view, path);
}

// Every file the outputs name, or the first failure.
std::string WriteOutputs(Written& w, bool quiet, std::ostream& notes) {
  using Writer = std::function<std::string(Written&, const std::string&)>;
  const PairOutputs& o = w.out;
  const std::pair<const std::string&, Writer> outputs[] = {
      {o.map,
       [](Written& w, const std::string& p) { return panels::SavePictureAs(w.result.map, p); }},
      {o.pfm, [](Written& w,
                 const std::string& p) { return WriteFileWhole(p, EncodePfm(w.result.pixels)); }},
      {o.blocks,
       [](Written& w, const std::string& p) {
         return WriteFileWhole(p, BlockTable(w.result.blocks));
       }},
      {o.disp_png, WriteKittiPng},
      {o.color, WriteColorView},
      {o.depth,
       [](Written& w, const std::string& p) {
         return WriteFileWhole(p, EncodePfm(DepthOf(w.result.pixels, *w.out.camera)));
       }},
      {o.ply,
       [](Written& w, const std::string& p) {
         return WriteFileWhole(
             p, EncodePly(DepthOf(w.result.pixels, *w.out.camera), w.left, *w.out.camera));
       }},
      {o.confidence,
       [](Written& w, const std::string& p) {
         return WriteFileWhole(p, EncodePfm(w.result.confidence));
       }},
  };
  for (const auto& [path, write] : outputs) {
    if (path.empty()) continue;
    w.note.clear();
    const std::string error = write(w, path);
    if (!error.empty()) return error;
    if (!quiet) notes << "Wrote " << path << w.note << '\n';
  }
  return {};
}

std::string Pixels(int width, int height) {
  return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// A whole count with its noun: "1 block", "144 samples".
std::string Counted(long double count, const char* noun) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0Lf %s%s", count, noun, count == 1 ? "" : "s");
  return text;
}

// Writes the outputs of a finished map and scores it against the truth.
PairRun Finish(PairRun& run, const DisparityMap& result, const panels::Picture& left,
               const std::optional<DisparityField>& truth, const std::optional<Mask>& mask,
               const PairInputs& in, const PairOutputs& out, bool quiet, std::ostream& notes) {
  SceneReport& r = run.report;
  const Clock::time_point write_start = Clock::now();
  Written written{result, left, truth, out, r, {}};
  if (const std::string error = WriteOutputs(written, quiet, notes); !error.empty()) {
    run.status = kFileError;
    r.error = error;
    return run;
  }
  r.write_seconds = SecondsSince(write_start);
  if (truth) {
    r.scores = ScoreRegions(result.pixels, *truth, mask ? &*mask : nullptr, in.bad_threshold);
  }
  return run;
}

}  // namespace

PairOutputs OutputsOf(const Options& o) {
  PairOutputs out;
  out.map = o.output;
  out.pfm = o.pfm;
  out.blocks = o.blocks;
  out.disp_png = o.disp_png;
  out.color = o.color;
  out.color_range = o.color_range;
  out.color_truth = o.color_truth;
  out.depth = o.depth;
  out.ply = o.ply;
  out.confidence = o.confidence;
  out.work_limit = !o.no_work_limit;
  return out;
}

std::string WorkRefusal(const matching::GridWork& work, const std::string& picture,
                        const std::string& go_on) {
  const long double pairs = work.SamplePairs();
  if (!(pairs > kMaxWork)) return {};
  return "these settings compare about " + matching::RoundedCount(pairs) + " sample pairs over " +
         picture + " (" + Counted(work.blocks, "block") + " x " +
         Counted(work.candidates, "candidate") + " x " + Counted(work.samples, "sample") +
         "), more than the " + matching::RoundedCount(kMaxWork) + " a run takes without " + go_on +
         ".";
}

PairRun RunPair(const PairInputs& in, const PairOutputs& out, int threads, bool quiet,
                bool progress, std::ostream& notes) {
  PairRun run;
  SceneReport& r = run.report;
  r.left = in.left;
  r.right = in.right;
  r.parameters = in.settings.block;
  const auto fail = [&run](int status, const std::string& message) {
    run.status = status;
    run.report.error = message;
    return run;
  };
  // Checked before the run, which may take long, and for the pictures too,
  // whose writer would replace a device with a file.
  for (const std::string* path : {&out.map, &out.pfm, &out.blocks, &out.disp_png, &out.color,
                                  &out.depth, &out.ply, &out.confidence}) {
    if (path->empty()) continue;
    if (const std::string problem = OutputProblem(*path); !problem.empty()) {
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
  if (!left.picture) return fail(kFileError, left.error);
  const FieldSize size{left.picture->width, left.picture->height};
  if ((in.width && *in.width != size.width) || (in.height && *in.height != size.height)) {
    return fail(kFileError,
                "Cannot use " + in.left + ": it holds " + Pixels(size.width, size.height) + ", " +
                    in.size_source + " gives " +
                    Pixels(in.width.value_or(size.width), in.height.value_or(size.height)) + ".");
  }
  if (!right.picture) return fail(kFileError, right.error);
  std::optional<DisparityField> truth;
  if (!in.truth.empty()) {
    FieldRead read = ReadTruth(in.truth, size);
    if (!read.error.empty()) return fail(kFileError, read.error);
    truth = std::move(read.field);
  }
  std::optional<Mask> mask;
  if (!in.mask.empty()) {
    MaskRead read = ReadMask(in.mask, size);
    if (!read.error.empty()) return fail(kFileError, read.error);
    mask = std::move(read.mask);
  }
  r.read_seconds = SecondsSince(read_start);

  if (in.dense) {
    const Clock::time_point search_start = Clock::now();
    DisparityMap result;
    try {
      result = ComputeDenseDisparityMap(*left.picture, *right.picture, *in.dense, threads);
    } catch (const std::exception& e) {
      return fail(kFileError, std::string("the run stopped: ") + e.what() + ".");
    }
    r.search_seconds = SecondsSince(search_start);
    return Finish(run, result, *left.picture, truth, mask, in, out, quiet, notes);
  }
  const panels::TwipsPerPixel factors = in.settings.factors;
  r.blocks = matching::GridBlockCount(std::int64_t{size.width} * factors.x,
                                      std::int64_t{size.height} * factors.y, in.settings.block);
  if (r.blocks > kMaxBlocks) {
    return fail(kUsageError, "these settings cut " + in.left + " into " + std::to_string(r.blocks) +
                                 " blocks, more than the " + std::to_string(kMaxBlocks) +
                                 " this program takes.\nRun with --help for more information.");
  }
  if (out.work_limit) {
    const std::string refusal =
        WorkRefusal(matching::WorkOf(std::int64_t{size.width} * factors.x,
                                     std::int64_t{size.height} * factors.y, in.settings),
                    in.left, "--no-work-limit");
    if (!refusal.empty()) {
      return fail(kUsageError, refusal + "\nRun with --help for more information.");
    }
  }

  const Clock::time_point search_start = Clock::now();
  DisparityMap result;
  try {
    if (progress) {
      ProgressBar bar(notes, r.blocks);
      result = ComputeDisparityMap(left.picture, right.picture, in.settings, threads,
                                   WithProgress(matching::FastSearch(), bar));
      bar.Finish();
    } else {
      result = ComputeDisparityMap(left.picture, right.picture, in.settings, threads);
    }
  } catch (const std::exception& e) {
    return fail(kFileError, std::string("the run stopped: ") + e.what() + ".");
  }
  r.search_seconds = SecondsSince(search_start);
  return Finish(run, result, *left.picture, truth, mask, in, out, quiet, notes);
}

}  // namespace cli
