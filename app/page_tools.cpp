/*
 * Builds the tool strip under the pages: a row of zoom buttons, the zoom text, the colour chooser
 * and Load Truth, and under it a container holding the legend and the score label. The map's
 * widgets keep their room when hidden, so ShowMapParts can hide them on the Left and Right pages
 * without changing the strip's height. The chooser's item order must follow MapColours, since
 * Colours casts the current index and EnableError finds the error item by the enum.
 */
#include "app/page_tools.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace app {
namespace {

QPushButton* Button(const QString& name, const QString& caption, const QString& tip,
                    QWidget* parent) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setToolTip(tip);
  // Without focus, clicking a button leaves keyboard shortcuts such as the zoom keys with the
  // page.
  button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the page
  button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const int text = button->fontMetrics().horizontalAdvance(caption);
  // Text width plus 16 pixels of padding, never under 24: a 6-pixel caption such as "+" gets 24, a
  // 60-pixel one 76.
  button->setFixedWidth(std::max(24, text + 16));
  return button;
}

}  // namespace

PageTools::PageTools(QWidget* parent) : QWidget(parent) {
  setObjectName("PageTools");
  setAutoFillBackground(true);
  auto* rows = new QVBoxLayout(this);
  rows->setContentsMargins(4, 2, 4, 2);
  rows->setSpacing(2);
  auto* zoom_row = new QHBoxLayout;
  fit = Button("ZoomFit", "Fit", "Fit to the page (Ctrl+0)", this);
  actual = Button("ZoomActual", "100%", "One screen pixel a pixel", this);
  zoom_out = Button("ZoomOut", "-", "Zoom out (Ctrl+minus, Ctrl+wheel)", this);
  zoom_in = Button("ZoomIn", "+", "Zoom in (Ctrl+plus, Ctrl+wheel)", this);
  zoom_text = new QLabel(this);
  zoom_text->setObjectName("ZoomText");
  // The casts give the braced list one element type, which a range-for over an initializer list
  // requires.
  for (QWidget* w :
       {static_cast<QWidget*>(fit), static_cast<QWidget*>(actual), static_cast<QWidget*>(zoom_out),
        static_cast<QWidget*>(zoom_in), static_cast<QWidget*>(zoom_text)}) {
    zoom_row->addWidget(w);
  }
  zoom_row->addSpacing(12);

  map_parts_ = new QWidget(this);
  auto* map_rows = new QVBoxLayout(map_parts_);
  map_rows->setContentsMargins(0, 0, 0, 0);
  map_rows->setSpacing(2);
  colours = new QComboBox(this);
  colours->setObjectName("Colours");
  // The same order as MapColours: original, viridis, error.
  colours->addItems({"Original colours", "Viridis", "Error against the truth"});
  colours->setFocusPolicy(Qt::NoFocus);
  colours->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  load_truth =
      Button("LoadTruth", "Load Truth...",
             "A PFM or KITTI PNG of the pair's true disparities; or drop one on the page", this);
  zoom_row->addWidget(colours);
  zoom_row->addWidget(load_truth);
  zoom_row->addStretch(1);
  legend = new MapLegend(map_parts_);
  scores = new QLabel(map_parts_);
  scores->setObjectName("Scores");
  scores->setTextInteractionFlags(Qt::TextSelectableByMouse);
  scores->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Room for the three lines of a score, so the page keeps its size.
  scores->setFixedHeight(3 * scores->fontMetrics().lineSpacing() + 4);
  map_rows->addWidget(legend);
  map_rows->addWidget(scores);
  rows->addLayout(zoom_row);
  rows->addWidget(map_parts_);
  // The room stays when the map's parts are hidden.
  for (QWidget* w :
       {static_cast<QWidget*>(colours), static_cast<QWidget*>(load_truth), map_parts_}) {
    QSizePolicy policy = w->sizePolicy();
    policy.setRetainSizeWhenHidden(true);
    w->setSizePolicy(policy);
  }
  // Shows the starting zoom, so the label is never empty.
  ShowZoom(Zoom());
}

void PageTools::ShowMapParts(bool shown) {
  for (QWidget* w :
       {static_cast<QWidget*>(colours), static_cast<QWidget*>(load_truth), map_parts_}) {
    w->setVisible(shown);
  }
}

void PageTools::ShowZoom(Zoom zoom) {
  // The factor as a rounded percentage: 1.5 shows 150%, two thirds shows 67%.
  zoom_text->setText(QString::number(std::lround(zoom.Factor() * 100)) + "%");
}

void PageTools::ShowScores(const QString& text) { scores->setText(text); }

MapColours PageTools::Colours() const { return MapColours(colours->currentIndex()); }

void PageTools::EnableError(bool enabled) {
  // Only a QStandardItemModel has items to disable; any other model leaves every entry as it is.
  if (auto* items = qobject_cast<QStandardItemModel*>(colours->model())) {
    items->item(int(MapColours::kError))->setEnabled(enabled);
  }
}

}  // namespace app
