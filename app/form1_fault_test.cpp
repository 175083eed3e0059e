// Hostile settings and events arriving inside a run's yield: the window never
// crashes, a refused run touches no panel, and the buttons end at rest.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

#include "app/form1_fixture.h"
#include "panels/picture_corpus.h"

namespace app {
namespace {

class Form1FaultTest : public Form1Fixture {
 protected:
  // 60 x 60 pixel blocks searched 2 pixels either way: 42 blocks, a quick run.
  void UseQuickSettings() {
    for (const auto& [field, text] :
         {std::pair{"Text1", "60"}, {"Text2", "60"}, {"Text3", "2"}, {"Text4", "0"}}) {
      Field(field).setText(text);
    }
  }
  std::size_t MapBoxes() const { return Model("Picture3").Drawings().size(); }
};

TEST_F(Form1FaultTest, HostileSettingsAreRefusedBeforeAnyPanelIsTouched) {
  UseQuickSettings();
  Button("Command2").click();
  ASSERT_EQ(desktop.beeps, 1);
  const std::size_t map = MapBoxes();
  const std::int32_t left_width = Model("Picture1").Width();
  ResizeClient(500, 400);  // the resize rule gives the panels the page again
  const std::int32_t page_width = Model("Picture1").Width();
  ASSERT_NE(page_width, left_width);
  form->Tabs().Tabs()->setCurrentIndex(3);  // "Options"
  ASSERT_TRUE(Model("Picture4").Visible());

  struct Case {
    const char* field;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"Text1", "0", "Block Width (px): \"0\" is too small"},
      {"Text2", "-0", "Block Height (px): \"-0\" is too small"},
      {"Text3", "abc", "H Deviation (px): \"abc\" is not a number"},
      {"Text4", "", "V Deviation (px): \"\" is not a number"},
      {"Text1", "1e12", "Block Width (px): \"1e12\" is too large"},
      {"Text4", "1e400", "V Deviation (px): \"1e400\" is too large"},
      {"Text3", "12,5", "H Deviation (px): \"12,5\" has a decimal comma"},
      {"Text2", "\xd9\xa1\xd9\xa2", "Block Height (px): \"\xd9\xa1\xd9\xa2\" is not a number"},
      {"Text1", std::string(10000, '9'),
       "Block Width (px): \"999999999999999999999999...\" is too large"},
  };
  for (const Case& c : cases) {
    UseQuickSettings();
    Field(c.field).setText(QString::fromStdString(c.text));
    desktop.messages.clear();
    Button("Command2").setFocus();
    Button("Command2").click();
    ASSERT_EQ(desktop.messages.size(), 1u) << c.field << " " << c.text.substr(0, 20);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
    EXPECT_TRUE(desktop.messages[0].text.startsWith(c.reason))
        << desktop.messages[0].text.toStdString();
    // The field at fault has the focus, its text selected to be typed over.
    EXPECT_EQ(form->focusWidget(), &Field(c.field)) << c.field;
    EXPECT_EQ(Field(c.field).selectedText(), Field(c.field).text()) << c.field;
    EXPECT_EQ(MapBoxes(), map);
    EXPECT_EQ(Model("Picture1").Width(), page_width);
    EXPECT_EQ(Model("Picture2").Width(), page_width);
    ExpectIdle();
  }
  EXPECT_EQ(desktop.beeps, 1);

  // Blanks before the number, a sign and trailing letters still run.
  UseQuickSettings();
  Field("Text1").setText(" 60");
  Field("Text2").setText("-60");
  Field("Text3").setText("2px");
  desktop.messages.clear();
  Button("Command2").click();
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(desktop.beeps, 2);
}

TEST_F(Form1FaultTest, ATabClickInsideAYieldSwitchesPanelsWhileTheMapGrows) {
  UseQuickSettings();
  AtYield(3, [&] {
    QTabBar* tabs = form->Tabs().Tabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());  // "Left Image"
  });

  Button("Command2").click();

  EXPECT_EQ(form->Tabs().SelectedIndex(), 2);
  EXPECT_TRUE(Model("Picture1").Visible());
  EXPECT_FALSE(Model("Picture3").Visible());
  EXPECT_EQ(MapBoxes(), 2u * 42);  // every block filled and outlined
  EXPECT_EQ(desktop.beeps, 1);
  ExpectIdle();
}

