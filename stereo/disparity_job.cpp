/*
 * Runs a disparity search over a picture pair and turns its result into per-pixel form. ComputeMap
 * first asks MapRefusal, then passes the work to ComputeDisparityMap. That builds the panels and a
 * measuring image, prepares them together, runs the grid search, paints each block onto the output
 * and derives the pixel field with PixelDisparities. ComputeDenseDisparityMap takes the dense
 * path, which has no blocks, and fills in confidence and a colour view only when asked.
 */
#include "stereo/disparity_job.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "stereo/color_view.h"

namespace stereo {
namespace {

// A whole count with its noun: "1 block", "144 samples".
std::string Counted(long double count, const char* noun) {
  char text[64];
  // %.0Lf prints the count with no fraction. The noun takes an "s" unless the count is exactly 1.
  std::snprintf(text, sizeof text, "%.0Lf %s%s", count, noun, count == 1 ? "" : "s");
  return text;
}

}  // namespace

std::string WorkRefusal(const matching::GridWork& work, const RefusalWords& words) {
  const long double pairs = work.SamplePairs();
  // A count equal to kMaxWork still runs; only a larger one is refused. The message then lists
  // blocks x candidates x samples along with the way past the limit.
  if (!(pairs > kMaxWork)) return {};
  return "these settings compare about " + matching::RoundedCount(pairs) + " sample pairs over " +
         words.picture + " (" + Counted(work.blocks, "block") + " x " +
         Counted(work.candidates, "candidate") + " x " + Counted(work.samples, "sample") +
         "), more than the " + matching::RoundedCount(kMaxWork) + " a run takes without " +
         words.go_on + ".";
}

std::string MapRefusal(int width, int height, const MapSettings& settings,
                       const RefusalWords& words) {
  const panels::TwipsPerPixel f = settings.search.factors;
  // The picture's size is turned into logical units at the factors, so the block count uses the
  // same units as settings.search.block.
  const std::int64_t units_x = panels::UnitsOf(width, f.x);
  const std::int64_t units_y = panels::UnitsOf(height, f.y);
  const std::int64_t blocks = matching::GridBlockCount(units_x, units_y, settings.search.block);
  // The block cap is checked before the work limit and does not depend on work_limit, so turning
  // the limit off never lets this case through.
  if (blocks > kMaxBlocks) {
    return "these settings cut " + words.picture + " into " + std::to_string(blocks) +
           " blocks, more than the " + std::to_string(kMaxBlocks) + " this program takes.";
  }
  if (!settings.work_limit) return {};
  return WorkRefusal(matching::WorkOf(units_x, units_y, settings.search), words);
}

DisparityMap ComputeMap(const panels::PictureRef& left, const panels::PictureRef& right,
                        const MapSettings& settings, const RefusalWords& words,
                        const matching::BlockSearch& search) {
  const std::string refusal = MapRefusal(left->width, left->height, settings, words);
  // The exception is thrown before any panel is built, so refused settings cost no search.
  if (!refusal.empty()) throw RefusedSettings(refusal);
  return ComputeDisparityMap(left, right, settings.search, settings.threads, search);
}

DisparityMap ComputeDisparityMap(const panels::PictureRef& left, const panels::PictureRef& right,
                                 const matching::SearchSettings& settings, int threads,
                                 const matching::BlockSearch& search) {
  const panels::TwipsPerPixel f = settings.factors;
  panels::Panel left_panel(f);
  panels::Panel right_panel(f);
  panels::MeasuringImage measure(f);
  left_panel.SetPicture(left);
  right_panel.SetPicture(right);
  // The measuring image holds the left picture and gives the output panel its size. The canvas
  // therefore follows the left picture even when the right one differs.
  measure.SetPicture(left);
  panels::Panel output(f, 0, 0, measure.Width(), measure.Height());
  // The four are prepared together and before the grid search, which reads the prepared panels.
  matching::PrepareMap({left_panel, right_panel, output, measure});

  DisparityMap result;
  result.blocks =
      matching::ComputeDisparityGrid(left_panel, right_panel, settings, threads, search);
  // Blocks are painted in grid order, so a later block overwrites an edge it shares with an
  // earlier one. PixelDisparities follows the same rule.
  for (const matching::BlockResult& b : result.blocks) {
    matching::PaintBlock(output, {b.x, b.y}, settings.block,
                         matching::BlockColour(b.disparity, settings.block.rx));
  }
  result.map = output.Image();
  // The field is sized from the left picture in pixels, not from the output panel.
  result.pixels = PixelDisparities(result.blocks, settings, left->width, left->height);
  return result;
}

DisparityMap ComputeDenseDisparityMap(const panels::Picture& left, const panels::Picture& right,
                                      const matching::DenseSettings& settings, int threads,
                                      DenseExtras extras) {
  matching::DenseMap dense = matching::ComputeDenseMap(
      left, right, settings, threads,
      extras.confidence ? matching::Confidence::kMade : matching::Confidence::kLeftOut);
  DisparityMap result;
  result.pixels = {dense.width, dense.height, std::move(dense.disparity)};
  if (extras.confidence) {
    result.confidence = {dense.width, dense.height, std::move(dense.confidence)};
  }
  // The colours span this pair's own range, so the same colour can stand for different disparities
  // in two different maps.
  if (extras.colours) result.map = FieldColours(result.pixels, DataRange(result.pixels));
  return result;
}

DisparityField PixelDisparities(const std::vector<matching::BlockResult>& blocks,
                                const matching::SearchSettings& settings, int width, int height) {
  constexpr float kNoMatch = std::numeric_limits<float>::infinity();
  const panels::TwipsPerPixel f = settings.factors;
  const matching::BlockParameters& p = settings.block;
  // Every pixel starts as no match, so pixels that no block covers stay infinite.
  DisparityField field{width, height, std::vector<float>(std::size_t(width) * height, kNoMatch)};
  // The pixels a block's painted box covers, within the field.
  const auto span = [](std::int32_t at, std::int32_t size, int factor, int limit) {
    // The span between at and at + size is converted to an inclusive range of pixels. The first
    // pixel is clamped to 0..limit and the last to -1..limit-1. A box lying wholly outside the
    // field then ends up with first > last.
    const panels::PixelSpan s = panels::SpanBetween(at, static_cast<double>(at) + size, factor);
    return std::pair{static_cast<int>(std::clamp<std::int64_t>(s.first, 0, limit)),
                     static_cast<int>(std::clamp<std::int64_t>(s.last, -1, limit - 1))};
  };
  // In grid order, so a later block takes the edge it shares with an earlier one.
  for (const matching::BlockResult& b : blocks) {
    // A zero offset stays +0.
    const float value =
        b.accepted ? static_cast<float>(panels::DisparityPixels(b.disparity, f.x)) : kNoMatch;
    const auto [left, right] = span(b.x, p.bw, f.x, width);
    const auto [top, bottom] = span(b.y, p.bh, f.y, height);
    // An empty row span is skipped here. An empty column span simply makes the loop below run zero
    // times.
    if (left > right) continue;
    for (int y = top; y <= bottom; ++y) {
      // right is inclusive, so the fill ends one past it.
      std::fill(field.values.begin() + std::ptrdiff_t(y) * width + left,
                field.values.begin() + std::ptrdiff_t(y) * width + right + 1, value);
    }
  }
  return field;
}

}  // namespace stereo
