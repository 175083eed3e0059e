/*
 * Keeps the three panel views at one zoom and one scroll position. Moving any view's scroll bars
 * makes the others follow, and its zoom requests step the shared zoom in or out. Set keeps the
 * point at the middle of the leading view in place across a zoom change, then brings the others
 * along and tells the listener.
 */
#include "app/page_zoom.h"

#include <QScrollBar>
#include <cmath>

namespace app {

PageZoom::PageZoom(std::array<PanelView*, 3> views, QObject* parent)
    : QObject(parent), views_(views) {
  for (PanelView* view : views_) {
    for (QScrollBar* bar : {&view->HorizontalBar(), &view->VerticalBar()}) {
      connect(bar, &QScrollBar::valueChanged, this, [this, view] { Follow(*view); });
    }
    view->SetZoomRequest([this](int turn) { turn > 0 ? In() : Out(); });
  }
}

// The shown page leads; while none is shown, the first.
PanelView& PageZoom::Leader() const {
  for (PanelView* view : views_) {
    if (view->isVisible()) return *view;
  }
  return *views_[0];
}

void PageZoom::Follow(const PanelView& leader) {
  // Setting the followers' bars emits valueChanged, which would call Follow again for each of
  // them; the flag stops that recursion.
  if (following_) return;
  following_ = true;
  for (PanelView* view : views_) {
    if (view == &leader) continue;
    view->HorizontalBar().setValue(leader.HorizontalBar().value());
    view->VerticalBar().setValue(leader.VerticalBar().value());
  }
  following_ = false;
}

void PageZoom::Set(Zoom zoom) {
  PanelView& leader = Leader();
  const double before = zoom_.Factor();
  const QSize shown = leader.ShownSize();
  // The middle in unzoomed units: a bar at 100 with 400 pixels shown at factor 1 gives 300; at 1.5
  // with the same 400 shown, the bar becomes 300 × 1.5 − 200 = 250.
  const double middle_x = (leader.HorizontalBar().value() + shown.width() / 2.0) / before;
  const double middle_y = (leader.VerticalBar().value() + shown.height() / 2.0) / before;
  zoom_ = zoom;
  for (PanelView* view : views_) view->SetZoom(zoom_);
  const QSize now = leader.ShownSize();
  leader.HorizontalBar().setValue(int(std::lround(middle_x * zoom_.Factor() - now.width() / 2.0)));
  leader.VerticalBar().setValue(int(std::lround(middle_y * zoom_.Factor() - now.height() / 2.0)));
  Follow(leader);
  if (listener_) listener_(zoom_);
}

void PageZoom::Fit() {
  // Starting at 1 means fitting never zooms past 100%; the smallest fit over the views makes every
  // page fit.
  Zoom fit(1);
  for (const PanelView* view : views_) {
    const Zoom z = Zoom::Fit(view->Content(), view->Page().size());
    if (z.Factor() < fit.Factor()) fit = z;
  }
  Set(fit);
}

}  // namespace app
