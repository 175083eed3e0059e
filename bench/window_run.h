#pragma once

#include <memory>

#include "bench/stereo_pairs.h"
#include "bench/stopwatch.h"
#include "matching/matching.h"

namespace bench {

// Qt's application on the offscreen platform, for as long as it lives; make
// one before timing the window.
class WindowPlatform {
 public:
  WindowPlatform();
  ~WindowPlatform();

 private:
  struct Application;
  std::unique_ptr<Application> application_;
};

// Whether this build has the window to time.
bool HaveWindow();
// The panel in view during a run: the Options panel, where Start is pressed,
// or the map growing on the Output panel.
enum class Watching { kOptions, kOutput };

// Seconds of one whole run of the window's Start button on the pair, the
// window shown on Qt's offscreen platform, with the given settings texts.
Times WindowRunSeconds(const StereoPair& pair,
                       const matching::SettingTexts& settings = {"12", "12", "18", "1"},
                       Watching watching = Watching::kOptions);

}  // namespace bench