TEST_F(Form1FaultTest, AStartInTheYieldOfAStopBeginsNoSecondRun) {
  UseQuickSettings();
  AtYield(1, [&] {
    Button("Command1").click();
    ASSERT_TRUE(Button("Command2").isEnabled());
    Button("Command2").click();  // handled while the first run is still on its way out
  });

  Button("Command2").click();

  EXPECT_EQ(MapBoxes(), 2u * 2);  // the first block and the one after the Stop
  EXPECT_EQ(desktop.beeps, 0);
  EXPECT_TRUE(desktop.messages.empty());
  ExpectIdle();

  // The window is not stuck: the next Start runs the whole map.
  Button("Command2").click();
  EXPECT_EQ(MapBoxes(), 2u * 42);
  EXPECT_EQ(desktop.beeps, 1);
  ExpectIdle();
}

TEST_F(Form1FaultTest, StopThenCloseInOneYieldEndsTheRunQuietly) {
  UseQuickSettings();
  AtYield(2, [&] {
    Button("Command1").click();
    form->close();
  });

  Button("Command2").click();

  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Run().Active());
  EXPECT_EQ(desktop.beeps, 0);
  EXPECT_TRUE(desktop.messages.empty());
  form.reset();
}

// Every hostile file of the corpus, and a folder and a pipe named like
// pictures, chosen as the left or the right picture: the panel keeps its
// picture and size, and a message names the file and the reason.
TEST_F(Form1FaultTest, EveryHostileFileKeepsThePreviousPicture) {
  QTemporaryDir dir;
  ASSERT_EQ(panels::WritePictureCorpus(dir.path().toStdString()), "");
  std::vector<panels::CorpusFile> files = panels::HostilePictures();
  files.push_back({"folder.bmp", "", "it is a folder"});
  files.push_back({"pipe.gif", "", "not a plain file"});
  for (const auto& [button, panel] :
       {std::pair{"Command3", "Picture1"}, {"Command4", "Picture2"}}) {
    const panels::PictureRef before = Model(panel).GetPicture();
    for (const panels::CorpusFile& f : files) {
      const QString path = dir.filePath(QString::fromStdString("hostile/" + f.name));
      desktop.messages.clear();
      desktop.answers.push_back(path);
      Button(button).click();
      EXPECT_EQ(Model(panel).GetPicture(), before) << f.name;
      EXPECT_EQ(Model(panel).Width(), 411 * 15) << f.name;
      EXPECT_EQ(Model(panel).Height(), 323 * 15) << f.name;
      ASSERT_EQ(desktop.messages.size(), 1u) << f.name;
      const QString text = desktop.messages[0].text;
      EXPECT_TRUE(text.startsWith("Cannot load " + path + ": ")) << text.toStdString();
      EXPECT_TRUE(text.contains(QString::fromStdString(f.reason))) << text.toStdString();
    }
  }
  ExpectIdle();
}

// A textured picture: a different colour in every pixel of a 256-pixel tile.
panels::PictureRef Textured(int width, int height, int shift) {
  auto p = std::make_shared<panels::Picture>(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) p->At(x, y) = panels::Rgb((x + shift) & 0xFF, y & 0xFF, 90);
  }
  return p;
}

TEST_F(Form1FaultTest, AnEightThousandBySixThousandPairRunsToTheEnd) {
  Model("Picture1").SetPicture(Textured(8000, 6000, 0));
  Model("Picture2").SetPicture(Textured(8000, 6000, 1));
  // Blocks of 2000 x 2000 pixels, one candidate each: 12 blocks over
  // 120000 x 90000 logical units.
  Field("Text1").setText("2000");
  Field("Text2").setText("2000");
  Field("Text3").setText("0.07");
  Field("Text4").setText("0");

  Button("Command2").click();

  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(desktop.beeps, 1);
  EXPECT_EQ(Model("Picture1").Width(), 120000);
  EXPECT_EQ(Model("Picture2").Height(), 90000);
  EXPECT_EQ(MapBoxes(), 2u * 12);
  ExpectIdle();
}

}  // namespace
}  // namespace app
