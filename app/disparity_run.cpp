#include "app/disparity_run.h"

#include <exception>

namespace app {

std::string ProgressText(int percent) { return "Progress: " + std::to_string(percent) + "%"; }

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
    map_ = {{settings.parameters, factors_}, {}};
    const matching::WalkEnd end = matching::WalkMap(panels_, map_.settings, search_, *this);
    if (end == matching::WalkEnd::kGridDone) {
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
  if (!running_) {
    if (!abandoned_) IdleReset();
    return false;
  }
  controls_.Yield();
  return !abandoned_;  // the window is gone: touch nothing more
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
}

}  // namespace app
