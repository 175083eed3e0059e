/*
 * Tests the window's layout and tab handling on the fixture's form: its starting state, the
 * control table's names and focus order, how a resize fits the tab strip and the five panels, and
 * which panel each tab click leaves visible. The figures assume 15 logical units per pixel and a
 * 553 x 670 pixel client area at creation. VisiblePanels also checks that each panel's model and
 * widget agree on visibility, so every test that lists panels checks that too.
 */
#include "app/form1.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "app/form1_fixture.h"

namespace app {
namespace {

// Expected panel lists follow this order, because VisiblePanels walks it.
constexpr std::array<const char*, 5> kPanels = {"Picture1", "Picture2", "Picture3", "Picture4",
                                                "Picture5"};

using Form1Test = Form1Fixture;

std::vector<std::string> VisiblePanels(const Form1& form) {
  std::vector<std::string> shown;
  for (const char* name : kPanels) {
    const PanelView& view = form.Panel(name);
    // A mismatch fails under the panel's name, but the model's flag alone decides whether the name
    // is listed.
    EXPECT_EQ(view.Model().Visible(), view.isVisible()) << name;
    if (view.Model().Visible()) shown.push_back(name);
  }
  return shown;
}

void ClickTab(Form1& form, int index) {
  QTabBar* tabs = form.Tabs().Tabs();
  // Tab indexes here count from 1, as SelectedIndex reports them, while tabRect counts from 0; the
  // click lands on the tab's centre.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index - 1).center());
}

// Tab 1 counts as selected at start, yet no panel shows until a tab is clicked.
TEST_F(Form1Test, StartsIdleOnTheFirstTabWithEveryPanelHidden) {
  EXPECT_EQ(form->windowTitle(), "Stereo Disparity Mapper");
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_EQ(form->Tabs().SelectedIndex(), 1);
  EXPECT_TRUE(VisiblePanels(*form).empty());
  ExpectIdle();
  EXPECT_TRUE(Button("Command5").isEnabled());
  EXPECT_EQ(Field("Text1").text(), "12");
  EXPECT_EQ(Field("Text2").text(), "12");
  EXPECT_EQ(Field("Text3").text(), "18");
  EXPECT_EQ(Field("Text4").text(), "1");
  EXPECT_FALSE(form->Run().Running());

  for (const char* name : {"Picture1", "Picture2"}) {
    ASSERT_TRUE(Model(name).GetPicture()) << name;
    EXPECT_EQ(Model(name).GetPicture()->width, 411);
    EXPECT_EQ(Model(name).GetPicture()->height, 323);
  }
  EXPECT_FALSE(Model("Picture3").GetPicture());
  const QLabel* credits = form->Find<QLabel>("Image2");
  ASSERT_TRUE(credits);
  EXPECT_EQ(credits->pixmap().size(), QSize(373, 351));
  EXPECT_EQ(credits->parentWidget(), &form->Panel("Picture5"));
  EXPECT_EQ(credits->pos(), QPoint(0, 0));
}

TEST_F(Form1Test, TableNamesEveryControlOnceAndUsesEachFocusPlaceOnce) {
  std::set<std::string_view> names;
  std::multiset<int> focus;
  for (const ControlDescription& c : kForm1Controls) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name;
    // A multiset, not a set, so a focus place used twice shows up as a mismatch against 0 to 20
    // each once.
    if (c.focus_order != kNoFocus) focus.insert(c.focus_order);
  }
  std::multiset<int> expected;
  for (int k = 0; k <= 20; ++k) expected.insert(k);
  EXPECT_EQ(focus, expected);

