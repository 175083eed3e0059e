#pragma once

#include <QObject>
#include <array>
#include <functional>

#include "app/panel_view.h"
#include "app/zoom.h"

namespace app {

// Keeps the Output, Left and Right pages at one zoom and one scroll position,
// so that a block of the map, the block on the left picture and its searched
// area on the right one stay in the same place as the tabs change.
class PageZoom : public QObject {
 public:
  PageZoom(std::array<PanelView*, 3> views, QObject* parent);

  Zoom Current() const { return zoom_; }
  // Zooms the three pages, keeping the middle of the shown page in place.
  void Set(Zoom zoom);
  void In() { Set(zoom_.In()); }
  void Out() { Set(zoom_.Out()); }
  // The largest zoom, up to 1, at which the map and both pictures fit the page.
  void Fit();
  // Called after every change of the zoom.
  void OnChange(std::function<void(Zoom)> listener) { listener_ = std::move(listener); }

 private:
  void Follow(const PanelView& leader);
  PanelView& Leader() const;

  std::array<PanelView*, 3> views_;
  Zoom zoom_;
  bool following_ = false;
  std::function<void(Zoom)> listener_;
};

}  // namespace app
