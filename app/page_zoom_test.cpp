// The Output, Left and Right pages zoom together and keep one scroll
// position; at every zoom each screen pixel shows the map or picture pixel
// under it, and the tooltips read the pixel under the mouse.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QTabBar>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>

#include "app/form1_fixture.h"
#include "app/readouts.h"

namespace app {
namespace {

constexpr QPoint kPage{3, 33};  // the page's top-left corner at 15 units a pixel

class PageZoomTest : public PagesFixture {
 protected:
  // A 700 x 650 pair mapped in blocks of 20 pixels: the map ends at pixel (700, 660).
  void RunLargePair() {
    Model("Picture1").SetPicture(Noise(700, 650, 0));
    Model("Picture2").SetPicture(Noise(700, 650, 5));
    RunWith({"20", "20", "10", "1"});
    ASSERT_EQ(desktop.beeps, 1);
  }
  QImage Shown() const { return form->grab().toImage(); }
  std::array<PanelView*, 3> Pages() const {
    return {&form->Panel("Picture3"), &form->Panel("Picture1"), &form->Panel("Picture2")};
  }
  static void Key(QWidget& where, int key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(&where, Qt::Key(key), modifiers);
  }
};

TEST_F(PageZoomTest, KeysZoomTheThreePagesTogetherAndTheyScrollInStep) {
  RunLargePair();
  ShowTab(1);
  Key(*form, Qt::Key_Plus, Qt::ControlModifier);
  for (PanelView* view : Pages()) EXPECT_DOUBLE_EQ(view->GetZoom().Factor(), 1.5);
  Key(*form, Qt::Key_Equal, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(form->PagesZoom().Current().Factor(), 2);
  Key(*form, Qt::Key_Minus, Qt::ControlModifier);
  for (PanelView* view : Pages()) EXPECT_DOUBLE_EQ(view->GetZoom().Factor(), 1.5);

  PanelView& output = form->Panel("Picture3");
  output.HorizontalBar().setValue(123);
  output.VerticalBar().setValue(77);
  for (PanelView* view : Pages()) {
    EXPECT_EQ(view->HorizontalBar().value(), 123);
    EXPECT_EQ(view->VerticalBar().value(), 77);
  }
  // A block and its markers lie at the same place of the page on every tab.
  ShowTab(2);
  EXPECT_EQ(form->Panel("Picture1").pos(), output.pos());
  form->Panel("Picture1").VerticalBar().setValue(10);
  EXPECT_EQ(output.VerticalBar().value(), 10);
}

TEST_F(PageZoomTest, FitShowsTheWholeMapAndBothPicturesOnThePage) {
  RunLargePair();
  ShowTab(1);
  PanelView& output = form->Panel("Picture3");
  ASSERT_TRUE(output.VerticalBar().isVisible());
  Key(*form, Qt::Key_0, Qt::ControlModifier);
  const double fit = form->PagesZoom().Current().Factor();
  EXPECT_LT(fit, 1);
  EXPECT_GT(fit, 0.75);  // 545 of the 711 columns the right page's searched areas reach
  for (PanelView* view : Pages()) {
    EXPECT_FALSE(view->HorizontalBar().isVisible());
    EXPECT_FALSE(view->VerticalBar().isVisible());
  }
  // The whole map is on the page, also where it lies past the output panel,
  // down to its far corner, the last block's outline.
  const QImage shown = Shown();
  const panels::Panel& map = Model("Picture3");
  ASSERT_LT(map.PixelWidth(), 700);
  for (const QPoint at : {QPoint(10, 10), QPoint(640, 300), QPoint(300, 640), QPoint(690, 650)}) {
    const QPoint screen = output.GetZoom().ToScreen(QRect(at, QSize(1, 1))).topLeft();
    const QPoint pixel = output.PixelAt(screen);
    EXPECT_EQ(shown.pixel(kPage + screen), ToQRgb(map.PixelAt(pixel.x(), pixel.y())))
        << at.x() << ", " << at.y();
  }
  const QRect corner = output.GetZoom().ToScreen(QRect(700, 660, 1, 1));
  EXPECT_EQ(shown.pixel(kPage + corner.topLeft()), qRgb(0, 0, 0));
}

// At a zoom of 2 each map pixel is 2 x 2 screen pixels; a tooltip reads the
// block under the mouse.
TEST_F(PageZoomTest, AZoomedPageShowsEachPixelEnlargedAndItsTooltipReadsIt) {
  RunWithDefaults();
  ShowTab(1);
  form->PagesZoom().Set(Zoom(2));
  PanelView& output = form->Panel("Picture3");
  output.HorizontalBar().setValue(0);  // the zoom kept the page's middle in place
  output.VerticalBar().setValue(0);
  const QImage shown = Shown();
  const panels::Panel& map = Model("Picture3");
  for (const QPoint at : {QPoint(0, 0), QPoint(6, 6), QPoint(100, 50), QPoint(230, 140)}) {
    for (const QPoint corner : {QPoint(0, 0), QPoint(1, 1)}) {
      EXPECT_EQ(shown.pixel(kPage + at * 2 + corner), ToQRgb(map.PixelAt(at.x(), at.y())))
          << at.x() << ", " << at.y();
    }
  }
  for (const QPoint at : {QPoint(6, 6), QPoint(100, 50), QPoint(200, 140)}) {
    const QPoint widget = at * 2 + QPoint(1, 1);
    EXPECT_EQ(output.PixelAt(widget), at);
    QHelpEvent hover(QEvent::ToolTip, widget, output.mapToGlobal(widget));
    QCoreApplication::sendEvent(&output, &hover);
    EXPECT_EQ(QToolTip::text(), MapReadout(form->Run().Map(), at));
    QToolTip::hideText();
  }
  // The left picture, its block marker and the right one's searched area
  // scale the same way.
  ShowTab(2);
  const QImage left = Shown();
  const panels::Panel& picture = Model("Picture1");
  for (const QPoint at : {QPoint(3, 4), QPoint(200, 100), QPoint(250, 280)}) {
    EXPECT_EQ(left.pixel(kPage + at * 2 + QPoint(1, 0)), ToQRgb(picture.PixelAt(at.x(), at.y())));
  }
}

TEST_F(PageZoomTest, BackAtOneAndScrolledToZeroThePagesLookAsBefore) {
  RunLargePair();
  for (const int tab : {1, 2, 3}) {
    ShowTab(tab);
    const QImage before = Shown();
    form->PagesZoom().Set(Zoom(3));
    form->Panel("Picture3").VerticalBar().setValue(200);
    form->PagesZoom().Fit();
    form->PagesZoom().Set(Zoom(1));
    form->Panel("Picture3").HorizontalBar().setValue(0);
    form->Panel("Picture3").VerticalBar().setValue(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(), before) << tab;
  }
}

TEST_F(PageZoomTest, CtrlAndTheWheelZoomKeepingTheMiddleInPlace) {
  RunLargePair();
  ShowTab(1);
  PanelView& output = form->Panel("Picture3");
  output.HorizontalBar().setValue(100);
  const QSize shown = output.ShownSize();
  const double middle = 100 + shown.width() / 2.0;  // at a zoom of 1
  QWheelEvent in(QPointF(10, 10), output.mapToGlobal(QPointF(10, 10)), {}, {0, 120}, Qt::NoButton,
                 Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&output, &in);
  EXPECT_DOUBLE_EQ(form->PagesZoom().Current().Factor(), 1.5);
  EXPECT_NEAR(output.HorizontalBar().value() + output.ShownSize().width() / 2.0, middle * 1.5, 1);
  QWheelEvent out(QPointF(10, 10), output.mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton,
                  Qt::ControlModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&output, &out);
  QCoreApplication::sendEvent(&output, &out);
  EXPECT_DOUBLE_EQ(form->PagesZoom().Current().Factor(), 2.0 / 3);
}

}  // namespace
}  // namespace app
