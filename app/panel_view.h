#pragma once

#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/drawing_layer.h"
#include "app/zoom.h"
#include "panels/panels.h"

namespace app {

// A picture panel on the window. The panel model holds the truth (picture,
// drawings, logical geometry, visibility); the widget shows it: the picture
// unscaled at the top-left corner, clipped, the background elsewhere and the
// drawing layer above both.
//
// Given a page, the part of the window the panel lies on, the view scrolls
// when the panel, or drawings past its edges, reach beyond the page: scroll
// bars appear along the page's right and bottom edges, and the mouse wheel
// scrolls (sideways with shift). Past the page it shows the drawings that
// lie beyond the panel's drawable area too, so a map larger than the output
// panel can be seen whole. At scroll position 0 everything on the page lies
// where it would without scrolling.
//
// The view zooms: everything it shows, picture, drawings and background,
// scales by the zoom, and the scroll bars and tooltips count in the zoomed
// pixels. At a zoom of 1 the view is as it would be without zooming.
class PanelView : public QWidget {
 public:
  PanelView(const panels::Panel& model, QWidget* parent);

  panels::Panel& Model() { return model_; }
  const panels::Panel& Model() const { return model_; }

  // The page in the parent's pixels; an empty page never scrolls.
  void SetPage(QRect page);
  // Scroll bars along the page's bottom and right edges, shown only when needed.
  QScrollBar& HorizontalBar() const { return *bars_[0]; }
  QScrollBar& VerticalBar() const { return *bars_[1]; }

  Zoom GetZoom() const { return zoom_; }
  void SetZoom(Zoom zoom);
  // The panel and the drawings past it, in the picture's own pixels.
  QSize Content() const { return content_; }
  // The page this view scrolls over, and the part of it its bars leave.
  QRect Page() const { return page_; }
  QSize ShownSize() const;

  // In place of the picture and the drawings, the view can show another
  // picture of the panel's pixels (a view of the map in other colours); a
  // null image shows the panel again.
  void ShowInstead(QImage image);

  // The mouse wheel with Ctrl held asks for a zoom: by the wheel's turn in
  // eighths of a degree (120 a notch, positive away from the user).
  using ZoomRequest = std::function<void(int turn)>;
  void SetZoomRequest(ZoomRequest request) { zoom_request_ = std::move(request); }

  // The tooltip text for a pixel of the panel (from its top-left corner);
  // an empty text shows no tooltip.
  using Readout = std::function<QString(QPoint pixel)>;
  void SetReadout(Readout readout) { readout_ = std::move(readout); }
  QString ReadoutAt(QPoint pixel) const { return readout_ ? readout_(pixel) : QString(); }
  // The pixel of the panel a point of the widget shows, at the view's zoom.
  QPoint PixelAt(QPoint widget_point) const;

  // The page scrolls over the panel and the farthest any drawing has reached
  // past it since the panel took its size and picture; this starts that
  // reach afresh from the drawings there are now.
  void ForgetReach();

  // Brings the widget in line with the model and repaints only what changed
  // and can be seen: a box drawn off the shown part of the page costs no
  // painting. A hidden panel takes in its drawings when it is painted next.
  // Without `settle`, as at a run's yields, drawings that grow past the page
  // out of view by less than an eighth of the page leave the bars and the
  // widget's extent as they are until they grow further or the next settling
  // sync: each change of a bar's range repaints the whole bar.
  void Sync(bool settle = true);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QSize LayerLimit();
  QSize LayerSize(QSize content);
  void PlaceScrolled(QRect panel, QSize content);
  void RaiseBars();
  // The part of the widget that can be seen: its mask, or all of it.
  QRegion ShownPart() const;

  panels::Panel model_;
  panels::PictureRef shown_picture_;
  DrawingLayer layer_;
  QPointer<QScreen> limit_screen_;  // the screen limit_ was taken from
  QSize limit_;
  QMetaObject::Connection limit_watch_;
  QRect page_;
  QRect panel_area_;  // the drawable area, in the picture's pixels
  QSize content_;     // the drawable area and the drawings past it
  QSize reach_;       // the largest content_ since the reach started afresh
  bool GrowsOutOfView(QRect panel) const;
  // What the widget and its bars were last placed for.
  struct Placement {
    QRect panel;
    QSize content;
    QRect page;
    Zoom zoom;
    bool shown = false;
    int across = 0;  // the bars' values
    int down = 0;
    bool operator==(const Placement&) const = default;
  };
  std::optional<Placement> placed_;
  std::array<QPointer<QScrollBar>, 2> bars_;
  Readout readout_;
  Zoom zoom_;
  QImage instead_;
  ZoomRequest zoom_request_;
};

}  // namespace app
