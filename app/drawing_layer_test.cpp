#include "app/drawing_layer.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>

#include "app/panel_view.h"

namespace app {
namespace {

using panels::BoxStyle;
using panels::Panel;

constexpr panels::Colour kRed = 0xFF;
constexpr panels::Colour kBlue = 0xFF0000;

class DrawingLayerTest : public ::testing::Test {
 protected:
  // A box over the pixels [l, r] x [t, b].
  void Box(int l, int t, int r, int b, panels::Colour c, BoxStyle style = BoxStyle::kFilled) {
    panel.Line(l * 15 + 1, t * 15 + 1, r * 15 + 1, b * 15 + 1, c, style);
  }
  QRgb At(int x, int y) const { return layer.Image().pixel(x, y); }

  Panel panel{panels::TwipsPerPixel{15, 15}, 0, 0, 100 * 15, 80 * 15};
  DrawingLayer layer;
  const QSize size{100, 80};
};

TEST_F(DrawingLayerTest, PaintsOnlyTheBoxesAddedSinceItLastLooked) {
  for (int k = 0; k < 500; ++k) Box(k % 90, k % 70, k % 90 + 5, k % 70 + 5, kRed);
  EXPECT_EQ(layer.Update(panel, size), QRegion(0, 0, 100, 80));
  EXPECT_TRUE(layer.Update(panel, size).isEmpty());

  Box(10, 20, 14, 22, kBlue);
  EXPECT_EQ(layer.Update(panel, size), QRegion(10, 20, 5, 3));
  EXPECT_EQ(At(12, 21), qRgb(0, 0, 255));
}

TEST_F(DrawingLayerTest, AnErasedLayerClearsOnlyWhereItsFewBoxesWere) {
  layer.Update(panel, size);
  Box(1, 1, 4, 4, kRed, BoxStyle::kOutline);
  layer.Update(panel, size);
  EXPECT_EQ(At(1, 2), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(At(2, 2)), 0);  // inside the outline

  panel.Cls();
  Box(50, 50, 52, 52, kBlue, BoxStyle::kOutline);
  // The outline's four edges are cleared, not its inside; the new box is new
  // as a whole.
  const QRegion edges =
      QRegion(1, 1, 4, 1) + QRegion(1, 4, 4, 1) + QRegion(1, 2, 1, 2) + QRegion(4, 2, 1, 2);
  EXPECT_EQ(layer.Update(panel, size), edges + QRegion(50, 50, 3, 3));
  EXPECT_EQ(qAlpha(At(1, 2)), 0);
  EXPECT_EQ(qAlpha(At(4, 4)), 0);
  EXPECT_EQ(At(50, 51), qRgb(0, 0, 255));
}

TEST_F(DrawingLayerTest, AnErasedLayerOfManyBoxesIsClearedWhole) {
  for (int k = 0; k < 300; ++k) Box(k % 90, 3, k % 90, 3, kRed);
  layer.Update(panel, size);
  panel.Cls();
  EXPECT_EQ(layer.Update(panel, size), QRegion(0, 0, 100, 80));
  EXPECT_EQ(qAlpha(At(5, 3)), 0);
}

TEST_F(DrawingLayerTest, ClipsBoxesAtTheEdgesAndRedrawsAfterAResize) {
  panel.Line(-150, -150, 45 + 1, 45 + 1, kRed, BoxStyle::kOutline);  // pixels -10 .. 3
  layer.Update(panel, size);
  EXPECT_EQ(At(3, 0), qRgb(255, 0, 0));  // the right edge, clipped at the top
  EXPECT_EQ(At(0, 3), qRgb(255, 0, 0));  // the bottom edge, clipped at the left
  EXPECT_EQ(qAlpha(At(0, 0)), 0);        // the left and top edges lie outside

  EXPECT_EQ(layer.Update(panel, QSize(40, 30)), QRegion(0, 0, 40, 30));
  EXPECT_EQ(layer.Image().size(), QSize(40, 30));
  EXPECT_EQ(At(3, 1), qRgb(255, 0, 0));
}

// The widget shows exactly what the panel model says is there.
TEST(PanelViewTest, ShowsThePanelAsItsModelSeesIt) {
  auto picture = std::make_shared<panels::Picture>(30, 20, panels::Rgb(10, 200, 30));
  picture->At(29, 19) = panels::Rgb(1, 2, 3);
  Panel model({15, 15}, 150, 300, 50 * 15, 40 * 15);
  model.SetPicture(picture);
  model.Line(16, 16, 10 * 15 + 1, 10 * 15 + 1, kBlue, BoxStyle::kFilled);
  model.Line(-15 * 5 + 1, 25 * 15 + 1, 60 * 15 + 1, 35 * 15 + 1, kRed, BoxStyle::kOutline);
  PanelView view(model, nullptr);
  view.Sync();
  EXPECT_EQ(view.geometry(), QRect(10, 20, 50, 40));

  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const panels::Picture expected = view.Model().Image();
  ASSERT_EQ(shown.size(), QSize(expected.width, expected.height));
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      ASSERT_EQ(shown.pixel(x, y), ToQColor(expected.At(x, y)).rgb()) << x << "," << y;
    }
  }
}

// A hidden panel skips its drawings until it is painted again; then it shows
// the drawings as they are, without what was erased meanwhile.
TEST(PanelViewTest, ShowsWhatWasDrawnWhileItWasHidden) {
  QWidget window;
  window.resize(100, 100);
  window.show();
  Panel model({15, 15}, 0, 0, 50 * 15, 40 * 15);
  model.SetPicture(std::make_shared<panels::Picture>(30, 20, panels::Rgb(10, 200, 30)));
  PanelView view(model, &window);
  Panel& drawn = view.Model();
  drawn.Line(16, 16, 10 * 15 + 1, 10 * 15 + 1, kBlue, BoxStyle::kOutline);
  view.Sync();
  ASSERT_TRUE(view.isVisible());
  view.grab();

  drawn.SetVisible(false);
  view.Sync();
  drawn.Cls();
  drawn.Line(20 * 15 + 1, 5 * 15 + 1, 40 * 15 + 1, 30 * 15 + 1, kRed, BoxStyle::kFilled);
  view.Sync();
  drawn.SetVisible(true);
  view.Sync();

  const QImage shown = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
  const panels::Picture expected = drawn.Image();
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      ASSERT_EQ(shown.pixel(x, y), ToQColor(expected.At(x, y)).rgb()) << x << "," << y;
    }
  }
}

}  // namespace
}  // namespace app
