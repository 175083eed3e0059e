// The Output, Left and Right pages scroll over a map or a picture larger than
// the page, and their tooltips read the map and the pictures out.
#include <gtest/gtest.h>

#include <QHelpEvent>
#include <QImage>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <cmath>
#include <iterator>

#include "app/form1_fixture.h"
#include "app/readouts.h"
#include "stereo/disparity_job.h"

namespace app {
namespace {

constexpr QPoint kPage{3, 33};  // the page's top-left corner at 15 units a pixel
constexpr QSize kPageSize{545, 605};

class PanelScrollTest : public Form1Fixture {
 protected:
  // Selects the tab as a click would, also when it is selected already.
  void ShowTab(int index) {
    form->Tabs().Tabs()->setCurrentIndex(index == 5 ? 0 : 4);
    form->Tabs().Tabs()->setCurrentIndex(index - 1);
  }
  // A 700 x 650 pair mapped in blocks of 20 pixels: the map ends at pixel (700, 660).
  void RunLargePair() {
    Model("Picture1").SetPicture(Noise(700, 650, 0));
    Model("Picture2").SetPicture(Noise(700, 650, 5));
    const int beeps = desktop.beeps;
    RunWith({"20", "20", "10", "1"});
    ASSERT_EQ(desktop.beeps, beeps + 1);
  }
  QRgb Shown(QPoint at) const { return form->grab().toImage().pixel(at); }
};

TEST_F(PanelScrollTest, AMapLargerThanThePageScrollsToItsFarCorner) {
  RunLargePair();
  ShowTab(1);
  PanelView& view = form->Panel("Picture3");
  QScrollBar& h = view.HorizontalBar();
  QScrollBar& v = view.VerticalBar();
  ASSERT_TRUE(h.isVisible());
  ASSERT_TRUE(v.isVisible());
  // The bars lie inside the page, along its right and bottom edges.
  const QSize shown = kPageSize - QSize(v.width(), h.height());
  EXPECT_EQ(v.geometry(),
            QRect(kPage + QPoint(shown.width(), 0), QSize(v.width(), shown.height())));
  EXPECT_EQ(h.maximum(), 701 - shown.width());
  EXPECT_EQ(v.maximum(), 661 - shown.height());
  EXPECT_EQ(h.pageStep(), shown.width());

  // At scroll position 0 the page shows the panel where it always was.
  EXPECT_EQ(view.pos(), kPage);
  EXPECT_EQ(Model("Picture3").Width(), 545 * 15);
  EXPECT_EQ(Shown(kPage + QPoint(30, 30)), ToQRgb(Model("Picture3").PixelAt(30, 30)));

  h.setValue(h.maximum());
  v.setValue(v.maximum());
  EXPECT_EQ(view.pos(), kPage - QPoint(h.maximum(), v.maximum()));
  // The map's far corner is the page's last shown pixel; beyond it, the bars.
  const QPoint corner = kPage + QPoint(shown.width() - 1, shown.height() - 1);
  EXPECT_EQ(Shown(corner), qRgb(0, 0, 0));  // the last block's outline
  const QPoint inside = corner - QPoint(5, 5);
  EXPECT_EQ(Shown(inside), ToQRgb(Model("Picture3").PixelAt(695, 655)));

  // The wheel scrolls down, and sideways with shift.
  v.setValue(0);
  h.setValue(0);
  QWheelEvent down(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), {}, {0, -120}, Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view, &down);
  EXPECT_EQ(v.value(), 60);
  EXPECT_EQ(h.value(), 0);
  QWheelEvent sideways(QPointF(10, 10), view.mapToGlobal(QPointF(10, 10)), {}, {0, -120},
                       Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&view, &sideways);
  EXPECT_EQ(h.value(), 60);
  EXPECT_EQ(v.value(), 60);
}

TEST_F(PanelScrollTest, BarsShowOnlyWithTheirPanelAndOnlyWhenNeeded) {
  RunWithDefaults();
  for (const char* name : {"Picture1", "Picture2", "Picture3"}) {
    EXPECT_FALSE(form->Panel(name).HorizontalBar().isVisible()) << name;
    EXPECT_FALSE(form->Panel(name).VerticalBar().isVisible()) << name;
  }
  EXPECT_EQ(form->Panel("Picture3").geometry(), QRect(kPage, kPageSize));
  EXPECT_EQ(form->Panel("Picture1").geometry(), QRect(kPage, QSize(411, 323)));

  // A picture larger than the page, opened on the right panel.
  QTemporaryDir dir;
  const QString big = dir.filePath("big.bmp");
  ASSERT_TRUE(QImage(700, 650, QImage::Format_RGB32).save(big, "BMP"));
  ASSERT_TRUE(form->OpenPicture(PictureSide::kRight, big));
  PanelView& right = form->Panel("Picture2");
  EXPECT_FALSE(right.VerticalBar().isVisible());  // its tab is not shown
  ShowTab(3);
  EXPECT_TRUE(right.VerticalBar().isVisible());
  EXPECT_TRUE(right.HorizontalBar().isVisible());
  EXPECT_EQ(right.geometry(), QRect(kPage, QSize(700, 650)));
  EXPECT_FALSE(form->Panel("Picture3").VerticalBar().isVisible());
  right.VerticalBar().setValue(right.VerticalBar().maximum());
  EXPECT_EQ(right.pos().y(), kPage.y() - right.VerticalBar().maximum());

  // A window resize gives the panel the page again: nothing left to scroll to.
  ResizeClient(560, 670);
  EXPECT_FALSE(right.VerticalBar().isVisible());
  EXPECT_FALSE(right.HorizontalBar().isVisible());
  EXPECT_EQ(right.pos(), kPage);
}

TEST(ReadoutTest, TheMapSaysTheDisparityOfTheBlockOnTopOrNoMatch) {
  MapRecord map{{{180, 180, 270, 15}, {15, 15}},
                {{1, 1, -45, true}, {181, 1, 30, true}, {1, 181, -1, false}, {181, 181, 20, true}}};
  // Disparities are positive to the left, as the PFM files have them.
  EXPECT_EQ(MapReadout(map, {0, 0}), "match 3 px to the left (disparity 3 px; -45 logical units)");
  EXPECT_EQ(MapReadout(map, {11, 5}), "match 3 px to the left (disparity 3 px; -45 logical units)");
  EXPECT_EQ(
      MapReadout(map, {12, 5}),
      "match 2 px to the right (disparity -2 px; 30 logical units)");  // the later block's edge
  EXPECT_EQ(MapReadout(map, {5, 12}), "no match");
  EXPECT_EQ(MapReadout(map, {24, 24}),
            "match 1.33 px to the right (disparity -1.33 px; 20 logical units)");
  EXPECT_EQ(MapReadout(map, {25, 5}), "");
  EXPECT_EQ(MapReadout(MapRecord{}, {0, 0}), "");
}

TEST(ReadoutTest, TheMapSaysWhereTheMatchLiesInTheSignsOfThePfm) {
  struct Case {
    std::int32_t disparity;  // logical units, as the run found it
    bool accepted;
    const char* readout;
  };
  const Case cases[] = {
      {-720, true, "match 48 px to the left (disparity 48 px; -720 logical units)"},
      {0, true, "match in place (disparity 0 px; 0 logical units)"},
      {15, true, "match 1 px to the right (disparity -1 px; 15 logical units)"},
      {-20, true, "match 1.33 px to the left (disparity 1.33 px; -20 logical units)"},
      {-361, false, "no match"},
  };
  // One row of blocks 12 pixels wide, each with its case's result.
  MapRecord map{{{180, 180, 900, 15}, {15, 15}}, {}};
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    map.blocks.push_back({std::int32_t(1 + 180 * k), 1, cases[k].disparity, cases[k].accepted});
  }
  // What the PFM file of the same blocks holds.
  const stereo::DisparityField pfm =
      stereo::PixelDisparities(map.blocks, map.settings, int(12 * std::size(cases)), 12);
  static const QRegularExpression kNumber(R"(\(disparity (-?[0-9.]+) px;)");
  for (std::size_t k = 0; k < std::size(cases); ++k) {
    const QPoint middle(int(12 * k + 6), 6);
    const QString readout = MapReadout(map, middle);
    EXPECT_EQ(readout, cases[k].readout);
    const float written = pfm.At(middle.x(), middle.y());
    if (!cases[k].accepted) {
      EXPECT_TRUE(std::isinf(written));
      continue;
    }
    const QRegularExpressionMatch number = kNumber.match(readout);
    ASSERT_TRUE(number.hasMatch()) << readout.toStdString();
    EXPECT_NEAR(number.captured(1).toDouble(), written, 0.005) << readout.toStdString();
    EXPECT_EQ(readout.contains("to the left"), written > 0) << readout.toStdString();
    EXPECT_EQ(readout.contains("to the right"), written < 0) << readout.toStdString();
  }
}

