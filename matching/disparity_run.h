#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "matching/settings.h"
#include "panels/panels.h"

namespace matching {

// The buttons a run switches on and off.
enum class RunButton {
  kStop,         // Command1
  kStart,        // Command2
  kLeftBrowse,   // Command3
  kRightBrowse,  // Command4
};

// What a run needs of the window around it.
class RunControls {
 public:
  virtual ~RunControls() = default;
  virtual void SetEnabled(RunButton button, bool enabled) = 0;
  virtual SettingTexts ReadSettings() = 0;  // Text1 to Text4
  virtual void SetProgress(int percent) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // Handles every pending window event, then returns.
  virtual void Yield() = 0;
  virtual void Beep() = 0;
  // A run that was refused or broke off tells the user why.
  virtual void ReportProblem(const std::string& message) = 0;
};

// The picture panels and the measuring image a run works on.
struct RunPanels {
  panels::Panel& left;              // Picture1
  panels::Panel& right;             // Picture2
  panels::Panel& output;            // Picture3
  panels::MeasuringImage& measure;  // Image1
};

// Block search used per block; FindDisparity or a faster equivalent.
using BlockSearch = std::function<std::int32_t(
    const panels::Panel& left, const panels::Panel& right, std::int32_t x, std::int32_t y,
    std::int32_t bw, std::int32_t bh, std::int32_t rx, std::int32_t ry)>;

// Colour of a block with disparity d: red for d <= 0, blue for d > 0, the
// component floor(|d| / rx * 255) held at 255.
panels::Colour BlockColour(std::int32_t d, std::int32_t rx);

// floor(done / expected * 100), held at 100; an expected count of 0 gives 100.
int ProgressPercent(std::int32_t done, std::int32_t expected);

// "Progress: 42%"
std::string ProgressText(int percent);

// Paints one block of the map: filled in its colour, outlined in black.
void PaintBlock(panels::Panel& output, std::int32_t x, std::int32_t y, std::int32_t bw,
                std::int32_t bh, panels::Colour colour);

// The Start and Stop commands. Start runs the whole map and returns when it
// has ended, yielding once per block; Stop, handled inside such a yield, ends
// the run after the following block.
class DisparityRun {
 public:
  DisparityRun(RunPanels panels, RunControls& controls, BlockSearch search);

  void Start();
  void Stop();
  // The window is going away: the run ends at its next flag test and touches
  // no control after that.
  void Abandon();

  bool Running() const { return running_; }
  bool Active() const { return active_; }

 private:
  void Walk(const BlockParameters& p);
  void IdleReset();

  RunPanels panels_;
  RunControls& controls_;
  BlockSearch search_;
  bool running_ = false;
  bool active_ = false;
  bool abandoned_ = false;
};

}  // namespace matching