  // The keyboard visits the controls that take the focus in the table's order.
  std::vector<const ControlDescription*> by_focus;
  for (const ControlDescription& c : kForm1Controls) {
    if (c.focus_order != kNoFocus) by_focus.push_back(&c);
  }
  std::sort(by_focus.begin(), by_focus.end(),
            [](auto* a, auto* b) { return a->focus_order < b->focus_order; });
  std::vector<QWidget*> expected_chain;
  for (const ControlDescription* c : by_focus) {
    QWidget* control = form->Find<QWidget>(c->name);
    // A control with a focus proxy hands the keyboard to it, so the proxy is what stands in the
    // focus chain.
    if (control->focusProxy()) control = control->focusProxy();
    if (control->focusPolicy() & Qt::TabFocus) expected_chain.push_back(control);
  }
  // Only 10 of the 21 focus places take Tab focus.
  ASSERT_EQ(expected_chain.size(), 10u);  // the tabs, 4 fields and 5 buttons
  std::vector<QWidget*> chain;
  QWidget* w = expected_chain.front();
  // Walks the whole circular chain once from the first expected widget, keeping only expected
  // widgets, so other widgets in the chain do not spoil the order check.
  do {
    if (std::count(expected_chain.begin(), expected_chain.end(), w)) chain.push_back(w);
    w = w->nextInFocusChain();
  } while (w != expected_chain.front());
  EXPECT_EQ(chain, expected_chain);
}

// 553 x 670 px at 15 units is 8295 x 10050; the 25 px bar is 375, leaving 9675 (645 px) for the
// tabs. Panels are 120 and 600 units smaller, 8175 x 9075, which is 545 x 605 px at floor(50 / 15)
// = 3, floor(500 / 15) = 33.
TEST_F(Form1Test, FitsTabStripAndPanelsToTheCreationSize) {
  EXPECT_EQ(form->ScaleWidth(), 8295);
  EXPECT_EQ(form->ScaleHeight(), 10050);
  EXPECT_EQ(form->StatusBarHeight(), 375);
  EXPECT_EQ(form->Tabs().Width(), 8295);
  EXPECT_EQ(form->Tabs().Height(), 9675);
  EXPECT_EQ(form->Tabs().geometry(), QRect(0, 0, 553, 645));
  for (const char* name : kPanels) {
    const panels::Panel& p = Model(name);
    EXPECT_EQ(p.Left(), 50) << name;
    EXPECT_EQ(p.Top(), 500) << name;
    EXPECT_EQ(p.Width(), 8175) << name;
    EXPECT_EQ(p.Height(), 9075) << name;
    EXPECT_EQ(form->Panel(name).geometry(), QRect(3, 33, 545, 605)) << name;
  }
  // The sample pictures lie wholly inside their panels.
  EXPECT_LE(411 * 15, Model("Picture1").ScaleWidth());
  EXPECT_LE(323 * 15, Model("Picture1").ScaleHeight());
  // The row of tabs fits above the panels.
  EXPECT_LE(form->Tabs().Tabs()->geometry().bottom() + 1, 33);
  // The bar sits directly below the tabs: 645 + 25 = 670.
  EXPECT_EQ(form->Find<QWidget>("StatusBar1")->geometry(), QRect(0, 645, 553, 25));
}

// A client size in pixels, with the logical tab and panel sizes expected after resizing to it.
struct TightArea {
  int width_px, height_px;
  int tab_width, tab_height;
  int panel_width, panel_height;
};

void PrintTo(const TightArea& a, std::ostream* out) {
  *out << a.width_px << " x " << a.height_px << " pixels";
}

class TightAreaTest : public Form1Fixture, public ::testing::WithParamInterface<TightArea> {};

// Panels start at 7, 9 so the test shows a resize puts them back at 50, 500 even when it skips
// their sizes.
TEST_P(TightAreaTest, SkipsTheStepsThatWouldGoNegative) {
  const TightArea& a = GetParam();
  for (const char* name : kPanels) {
    Model(name).SetLeft(7);
    Model(name).SetTop(9);
  }
  ResizeClient(a.width_px, a.height_px);
  // Fails at once if the window would not take the requested size.
  ASSERT_EQ(form->size(), QSize(a.width_px, a.height_px));
  EXPECT_EQ(form->Tabs().Width(), a.tab_width);
  EXPECT_EQ(form->Tabs().Height(), a.tab_height);
  for (const char* name : kPanels) {
    const panels::Panel& p = Model(name);
    EXPECT_EQ(p.Width(), a.panel_width) << name;
    EXPECT_EQ(p.Height(), a.panel_height) << name;
    EXPECT_EQ(p.Left(), 50) << name;
    EXPECT_EQ(p.Top(), 500) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ClientAreas, TightAreaTest,
    ::testing::Values(TightArea{7, 670, 105, 9675, 8175, 9075},    // narrower than 120
                      TightArea{8, 670, 120, 9675, 0, 9075},       // exactly 120 wide
                      TightArea{553, 60, 8295, 525, 8175, 9075},   // lower than 600 + bar
                      TightArea{553, 65, 8295, 600, 8175, 0},      // exactly 600 + bar
                      TightArea{553, 20, 8295, 9675, 8175, 9075},  // lower than the bar
                      TightArea{5, 20, 75, 9675, 8175, 9075}),
    [](const ::testing::TestParamInfo<TightArea>& info) {
      // Names cases such as "7x670".
      return std::to_string(info.param.width_px) + "x" + std::to_string(info.param.height_px);
    });

TEST_F(Form1Test, ResizeGivesAFittedPanelTheFullRectangleAgain) {
  // The panel is first set to the sample's size, as a run leaves it.
  Model("Picture1").SetWidth(6165);
  Model("Picture1").SetHeight(4845);
  ResizeClient(600, 700);
  // 600 x 700 px gives 9000 - 120 = 8880 by 10500 - 600 - 375 = 9525, which is 592 x 635 px.
  EXPECT_EQ(Model("Picture1").Width(), 600 * 15 - 120);
  EXPECT_EQ(Model("Picture1").Height(), 700 * 15 - 600 - 375);
  EXPECT_EQ(form->Panel("Picture1").geometry(), QRect(3, 33, 592, 635));
}

TEST_F(Form1Test, EveryTabClickLeavesExactlyItsOwnPanelVisible) {
  // Includes repeats of the same tab and returns to earlier tabs.
  const std::vector<int> clicks = {4, 2, 2, 5, 1, 3, 1, 4, 3, 5};
  for (int index : clicks) {
    ClickTab(*form, index);
    EXPECT_EQ(form->Tabs().SelectedIndex(), index);
    EXPECT_EQ(VisiblePanels(*form),
              std::vector<std::string>{std::string(kForm1Tabs[index - 1].panel)})
        << "after a click on tab " << index;
  }
}

TEST_F(Form1Test, AFirstClickOnTheSelectedTabShowsTheOutputPanel) {
  // Tab 1 is already selected, yet the click still shows Picture3.
  ClickTab(*form, 1);
  EXPECT_EQ(VisiblePanels(*form), std::vector<std::string>{"Picture3"});
}

TEST_F(Form1Test, TabSwitchingKeepsPicturesDrawingsAndSizes) {
  // A drawing, a width and the picture must all survive being hidden and shown again.
  Model("Picture1").Line(1, 1, 100, 100, 0xFF, panels::BoxStyle::kOutline);
  Model("Picture1").SetWidth(6165);
  ClickTab(*form, 2);
  ClickTab(*form, 4);
  EXPECT_EQ(Model("Picture1").Drawings().size(), 1u);
  EXPECT_EQ(Model("Picture1").Width(), 6165);
  EXPECT_TRUE(Model("Picture1").GetPicture());
}

}  // namespace
}  // namespace app
