/*
 * Wraps a QTabBar in a widget whose size is kept in logical units and placed in pixels at the
 * parent's origin. A tab-widget frame is painted below the bar. Choosing another tab and clicking
 * the current one both end in TabClicked.
 */
#include "app/tab_strip.h"

#include <QPainter>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>
#include <stdexcept>

#include "app/logical_units.h"

namespace app {

TabStrip::TabStrip(const QStringList& captions, const QFont& caption_font,
                   panels::TwipsPerPixel factors, QWidget* parent)
    : QWidget(parent), tabs_(new QTabBar(this)), factors_(factors) {
  tabs_->setFont(caption_font);
  tabs_->setExpanding(false);
  tabs_->setDrawBase(false);
  for (const QString& caption : captions) tabs_->addTab(caption);
  // The first tab is selected before the signals are connected, so building the strip emits no
  // TabClicked.
  tabs_->setCurrentIndex(0);
  setFocusProxy(tabs_);
  // Selecting another tab raises currentChanged; a click on the tab that is
  // already selected raises only tabBarClicked.
  connect(tabs_, &QTabBar::currentChanged, this, &TabStrip::TabClicked);
  connect(tabs_, &QTabBar::tabBarClicked, this, [this](int index) {
    if (index >= 0 && index == tabs_->currentIndex()) emit TabClicked();
  });
}

void TabStrip::SetWidth(std::int32_t width) {
  // The throw comes before the size is stored, so a refused size leaves the strip as it was.
  if (width < 0) throw std::invalid_argument("a tab strip width cannot be negative");
  width_ = width;
  Place();
}

void TabStrip::SetHeight(std::int32_t height) {
  if (height < 0) throw std::invalid_argument("a tab strip height cannot be negative");
  height_ = height;
  Place();
}

// QTabBar counts tabs from 0 and the strip counts them from 1.
int TabStrip::SelectedIndex() const { return tabs_->currentIndex() + 1; }

void TabStrip::Place() { setGeometry(PixelRect(0, 0, width_, height_, factors_)); }

void TabStrip::resizeEvent(QResizeEvent*) {
  tabs_->setGeometry(0, 0, width(), tabs_->sizeHint().height());
}

void TabStrip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionTabWidgetFrame frame;
  frame.initFrom(this);
  // The frame starts one pixel above the bar's bottom, so its top edge runs under the tabs.
  const int top = tabs_->sizeHint().height() - 1;
  frame.rect = rect().adjusted(0, top, 0, 0);
  frame.tabBarSize = tabs_->sizeHint();
  frame.tabBarRect = tabs_->geometry();
  style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
}

}  // namespace app
