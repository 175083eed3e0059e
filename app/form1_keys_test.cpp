// Keys that press the window's buttons: Enter in a settings field starts a
// run, Escape stops it, Ctrl+O browses for the left picture and Ctrl+S saves
// the map. A key does what a click on its button does, and nothing while the
// button is disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <functional>
#include <string>

#include "app/form1_fixture.h"

namespace app {
namespace {

class Form1KeysTest : public Form1Fixture {
 protected:
  void SetUp() override {
    Form1Fixture::SetUp();
    // Window shortcuts act in the active window, as the user's would.
    form->activateWindow();
    // Blocks of 60 x 60 pixels searched 2 pixels either way: 42 blocks.
    for (const auto& [field, text] :
         {std::pair{"Text1", "60"}, {"Text2", "60"}, {"Text3", "2"}, {"Text4", "0"}}) {
      Field(field).setText(text);
    }
    form->Tabs().Tabs()->setCurrentIndex(3);  // "Options"
    QCoreApplication::processEvents();
  }
  // The blocks on the output panel.
  std::size_t MapBlocks() const { return Model("Picture3").Drawings().size() / 2; }
  // A key typed where the keyboard focus is, as a person would.
  static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus);
    QTest::keyClick(focus, key, modifiers);
  }
};

struct EnterKey {
  const char* field;
  Qt::Key key;
};

void PrintTo(const EnterKey& e, std::ostream* out) { *out << e.field << " " << int(e.key); }

class EnterTest : public Form1KeysTest, public ::testing::WithParamInterface<EnterKey> {};

TEST_P(EnterTest, EnterInASettingsFieldRunsTheMap) {
  QLineEdit& field = Field(GetParam().field);
  field.setFocus();
  ASSERT_TRUE(field.hasFocus());
  Type(GetParam().key);
  EXPECT_EQ(desktop.beeps, 1);
  EXPECT_EQ(MapBlocks(), 42u);
  ExpectIdle();
}

INSTANTIATE_TEST_SUITE_P(Fields, EnterTest,
                         ::testing::Values(EnterKey{"Text1", Qt::Key_Return},
                                           EnterKey{"Text2", Qt::Key_Enter},
                                           EnterKey{"Text3", Qt::Key_Return},
                                           EnterKey{"Text4", Qt::Key_Enter}),
                         [](const ::testing::TestParamInfo<EnterKey>& info) {
                           return std::string(info.param.field) +
                                  (info.param.key == Qt::Key_Enter ? "Keypad" : "Return");
                         });

TEST_F(Form1KeysTest, EnterDuringARunStartsNoSecondRun) {
  Field("Text2").setFocus();
  AtYield(3, [&] { Type(Qt::Key_Return); });
  Type(Qt::Key_Return);
  EXPECT_EQ(desktop.beeps, 1);
  EXPECT_EQ(form->Run().Map().blocks.size(), 42u);
}

TEST_F(Form1KeysTest, EscapeStopsTheRunAfterOneFurtherBlock) {
  Field("Text3").setFocus();
  bool idle_at_once = false;
  AtYield(2, [&] {
    Type(Qt::Key_Escape);
    idle_at_once = Button("Command2").isEnabled() && form->StatusText() == "Ready";
  });
  Type(Qt::Key_Return);
  EXPECT_TRUE(idle_at_once);
  EXPECT_EQ(MapBlocks(), 3u);
  EXPECT_EQ(desktop.beeps, 0);
  ExpectIdle();

  // With no run going on Escape changes nothing.
  Type(Qt::Key_Escape);
  ExpectIdle();
  EXPECT_EQ(MapBlocks(), 3u);
}

TEST_F(Form1KeysTest, CtrlOBrowsesForTheLeftPictureAndCtrlSSavesTheMap) {
  Field("Text1").setFocus();
  desktop.answers.push_back(ScriptedDesktop::kCancel);
  Type(Qt::Key_O, Qt::ControlModifier);
  ASSERT_EQ(desktop.dialogs.size(), 1u);
  EXPECT_EQ(desktop.dialogs[0].mode, FileDialogMode::kOpen);

  desktop.answers.push_back(ScriptedDesktop::kCancel);
  Type(Qt::Key_S, Qt::ControlModifier);
  ASSERT_EQ(desktop.dialogs.size(), 2u);
  EXPECT_EQ(desktop.dialogs[1].mode, FileDialogMode::kSave);

  // During a run the browse buttons are disabled, and so is Ctrl+O; a save
  // goes on as its button does.
  AtYield(2, [&] {
    desktop.answers.push_back(ScriptedDesktop::kCancel);
    Type(Qt::Key_O, Qt::ControlModifier);
    desktop.answers.push_back(ScriptedDesktop::kCancel);
    Type(Qt::Key_S, Qt::ControlModifier);
  });
  Button("Command2").click();
  ASSERT_EQ(desktop.dialogs.size(), 3u);
  EXPECT_EQ(desktop.dialogs[2].mode, FileDialogMode::kSave);
  EXPECT_EQ(desktop.beeps, 1);
}

TEST_F(Form1KeysTest, TheButtonsNameTheirKeys) {
  EXPECT_EQ(Button("Command1").toolTip(), "Esc");
  EXPECT_EQ(Button("Command3").toolTip(), "Ctrl+O");
  EXPECT_EQ(Button("Command5").toolTip(), "Ctrl+S");
  EXPECT_FALSE(Button("Command2").toolTip().isEmpty());
}

}  // namespace
}  // namespace app
