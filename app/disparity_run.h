#pragma once

#include <cstdint>
#include <optional>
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
  // The times of the run beside its progress ("0:03 elapsed, about 0:05
  // left"); empty when no run is going on.
  virtual void SetRunTimes(const std::string& text) = 0;
  // What a resize during the run did to the map; it stays after the run
  // ends, and empty clears it.
  virtual void SetMapNote(const std::string& text) = 0;
  // Seconds on a clock that only moves forward, from any starting point.
  virtual double Seconds() = 0;
  // Handles every pending window event, then returns.
  virtual void Yield() = 0;
  virtual void Beep() = 0;
  // A run that broke off tells the user why.
  virtual void ReportProblem(const std::string& message) = 0;
  // Start refused the setting at `field` (its place in SettingTexts) and says why.
  virtual void RefuseSetting(int field, const std::string& message) = 0;
};

// The map a run painted: its settings, each block's result in grid order,
// and the size in pixels of the left picture it was made of.
struct MapRecord {
  matching::SearchSettings settings;
  std::vector<matching::BlockResult> blocks;
  int width = 0;
  int height = 0;
};

// "Progress: 42%"
std::string ProgressText(int percent);

// "0:03 elapsed, about 0:05 left", hours shown once there are any
// ("1:02:03"); without an estimate just "0:03 elapsed".
std::string RunTimesText(double elapsed_seconds, std::optional<double> left_seconds);

// The width the rows of a map have from `first_row` (counted from 1) on, and
// the blocks each of them holds.
struct RowWidth {
  std::int64_t first_row = 1;
  std::int32_t width = 0;  // logical units
  std::int64_t blocks = 0;
};

// Tells how a map's rows changed width during its run, from the rows' widths
// in the order they came (the first row's width first): "Resized during the
// run: rows from 12 on are 5 blocks wide instead of 7 (4380 logical units,
// 292 px)". Empty when every row has the first row's blocks.
std::string ResizeNote(const std::vector<RowWidth>& widths, int factor);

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
  // Notes the width of the rows from `row` (from 0) on, as a row of the walk
  // starts with `blocks` blocks across.
  void NoteRowWidth(std::int64_t row, std::int32_t width, std::int64_t blocks);
  void ShowTimes(const matching::BlockResult& block);

  matching::MapPanels panels_;
  RunControls& controls_;
  panels::TwipsPerPixel factors_;
  matching::BlockSearch search_;
  bool running_ = false;
  bool active_ = false;
  bool abandoned_ = false;
  MapRecord map_;
  // The walk as it goes: when it began, its rows, the row of the last block
  // and the blocks that row holds, and the widths its rows had.
  double start_seconds_ = 0;
  std::int64_t rows_ = 0;
  std::int64_t row_ = -1;
  std::int64_t row_blocks_ = 0;
  std::vector<RowWidth> widths_;
};

}  // namespace app
