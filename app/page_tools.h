#pragma once

#include <QWidget>

#include "app/map_legend.h"
#include "app/zoom.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace app {

// The map's colours the Output page can show.
enum class MapColours {
  kOriginal,  // the block colours the run paints, as saved
  kViridis,   // the disparities through the viridis map over their own range
  kError,     // the error against a loaded truth
};

// The tools along the bottom of the Output, Left and Right pages: the zoom
// buttons for all three, and on the Output page the colours, the truth, the
// legend and the scores against the truth.
class PageTools : public QWidget {
 public:
  explicit PageTools(QWidget* parent);

  // The Output page shows the parts about the map; the Left and Right pages
  // keep their room empty, so the three pages stay the same size.
  void ShowMapParts(bool shown);
  void ShowZoom(Zoom zoom);
  void ShowScores(const QString& text);
  MapColours Colours() const;
  // The error view can be chosen only while there is a map and a truth to
  // compare; without them it shows the original colours.
  void EnableError(bool enabled);

  QPushButton* fit;
  QPushButton* actual;
  QPushButton* zoom_out;
  QPushButton* zoom_in;
  QLabel* zoom_text;
  QComboBox* colours;
  QPushButton* load_truth;
  MapLegend* legend;
  QLabel* scores;

 private:
  QWidget* map_parts_;
};

}  // namespace app
