#pragma once

#include <QStringList>
#include <QWidget>
#include <cstdint>

#include "panels/panels.h"

class QTabBar;

namespace app {

// A row of tabs over an empty page. Its size is kept in logical units; the
// panels that the tabs choose between lie above the page, not inside it.
class TabStrip : public QWidget {
  Q_OBJECT

 public:
  TabStrip(const QStringList& captions, const QFont& caption_font, panels::TwipsPerPixel factors,
           QWidget* parent);

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }
  // A negative size is refused with std::invalid_argument and changes nothing.
  void SetWidth(std::int32_t width);
  void SetHeight(std::int32_t height);

  // 1-based index of the selected tab.
  int SelectedIndex() const;
  QTabBar* Tabs() const { return tabs_; }

 signals:
  // A tab was clicked, or chosen from the keyboard; it is the selected one by now.
  void TabClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();

  QTabBar* tabs_;
  panels::TwipsPerPixel factors_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
};

}  // namespace app
