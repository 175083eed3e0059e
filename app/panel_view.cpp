#include "app/panel_view.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "app/logical_units.h"

namespace app {

PanelView::PanelView(const panels::Panel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setVisible(false);
  Sync();
}

// Drawings are kept in an image as large as the part of the panel a screen
// can show, so a panel fitted to a huge picture costs no more than that.
QSize PanelView::LayerSize() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!s || s != limit_screen_) {
    // The screen's size is looked up once, again only when it changes.
    disconnect(limit_watch_);
    limit_screen_ = s;
    limit_ = QSize(4096, 4096);
    if (s) {
      limit_ = limit_.expandedTo(s->virtualSize());
      limit_watch_ =
          connect(s, &QScreen::virtualGeometryChanged, this, [this] { limit_screen_ = nullptr; });
    }
  }
  return QSize(std::min(model_.PixelWidth(), limit_.width()),
               std::min(model_.PixelHeight(), limit_.height()));
}

void PanelView::Sync() {
  const QRect rect =
      PixelRect(model_.Left(), model_.Top(), model_.Width(), model_.Height(), model_.Scale());
  if (geometry() != rect) setGeometry(rect);
  if (isHidden() == model_.Visible()) setVisible(model_.Visible());

  if (model_.GetPicture() != shown_picture_) {
    shown_picture_ = model_.GetPicture();
    update();
  }
  // A hidden panel's drawings reach its layer when it is painted next.
  if (!isVisible()) return;
  const QRegion changed = layer_.Update(model_, LayerSize());
  if (!changed.isEmpty()) update(changed);
}

void PanelView::paintEvent(QPaintEvent* event) {
  // Drawings made while the panel was hidden are taken in first; what they
  // changed outside this paint is painted next.
  const QRegion elsewhere = layer_.Update(model_, LayerSize()) - event->region();
  if (!elsewhere.isEmpty()) update(elsewhere);
  QPainter p(this);
  const QRect area = event->rect();
  p.fillRect(area, ToQColor(panels::Panel::kBackground));
  if (shown_picture_) {
    // Only the part being painted is converted, so a huge picture costs no
    // copy of its own and a small repaint converts only a few pixels.
    const QRect part = area & QRect(0, 0, shown_picture_->width, shown_picture_->height);
    if (!part.isEmpty()) p.drawImage(part.topLeft(), ToQImage(*shown_picture_, part));
  }
  const QRect drawn = area & layer_.Image().rect();
  if (!drawn.isEmpty()) p.drawImage(drawn.topLeft(), layer_.Image(), drawn);
}

}  // namespace app
