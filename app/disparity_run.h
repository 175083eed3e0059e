#pragma once

#include <string>
#include <vector>

#include "matching/matching.h"
#include "panels/panels.h"

namespace app {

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
  virtual matching::SettingTexts ReadSettings() = 0;  // Text1 to Text4
  virtual void SetProgress(int percent) = 0;
  virtual void SetStatusText(const std::string& text) = 0;
  // Handles every pending window event, then returns.
  virtual void Yield() = 0;
  virtual void Beep() = 0;
  // A run that broke off tells the user why.
  virtual void ReportProblem(const std::string& message) = 0;
  // Start refused the setting at `field` (its place in SettingTexts) and says why.
  virtual void RefuseSetting(int field, const std::string& message) = 0;
};

// The map a run painted: its settings and each block's result in grid order.
struct MapRecord {
  matching::SearchSettings settings;
  std::vector<matching::BlockResult> blocks;
};

// "Progress: 42%"
std::string ProgressText(int percent);

// The Start and Stop commands. Start runs the whole map and returns when it
// has ended, yielding once per block; Stop, handled inside such a yield, ends
// the run after the following block.
class DisparityRun : private matching::WalkObserver {
 public:
  // `factors` are the display's, read once when the window starts.
  DisparityRun(matching::MapPanels panels, RunControls& controls, panels::TwipsPerPixel factors,
               matching::BlockSearch search);

  void Start();
  void Stop();
  // The window is going away: the run ends at its next flag test and touches
  // no control after that.
  void Abandon();

  bool Running() const { return running_; }
  bool Active() const { return active_; }
  // The blocks on the output panel, from the last run that painted any.
  const MapRecord& Map() const { return map_; }

 private:
  void BlockStarting(int percent) override;
  bool BlockDone(const matching::BlockResult& block) override;
  void IdleReset();

  matching::MapPanels panels_;
  RunControls& controls_;
  panels::TwipsPerPixel factors_;
  matching::BlockSearch search_;
  bool running_ = false;
  bool active_ = false;
  bool abandoned_ = false;
  MapRecord map_;
};

}  // namespace app
