// The tools along the bottom of the Output, Left and Right pages: hidden
// until asked for, then the zoom buttons on all three and the legend of the
// map's colours on the Output page.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <QTest>

#include "app/form1_fixture.h"
#include "matching/map_walk.h"

namespace app {
namespace {

constexpr QRect kPage{3, 33, 545, 605};  // the page at 15 units a pixel

class PageToolsTest : public PagesFixture {
 protected:
  PageTools& Tools() const { return form->Tools(); }
};

TEST_F(PageToolsTest, CtrlTShowsTheToolsUnderThePagesTheyServe) {
  ShowTab(1);
  EXPECT_FALSE(Tools().isVisible());
  EXPECT_EQ(form->Panel("Picture3").Page(), kPage);
  QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
  ASSERT_TRUE(Tools().isVisible());
  const QRect tools = Tools().geometry();
  EXPECT_EQ(tools.bottom(), kPage.bottom());
  EXPECT_EQ(tools.width(), kPage.width());
  const QRect rest(kPage.topLeft(), QSize(kPage.width(), kPage.height() - tools.height()));
  EXPECT_TRUE(Tools().legend->isVisible());
  EXPECT_TRUE(Tools().colours->isVisible());
  for (const char* name : {"Picture1", "Picture2", "Picture3"}) {
    EXPECT_EQ(form->Panel(name).Page(), rest) << name;
  }
  // The output panel keeps its size; the page scrolls down to its bottom.
  EXPECT_EQ(Model("Picture3").Height(), kPage.height() * 15);
  EXPECT_TRUE(form->Panel("Picture3").VerticalBar().isVisible());

  ShowTab(2);  // the zoom only, in the same room
  EXPECT_TRUE(Tools().isVisible());
  EXPECT_EQ(Tools().geometry(), tools);
  EXPECT_TRUE(Tools().fit->isVisible());
  EXPECT_FALSE(Tools().legend->isVisible());
  EXPECT_FALSE(Tools().load_truth->isVisible());
  ShowTab(4);
  EXPECT_FALSE(Tools().isVisible());
  ShowTab(1);
  QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_FALSE(Tools().isVisible());
  EXPECT_EQ(form->Panel("Picture3").Page(), kPage);

  // The switch on the Options page says and sets the same.
  QCheckBox& tools_switch = *form->findChild<QCheckBox*>("PageToolsSwitch");
  EXPECT_FALSE(tools_switch.isChecked());
  tools_switch.click();
  EXPECT_TRUE(form->PageToolsShown());
  QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
  EXPECT_FALSE(tools_switch.isChecked());
}

TEST_F(PageToolsTest, TheZoomButtonsZoomAndSayHowFar) {
  form->ShowPageTools(true);
  ShowTab(1);
  EXPECT_EQ(Tools().zoom_text->text(), "100%");
  Tools().zoom_in->click();
  EXPECT_EQ(Tools().zoom_text->text(), "150%");
  Tools().zoom_out->click();
  Tools().zoom_out->click();
  EXPECT_EQ(Tools().zoom_text->text(), "67%");
  Tools().actual->click();
  EXPECT_DOUBLE_EQ(form->PagesZoom().Current().Factor(), 1);
  // The built-in pair's map fits at 100%; a larger one needs less.
  Model("Picture1").SetPicture(Noise(900, 800, 0));
  Model("Picture2").SetPicture(Noise(900, 800, 3));
  RunWith({"30", "30", "8", "0"});
  Tools().fit->click();
  EXPECT_LT(form->PagesZoom().Current().Factor(), 0.6);
  EXPECT_FALSE(form->Panel("Picture3").VerticalBar().isVisible());
  EXPECT_EQ(Tools().zoom_text->text(),
            QString::number(std::lround(form->PagesZoom().Current().Factor() * 100)) + "%");
}

// The legend's strip shows the colours the run paints: blue for a match to
// the right, black in place, red to the left, brighter further away.
TEST_F(PageToolsTest, TheLegendShowsTheBlockColoursOfTheLastRun) {
  form->ShowPageTools(true);
  ShowTab(1);
  MapLegend& legend = *Tools().legend;
  EXPECT_EQ(legend.Scale().ticks, (std::vector<double>{-18, -9, 0, 9, 18}));
  RunWith({"12", "12", "10", "1"});
  const LegendScale& scale = legend.Scale();
  EXPECT_EQ(scale.ticks, (std::vector<double>{-10, -5, 0, 5, 10}));
  for (const int pixels : {-10, -4, 0, 3, 10}) {
    EXPECT_EQ(scale.colour(pixels), ToQRgb(matching::BlockColour(-pixels * 15, 150))) << pixels;
  }
  EXPECT_FALSE(scale.no_match_text.isEmpty());
  const QImage shown = legend.grab().toImage();
  const int middle = legend.Strip().center().y();
  EXPECT_EQ(shown.pixel(legend.ColumnOf(10), middle), qRgb(255, 0, 0));
  EXPECT_EQ(shown.pixel(legend.ColumnOf(-10), middle), qRgb(0, 0, 255));
  EXPECT_EQ(shown.pixel(legend.ColumnOf(0), middle), qRgb(0, 0, 0));
}

}  // namespace
}  // namespace app
