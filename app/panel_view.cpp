#include "app/panel_view.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>
#include <vector>

#include "app/logical_units.h"

namespace app {

PanelView::PanelView(const panels::Panel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  // Everything is placed from the top-left corner, so a widget that grows
  // with the map repaints only the part it grew by; Sync repaints the rest
  // that changes.
  setAttribute(Qt::WA_StaticContents);
  setVisible(false);
  for (const Qt::Orientation o : {Qt::Horizontal, Qt::Vertical}) {
    auto* bar = new QScrollBar(o, parent ? parent : this);
    bar->setVisible(false);
    connect(bar, &QScrollBar::valueChanged, this, &PanelView::Sync);
    bars_[o == Qt::Horizontal ? 0 : 1] = bar;
  }
  Sync();
}

void PanelView::SetPage(QRect page) {
  page_ = page;
  Sync();
}

// Drawings are kept in an image no larger than a screen can show, so a panel
// fitted to a huge picture costs no more than that.
QSize PanelView::LayerLimit() {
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
  return limit_;
}

// The layer covers the panel and what is drawn past it. A map growing past
// the panel block by block would redraw the layer at every new row, so it
// grows in steps that at least double it.
QSize PanelView::LayerSize(QSize content) {
  const QSize limit = LayerLimit();
  const QSize shown = PixelRect(0, 0, model_.Width(), model_.Height(), model_.Scale()).size();
  if (content == shown) return content.boundedTo(limit);  // nothing drawn past the panel
  const QSize now = layer_.Image().size();
  if (now.width() >= content.width() && now.height() >= content.height()) return now;
  return content.expandedTo(now * 2).boundedTo(limit);
}

void PanelView::Sync(bool settle) {
  const QRect panel =
      PixelRect(model_.Left(), model_.Top(), model_.Width(), model_.Height(), model_.Scale());
  // The area scrolled over keeps the farthest reach of the drawings, so a
  // marker moving along the edge does not make the bars jump; it starts
  // afresh with a new panel size or picture, or when asked to.
  if (panel.size() != panel_area_.size() || model_.GetPicture() != shown_picture_) {
    reach_ = QSize();
  }
  content_ = QSize(model_.ExtentWidth(), model_.ExtentHeight())
                 .expandedTo(panel.size())
                 .expandedTo(reach_);
  reach_ = content_;
  const QRect old_area = panel_area_;
  panel_area_ = QRect(QPoint(0, 0), panel.size());
  if (settle || !GrowsOutOfView(panel)) PlaceScrolled(panel, content_);
  if (isHidden() == model_.Visible()) setVisible(model_.Visible());

  if (model_.GetPicture() != shown_picture_) {
    shown_picture_ = model_.GetPicture();
    update();
  }
  // A hidden panel's drawings reach its layer when it is painted next.
  if (!isVisible()) return;
  // The picture ends where the drawable area ends: what it gained or lost
  // changes between picture and background.
  QRegion changed = QRegion(old_area).xored(panel_area_);
  changed += layer_.Update(model_, LayerSize(content_));
  // What lies outside the part on screen is painted when it comes into view.
  changed = zoom_.ToScreen(changed) & ShownPart();
  if (!changed.isEmpty()) update(changed);
}

// Whether nothing but the content changed since the last placement, and it
// only grew where the page does not show it, by less than an eighth of the
// page each way: the bars then lag the drawings by no more than that.
bool PanelView::GrowsOutOfView(QRect panel) const {
  if (!placed_) return false;
  const Placement& p = *placed_;
  if (content_ == p.content) return false;  // the usual case: nothing grew
  if (p.panel != panel || p.page != page_ || !(p.zoom == zoom_) || p.shown != model_.Visible() ||
      p.across != bars_[0]->value() || p.down != bars_[1]->value() ||
      content_.width() < p.content.width() || content_.height() < p.content.height()) {
    return false;
  }
  const QSize now = zoom_.ToScreen(content_);
  const QSize before = zoom_.ToScreen(p.content);
  const QSize view = ShownSize();
  if (8 * (now.width() - before.width()) >= view.width() ||
      8 * (now.height() - before.height()) >= view.height()) {
    return false;
  }
  const QRegion grown = QRegion(QRect(QPoint(0, 0), now)) - QRect(QPoint(0, 0), before);
  return !grown.intersects(QRect(page_.topLeft() - pos(), view));
}

void PanelView::SetZoom(Zoom zoom) {
  if (zoom == zoom_) return;
  zoom_ = zoom;
  update();
  Sync();
}

void PanelView::ShowInstead(QImage image) {
  instead_ = image.isNull() ? QImage() : image.convertToFormat(QImage::Format_RGB32);
  update();
}

QSize PanelView::ShownSize() const { return {bars_[0]->width(), bars_[1]->height()}; }

QPoint PanelView::PixelAt(QPoint widget_point) const {
  return {zoom_.ToPicture(widget_point.x()), zoom_.ToPicture(widget_point.y())};
}

void PanelView::ForgetReach() {
  reach_ = QSize();
  Sync();
}

QRegion PanelView::ShownPart() const {
  const QRegion whole(rect());
  return mask().isEmpty() ? whole : whole & mask();
}

// Without a page, or while everything fits on it, the widget is the panel.
// Otherwise it is the panel and what is drawn past it, moved by the scroll
// position and masked to the page less the bars; of what lies past the
// drawable area it shows only the part beyond the page at scroll position 0.
void PanelView::PlaceScrolled(QRect panel_at_one, QSize content_at_one) {
  // Most syncs, one a block during a run, change none of this: skip the
  // bars' measuring and the mask then.
  const Placement placement{panel_at_one,      content_at_one,   page_, zoom_, model_.Visible(),
                            bars_[0]->value(), bars_[1]->value()};
  if (placement == placed_) return;
  placed_ = placement;
  const QRect panel(panel_at_one.topLeft(), zoom_.ToScreen(panel_at_one.size()));
  const QSize content = zoom_.ToScreen(content_at_one);
  const QPoint reach =
      panel.topLeft() + QPoint(content.width(), content.height()) - page_.topLeft();
  QSize view = page_.size();
  bool across = false;
  bool down = false;
  if (!page_.isEmpty()) {
    // Each bar takes room from the other direction, so look twice.
    for (int pass = 0; pass < 2; ++pass) {
      across = reach.x() > view.width();
      down = reach.y() > view.height();
      view = page_.size() - QSize(down ? bars_[1]->sizeHint().width() : 0,
                                  across ? bars_[0]->sizeHint().height() : 0);
    }
  }
  const bool shown = model_.Visible();
  QScrollBar& h = *bars_[0];
  QScrollBar& v = *bars_[1];
  h.setRange(0, across ? std::max(0, reach.x() - view.width()) : 0);
  v.setRange(0, down ? std::max(0, reach.y() - view.height()) : 0);
  h.setPageStep(std::max(1, view.width()));
  v.setPageStep(std::max(1, view.height()));
  h.setSingleStep(20);
  v.setSingleStep(20);
  h.setGeometry(page_.left(), page_.top() + view.height(), view.width(),
                page_.height() - view.height());
  v.setGeometry(page_.left() + view.width(), page_.top(), page_.width() - view.width(),
                view.height());
  h.setVisible(shown && across);
  v.setVisible(shown && down);
  // Zoomed out, drawings past the panel may fit on the page without bars.
  if (!across && !down && (zoom_ == Zoom() || content_at_one == panel_at_one.size())) {
    if (geometry() != panel) setGeometry(panel);
    clearMask();
    return;
  }
  const QRect rect(panel.topLeft() - QPoint(h.value(), v.value()), content);
  if (geometry() != rect) setGeometry(rect);
  // What lies past the panel shows only where it lies beyond the page at a
  // zoom of 1, so zooming changes the size of things and nothing else.
  const QPoint page_at = page_.topLeft() - panel.topLeft();  // in the picture's pixels
  QRegion visible = QRegion(QRect(QPoint(0, 0), content_at_one)) - QRect(page_at, page_.size());
  visible += panel_area_;
  setMask(zoom_.ToScreen(visible) & QRect(page_.topLeft() - rect.topLeft(), view));
  RaiseBars();
}

// The bars lie over the panels. Raising repaints a bar whole, so a bar is
// raised only when something has come to lie above it.
void PanelView::RaiseBars() {
  QWidget* parent = parentWidget();
  for (QScrollBar* bar : bars_) {
    if (!bar->isVisible() || bar->parentWidget() != parent || !parent) continue;
    const QObjectList& stack = parent->children();  // bottom first
    const qsizetype at = stack.indexOf(bar);
    for (qsizetype k = at + 1; k < stack.size(); ++k) {
      auto* above = qobject_cast<QWidget*>(stack[k]);
      if (above && !above->isWindow() && above->isVisible() &&
          above->geometry().intersects(bar->geometry())) {
        bar->raise();
        break;
      }
    }
  }
}

void PanelView::paintEvent(QPaintEvent* event) {
  // Drawings made while the panel was hidden are taken in first; what they
  // changed outside this paint is painted next.
  const QRegion elsewhere =
      zoom_.ToScreen(layer_.Update(model_, LayerSize(content_))) - event->region();
  if (!elsewhere.isEmpty()) update(elsewhere);
  // Each screen pixel of the part being painted shows the drawing, else the
  // picture, else the background under it; only that part is converted, so a
  // huge picture costs no copy of its own and a small repaint few pixels.
  const QRect area = event->rect();
  QImage shown(area.size(), QImage::Format_RGB32);
  std::vector<int> columns(std::size_t(std::max(0, area.width())));
  for (int i = 0; i < area.width(); ++i) columns[std::size_t(i)] = zoom_.ToPicture(area.left() + i);
  const QRgb background = ToQRgb(panels::Panel::kBackground);
  const QImage& layer = instead_.isNull() ? layer_.Image() : instead_;
  const QRect on_layer = layer.rect();
  const QRect on_picture =
      shown_picture_ && instead_.isNull()
          ? panel_area_ & QRect(0, 0, shown_picture_->width, shown_picture_->height)
          : QRect();
  for (int j = 0; j < area.height(); ++j) {
    const int y = zoom_.ToPicture(area.top() + j);
    auto* out = reinterpret_cast<QRgb*>(shown.scanLine(j));
    const bool layer_row = y >= on_layer.top() && y <= on_layer.bottom();
    const auto* drawn = layer_row ? reinterpret_cast<const QRgb*>(layer.constScanLine(y)) : nullptr;
    const bool picture_row = y >= on_picture.top() && y <= on_picture.bottom();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const int x = columns[i];
      QRgb c = background;
      if (drawn && x >= 0 && x <= on_layer.right() && qAlpha(drawn[x]) != 0) {
        c = drawn[x];
      } else if (picture_row && x >= on_picture.left() && x <= on_picture.right()) {
        c = ToQRgb(shown_picture_->At(x, y));
      }
      out[i] = c;
    }
  }
  QPainter p(this);
  p.drawImage(area.topLeft(), shown);
}

void PanelView::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  if (event->modifiers() & Qt::ControlModifier) {
    if (zoom_request_ && delta.y() != 0) zoom_request_(delta.y());
    event->accept();
    return;
  }
  // Shift turns the wheel sideways; a tilting wheel or a touchpad goes both ways.
  const bool sideways = event->modifiers() & Qt::ShiftModifier;
  const int across = sideways ? delta.y() + delta.x() : delta.x();
  const int down = sideways ? 0 : delta.y();
  bool used = false;
  for (const auto& [bar, steps] : {std::pair{bars_[0], across}, std::pair{bars_[1], down}}) {
    if (steps == 0 || !bar->isVisible()) continue;
    // 120 is one notch of a wheel: three steps, as Qt's own views scroll.
    bar->setValue(bar->value() - steps * 3 * bar->singleStep() / 120);
    used = true;
  }
  event->setAccepted(used);
}

bool PanelView::event(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QWidget::event(event);
  auto* help = static_cast<QHelpEvent*>(event);
  const QString text = ReadoutAt(PixelAt(help->pos()));
  if (text.isEmpty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), text, this);
  }
  return true;
}

}  // namespace app
