#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "app/common_dialog.h"
#include "app/desktop.h"
#include "app/disparity_run.h"
#include "app/page_tools.h"
#include "app/panel_view.h"
#include "stereo/disparity_field.h"

namespace app {

// What the Output page does with a finished map beyond showing it: the truth
// to score it against, the colours it is shown in with their legend, and its
// disparities saved as the command writes them.
class OutputPage {
 public:
  struct Parts {
    const DisparityRun& run;
    PanelView& view;  // Picture3
    PageTools& tools;
    CommonDialog& dialog;
    Desktop& desktop;
    QWidget* owner;  // of the message boxes
    panels::TwipsPerPixel factors;
  };
  explicit OutputPage(Parts parts) : p_(parts) {}

  // Reads a truth for a left picture of `left` pixels; a warning says why
  // when it cannot serve.
  bool LoadTruth(const QString& path, std::optional<stereo::FieldSize> left);
  // Load Truth: the same for a file chosen in the file dialog.
  bool BrowseTruth(std::optional<stereo::FieldSize> left);
  void ForgetTruth();
  const std::optional<stereo::DisparityField>& Truth() const { return truth_; }

  // A run is starting: the map grows in its own colours, with their legend.
  void RunStarting();
  // Shows the finished map in the chosen colours with their legend, and the
  // scores against the truth as `disparity-map --truth` prints them. Before
  // any run the legend is that of a deviation of `rx` logical units.
  void Show(std::int32_t rx);
  // Asks for a file and writes the map's disparities there, never over
  // `inputs` (the pictures) or the truth.
  void SaveDisparities(const QStringList& inputs);

 private:
  // The scores against the truth, or what keeps the map from being scored;
  // true when it was.
  bool ShowScores(const std::optional<stereo::DisparityField>& disparities);
  void ShowColours(const std::optional<stereo::DisparityField>& disparities, bool scored,
                   std::int32_t rx);
  void Warn(const std::string& text);

  Parts p_;
  std::optional<stereo::DisparityField> truth_;
  QString truth_path_;
};

}  // namespace app
