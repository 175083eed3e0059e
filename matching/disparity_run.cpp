/*
 * Runs one disparity map interactively. Start locks the buttons, converts the typed settings and
 * has Walk search the blocks in grid order, painting each result, marking the block and its search
 * area, showing progress and yielding once per block. Stop or Abandon, called inside a yield,
 * clears running_ so the walk ends at its next flag test. IdleReset restores the idle controls.
 */
#include "matching/disparity_run.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace matching {

using panels::BoxStyle;
using panels::Colour;

namespace {

constexpr Colour kBlack = 0;
constexpr Colour kMarkerRed = 0xFF;
constexpr Colour kMarkerGreen = 0xFF00;

}  // namespace

Colour BlockColour(std::int32_t d, std::int32_t rx) {
  // A disparity of -30 with rx 60 gives floor(0.5 × 255) = 127 red; 90 with rx 60 gives 382, held
  // at 255 blue.
  double component = std::floor(std::fabs(static_cast<double>(d)) / rx * 255);
  if (!(component >= 0)) component = 0;  // 0 / 0 only: no deviation and no offset
  // A zero rx with a nonzero disparity gives infinity, which is held here too.
  if (component > 255) component = 255;
  const int c = static_cast<std::int16_t>(component);
  return d > 0 ? panels::Rgb(0, 0, c) : panels::Rgb(c, 0, 0);
}

int ProgressPercent(std::int32_t done, std::int32_t expected) {
  if (expected == 0) return 100;
  // The grid can hold more blocks than the estimate, as 945 against 921, so the last ones are held
  // at 100.
  const double percent = std::floor(static_cast<double>(done) / expected * 100);
  if (percent > 100) return 100;
  if (!(percent >= 0)) return 0;
  return static_cast<int>(percent);
}

std::string ProgressText(int percent) { return "Progress: " + std::to_string(percent) + "%"; }

void PaintBlock(panels::Panel& output, std::int32_t x, std::int32_t y, std::int32_t bw,
                std::int32_t bh, Colour colour) {
  // The far corner is summed in double so x + bw cannot overflow 32 bits.
  const double x2 = static_cast<double>(x) + bw;
  const double y2 = static_cast<double>(y) + bh;
  output.Line(x, y, x2, y2, colour, BoxStyle::kFilled);
  output.Line(x, y, x2, y2, kBlack, BoxStyle::kOutline);
}

DisparityRun::DisparityRun(RunPanels panels, RunControls& controls, BlockSearch search)
    : panels_(panels), controls_(controls), search_(std::move(search)) {}

void DisparityRun::Start() {
  // A click on Start handled in the same yield as a Stop would begin a second
  // run inside the first; the first one is still on its way out, so ignore it.
  if (active_ || abandoned_) return;
  active_ = true;
  // Clears active_ on every way out of Start: the early returns and a thrown exception alike.
  struct EndOfRun {
    bool& active;
    ~EndOfRun() { active = false; }
  } end_of_run{active_};

  controls_.SetEnabled(RunButton::kStart, false);
  controls_.SetEnabled(RunButton::kLeftBrowse, false);
  controls_.SetEnabled(RunButton::kRightBrowse, false);
  controls_.SetEnabled(RunButton::kStop, true);
  running_ = true;

  const SettingsConversion settings =
      ConvertSettings(controls_.ReadSettings(), panels::DisplayTwipsPerPixel());
  if (!settings.ok()) {
    running_ = false;
    IdleReset();
    controls_.ReportProblem(settings.refusal);
    return;
  }
  try {
    Walk(settings.parameters);
  } catch (const std::exception& e) {
    running_ = false;
    if (abandoned_) return;
    IdleReset();
    controls_.ReportProblem(std::string("The run stopped: ") + e.what());
  }
}

void DisparityRun::Walk(const BlockParameters& p) {
  panels::Panel& left = panels_.left;
  panels::Panel& right = panels_.right;
  left.Cls();
  right.Cls();
  panels_.output.Cls();
  // The measuring image takes the left picture's size, and both panels are set to it.
  panels_.measure.SetPicture(left.GetPicture());
  left.SetWidth(panels_.measure.Width());
  left.SetHeight(panels_.measure.Height());
  right.SetWidth(panels_.measure.Width());
  right.SetHeight(panels_.measure.Height());

  const std::int64_t height = left.ScaleHeight();
  // Whole quotients are not taken first, so partly covered rows and columns count in part: 26.92 ×
  // 34.25 floors to 921 while the loops visit 945. This count only feeds the percentage.
  const double expected_blocks = std::floor(static_cast<double>(height) / p.bh *
                                            (static_cast<double>(left.ScaleWidth()) / p.bw));
  if (expected_blocks > std::numeric_limits<std::int32_t>::max()) {
    throw std::overflow_error("the picture holds too many blocks for these settings");
  }
  const auto expected = static_cast<std::int32_t>(expected_blocks);
  std::int32_t done = 0;

  // Positions step in 64 bits: the step after the last block may pass the
  // 32-bit range and simply ends the row or the grid.
  for (std::int64_t y = 1; y <= height; y += p.bh) {
    const std::int64_t width = left.ScaleWidth();
    for (std::int64_t x = 1; x <= width; x += p.bw) {
      if (done == std::numeric_limits<std::int32_t>::max()) {
        throw std::overflow_error("the picture holds too many blocks for these settings");
      }
      ++done;
      const int percent = ProgressPercent(done, expected);
      controls_.SetProgress(percent);
      controls_.SetStatusText(ProgressText(percent));
      left.Cls();
      right.Cls();
      const auto bx = static_cast<std::int32_t>(x);
      const auto by = static_cast<std::int32_t>(y);
      const std::int32_t d = search_(left, right, bx, by, p.bw, p.bh, p.rx, p.ry);
      PaintBlock(panels_.output, bx, by, p.bw, p.bh, BlockColour(d, p.rx));
      // Red outlines the block on the left panel. Green outlines, on the right, the block widened
      // by rx and ry on each side: the area searched.
      left.Line(bx, by, double(bx) + p.bw, double(by) + p.bh, kMarkerRed, BoxStyle::kOutline);
      right.Line(double(bx) - p.rx, double(by) - p.ry, double(bx) + p.bw + p.rx,
                 double(by) + p.bh + p.ry, kMarkerGreen, BoxStyle::kOutline);
      // A Stop handled in the previous yield ends the run here, once this block is searched and
      // painted.
      if (!running_) {
        if (!abandoned_) IdleReset();
        return;
      }
      controls_.Yield();
      if (abandoned_) return;  // the window is gone: touch nothing more
    }
  }
  IdleReset();
  controls_.Beep();
}

void DisparityRun::Stop() {
  running_ = false;
  // Resets the controls at once, while Walk is still inside the yield; Walk resets them again when
  // it sees the flag.
  IdleReset();
}

void DisparityRun::Abandon() {
  running_ = false;
  // Leaves the controls as they are, so Walk and Start return without touching them.
  abandoned_ = true;
}

void DisparityRun::IdleReset() {
  controls_.SetEnabled(RunButton::kStop, false);
  controls_.SetEnabled(RunButton::kStart, true);
  controls_.SetEnabled(RunButton::kLeftBrowse, true);
  controls_.SetEnabled(RunButton::kRightBrowse, true);
  controls_.SetProgress(0);
  controls_.SetStatusText("Ready");
}

}  // namespace matching
