#pragma once

#include <QPointer>
#include <QScreen>
#include <QWidget>

#include "app/drawing_layer.h"
#include "panels/panels.h"

namespace app {

// A picture panel on the window. The panel model holds the truth (picture,
// drawings, logical geometry, visibility); the widget shows it: the picture
// unscaled at the top-left corner, clipped, the background elsewhere and the
// drawing layer above both.
class PanelView : public QWidget {
 public:
  PanelView(const panels::Panel& model, QWidget* parent);

  panels::Panel& Model() { return model_; }
  const panels::Panel& Model() const { return model_; }

  // Brings the widget in line with the model and repaints only what changed;
  // a hidden panel takes in its drawings when it is painted next.
  void Sync();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QSize LayerSize();

  panels::Panel model_;
  panels::PictureRef shown_picture_;
  DrawingLayer layer_;
  QPointer<QScreen> limit_screen_;  // the screen limit_ was taken from
  QSize limit_;
  QMetaObject::Connection limit_watch_;
};

}  // namespace app
