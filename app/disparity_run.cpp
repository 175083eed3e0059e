#include "app/disparity_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>

namespace app {
namespace {

// Whole seconds as "m:ss", or "h:mm:ss" from an hour on.
std::string Clock(double seconds) {
  // A clock that jumped, or an estimate without a basis, shows as 0; nothing
  // shows past about 30 years.
  const double whole = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e9) : 0.0;
  const auto s = static_cast<long long>(whole);
  char text[32];
  if (s >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  }
  return text;
}

// A length in logical units as pixels: whole, or to two decimals.
std::string Pixels(std::int32_t units, int factor) {
  if (factor < 1) return "?";
  if (units % factor == 0) return std::to_string(units / factor);
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", static_cast<double>(units) / factor);
  return text;
}

std::string Blocks(std::int64_t n) { return std::to_string(n) + (n == 1 ? " block" : " blocks"); }

}  // namespace

std::string ProgressText(int percent) { return "Progress: " + std::to_string(percent) + "%"; }

std::string RunTimesText(double elapsed_seconds, std::optional<double> left_seconds) {
  std::string text = Clock(elapsed_seconds) + " elapsed";
  if (left_seconds) text += ", about " + Clock(std::round(*left_seconds)) + " left";
  return text;
}

std::string ResizeNote(const std::vector<RowWidth>& widths, int factor) {
  if (widths.size() < 2) return {};
  const RowWidth& now = widths.back();
  const RowWidth& before = widths[widths.size() - 2];
  // What changed comes first, so that it shows where the rest has no room.
  std::string text = "Resized during the run: rows from " + std::to_string(now.first_row) +
                     " on are " + Blocks(now.blocks) + " wide instead of " +
                     std::to_string(before.blocks) + " (" + std::to_string(now.width) +
                     " logical units, " + Pixels(now.width, factor) + " px";
  if (widths.size() > 2) {
    text += "; " + std::to_string(widths.size() - 1) + " changes, the first from row " +
            std::to_string(widths[1].first_row) + " on";
  }
  return text + ")";
}

DisparityRun::DisparityRun(matching::MapPanels panels, RunControls& controls,
                           panels::TwipsPerPixel factors, matching::BlockSearch search)
    : panels_(panels), controls_(controls), factors_(factors), search_(std::move(search)) {}

void DisparityRun::Start() {
  // A click on Start handled in the same yield as a Stop would begin a second
  // run inside the first; the first one is still on its way out, so ignore it.
  if (active_ || abandoned_) return;
  active_ = true;
  struct EndOfRun {
    bool& active;
    ~EndOfRun() { active = false; }
  } end_of_run{active_};

  controls_.SetEnabled(RunButton::kStart, false);
  controls_.SetEnabled(RunButton::kLeftBrowse, false);
  controls_.SetEnabled(RunButton::kRightBrowse, false);
  controls_.SetEnabled(RunButton::kStop, true);
  running_ = true;

  const matching::SettingsConversion settings =
      matching::ConvertSettings(controls_.ReadSettings(), factors_);
  if (!settings.ok()) {
    running_ = false;
    IdleReset();
    controls_.RefuseSetting(settings.refused_field, settings.refusal);
    return;
  }
  try {
    matching::PrepareMap(panels_);
    const panels::PictureRef& left = panels_.left.GetPicture();
    map_ = {{settings.parameters, factors_}, {}, left ? left->width : 0, left ? left->height : 0};
    // The note spoke of the map just erased.
    controls_.SetMapNote({});
    rows_ = matching::GridAxis{panels_.left.ScaleHeight(), map_.settings.block.bh}.Count();
    row_ = -1;
    row_blocks_ = 0;
    widths_.clear();
    start_seconds_ = controls_.Seconds();
    const matching::WalkEnd end = matching::WalkMap(panels_, map_.settings, search_, *this);
    if (end == matching::WalkEnd::kGridDone) {
      // Rows after the last block that held none.
      if (row_ >= 0 && row_ + 1 < rows_) NoteRowWidth(row_ + 1, 0, 0);
      IdleReset();
      controls_.Beep();
    }
  } catch (const std::exception& e) {
    running_ = false;
    if (abandoned_) return;
    IdleReset();
    controls_.ReportProblem(std::string("The run stopped: ") + e.what());
  }
}

void DisparityRun::BlockStarting(int percent) {
  controls_.SetProgress(percent);
  controls_.SetStatusText(ProgressText(percent));
}

bool DisparityRun::BlockDone(const matching::BlockResult& block) {
  map_.blocks.push_back(block);
  // The first block of a row: the walk has just read the row's width, and no
  // event has been handled since.
  const matching::BlockParameters& p = map_.settings.block;
  const std::int64_t row = (std::int64_t{block.y} - 1) / p.bh;
  if (row != row_) {
    if (row_ >= 0 && row > row_ + 1) NoteRowWidth(row_ + 1, 0, 0);  // rows without a block
    const std::int32_t width = panels_.left.ScaleWidth();
    row_blocks_ = matching::GridAxis{width, p.bw}.Count();
    NoteRowWidth(row, width, row_blocks_);
    row_ = row;
  }
  if (!running_) {
    if (!abandoned_) IdleReset();
    return false;
  }
  ShowTimes(block);
  controls_.Yield();
  return !abandoned_;  // the window is gone: touch nothing more
}

void DisparityRun::NoteRowWidth(std::int64_t row, std::int32_t width, std::int64_t blocks) {
  if (!widths_.empty() && widths_.back().blocks == blocks) return;
  widths_.push_back({row + 1, width, blocks});
  if (widths_.size() > 1 && !abandoned_) controls_.SetMapNote(ResizeNote(widths_, factors_.x));
}

// The time left is the time a block took so far, times the blocks left: the
// rest of this row, and the rows below at the width the next row would have.
void DisparityRun::ShowTimes(const matching::BlockResult& block) {
  const matching::BlockParameters& p = map_.settings.block;
  const std::int64_t column = (std::int64_t{block.x} - 1) / p.bw;
  const std::int64_t next_rows = matching::GridAxis{panels_.left.ScaleWidth(), p.bw}.Count();
  const double blocks_left =
      static_cast<double>(std::max<std::int64_t>(0, row_blocks_ - column - 1)) +
      static_cast<double>(std::max<std::int64_t>(0, rows_ - row_ - 1)) *
          static_cast<double>(next_rows);
  const double elapsed = controls_.Seconds() - start_seconds_;
  controls_.SetRunTimes(
      RunTimesText(elapsed, elapsed / static_cast<double>(map_.blocks.size()) * blocks_left));
}

void DisparityRun::Stop() {
  running_ = false;
  IdleReset();
}

void DisparityRun::Abandon() {
  running_ = false;
  abandoned_ = true;
}

void DisparityRun::IdleReset() {
  controls_.SetEnabled(RunButton::kStop, false);
  controls_.SetEnabled(RunButton::kStart, true);
  controls_.SetEnabled(RunButton::kLeftBrowse, true);
  controls_.SetEnabled(RunButton::kRightBrowse, true);
  controls_.SetProgress(0);
  controls_.SetStatusText("Ready");
  controls_.SetRunTimes({});
}

}  // namespace app