TEST_F(PanelScrollTest, TooltipsReadTheMapAndThePictures) {
  RunWithDefaults();
  const MapRecord& map = form->Run().Map();
  ASSERT_EQ(map.blocks.size(), 35u * 27u);
  PanelView& output = form->Panel("Picture3");
  const auto expected = [&](const matching::BlockResult& b) {
    if (!b.accepted) return QString("no match");
    const QString where = b.disparity < 0   ? QString("%1 px to the left").arg(-b.disparity / 15)
                          : b.disparity > 0 ? QString("%1 px to the right").arg(b.disparity / 15)
                                            : QString("in place");
    return QString("match %1 (disparity %2 px; %3 logical units)")
        .arg(where)
        .arg(-b.disparity / 15)
        .arg(b.disparity);
  };
  for (const matching::BlockResult& b : map.blocks) {
    const QPoint middle(b.x / 15 + 6, b.y / 15 + 6);
    EXPECT_EQ(output.ReadoutAt(middle), expected(b)) << b.x << ", " << b.y;
  }
  EXPECT_EQ(output.ReadoutAt({500, 500}), "");

  const panels::Colour c = Model("Picture1").GetPicture()->At(17, 9);
  const panels::ColourParts parts = panels::Split(c);
  EXPECT_EQ(form->Panel("Picture1").ReadoutAt({17, 9}),
            QString("x 17, y 9: red %1, green %2, blue %3")
                .arg(parts.red)
                .arg(parts.green)
                .arg(parts.blue));
  EXPECT_EQ(form->Panel("Picture2").ReadoutAt({410, 322}).left(14), "x 410, y 322: ");
  EXPECT_EQ(form->Panel("Picture2").ReadoutAt({411, 10}), "");

  // Hovering shows the read-out as the tooltip.
  ShowTab(1);
  const matching::BlockResult& first = map.blocks.front();
  QHelpEvent hover(QEvent::ToolTip, {6, 6}, output.mapToGlobal(QPoint(6, 6)));
  QCoreApplication::sendEvent(&output, &hover);
  EXPECT_EQ(QToolTip::text(), expected(first));
  QToolTip::hideText();

  // A black left view and a white right one: no block finds a match.
  Model("Picture1").SetPicture(std::make_shared<panels::Picture>(100, 100, panels::Rgb(0, 0, 0)));
  Model("Picture2")
      .SetPicture(std::make_shared<panels::Picture>(100, 100, panels::Rgb(255, 255, 255)));
  RunWith({"60", "60", "2", "0"});
  ASSERT_FALSE(form->Run().Map().blocks.front().accepted);
  EXPECT_EQ(output.ReadoutAt({30, 30}), "no match");
}

}  // namespace
}  // namespace app
