// The Start and Stop buttons driving whole runs on the window.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "app/form1_fixture.h"

namespace app {
namespace {

class Form1RunTest : public Form1Fixture {
 protected:
  // Blocks of 60 x 60 pixels, 7 columns and 6 rows over the 411 x 323
  // samples, searched only 2 pixels either way: a quick run.
  void UseQuickSettings() {
    Field("Text1").setText("60");
    Field("Text2").setText("60");
    Field("Text3").setText("2");
    Field("Text4").setText("0");
  }
};

// The map's blocks by their top pixel row: how many blocks each row holds.
std::map<std::int64_t, int> BlocksPerRow(const panels::Panel& output) {
  std::map<std::int64_t, int> rows;
  for (const panels::DrawnBox& box : output.Drawings()) {
    if (box.style == panels::BoxStyle::kFilled) ++rows[box.top];
  }
  return rows;
}

int BlockCount(const panels::Panel& output) {
  int n = 0;
  for (const auto& [top, count] : BlocksPerRow(output)) n += count;
  return n;
}

TEST_F(Form1RunTest, AWholeRunEndsIdleWithOneBeep) {
  UseQuickSettings();
  std::vector<int> progress;
  QObject::connect(form->Find<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged,
                   [&progress](int v) { progress.push_back(v); });
  bool active_state_seen = false;
  AtYield(1, [&] {
    active_state_seen = form->Run().Running() && !Button("Command2").isEnabled() &&
                        Button("Command1").isEnabled() && !Button("Command3").isEnabled() &&
                        !Button("Command4").isEnabled() && Button("Command5").isEnabled() &&
                        form->StatusText().startsWith("Progress: ");
  });

  Button("Command2").click();

  EXPECT_TRUE(active_state_seen);
  EXPECT_EQ(desktop.beeps, 1);
  EXPECT_TRUE(desktop.messages.empty());
  ExpectIdle();
  EXPECT_EQ(BlockCount(Model("Picture3")), 42);
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 0);
  EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 100);
  // Both image panels take the left picture's natural size and keep the
  // last block's marker.
  EXPECT_EQ(Model("Picture1").Width(), 6165);
  EXPECT_EQ(Model("Picture2").Height(), 4845);
  EXPECT_EQ(Model("Picture1").Drawings().size(), 1u);
  EXPECT_EQ(Model("Picture2").Drawings().size(), 1u);
}

TEST_F(Form1RunTest, StopEndsTheRunAfterOneFurtherBlockWithoutABeep) {
  UseQuickSettings();
  bool idle_at_once = false;
  AtYield(1, [&] {
    Button("Command1").click();
    idle_at_once = Button("Command2").isEnabled() && !Button("Command1").isEnabled() &&
                   Progress() == 0 && form->StatusText() == "Ready";
  });

  Button("Command2").click();

  EXPECT_TRUE(idle_at_once);
  EXPECT_EQ(BlockCount(Model("Picture3")), 2);
  EXPECT_EQ(desktop.beeps, 0);
  ExpectIdle();
}

TEST_F(Form1RunTest, AResizeDuringARunChangesTheColumnsFromTheNextRowOn) {
  UseQuickSettings();
  // 300 pixels wide: Picture1 becomes 4380 units wide, room for 5 columns.
  AtYield(1, [&] { form->resize(300, 670); });

  Button("Command2").click();

  const std::map<std::int64_t, int> expected = {{0, 7},   {60, 5},  {120, 5},
                                                {180, 5}, {240, 5}, {300, 5}};
  EXPECT_EQ(BlocksPerRow(Model("Picture3")), expected);
  EXPECT_EQ(desktop.beeps, 1);
}

QLabel& StatusLabel(const Form1& form, const char* name) {
  auto* label = form.findChild<QLabel*>(name);
  EXPECT_TRUE(label) << name;
  return *label;
}

TEST_F(Form1RunTest, AResizeDuringARunIsToldBesideTheStatusTextUntilTheNextRun) {
  UseQuickSettings();
  const char* note =
      "Resized during the run: rows from 2 on are 5 blocks wide instead of 7 (4380 logical units, "
      "292 px)";
  QString during;
  AtYield(1, [&] { form->resize(300, 670); });
  AtYield(9, [&] { during = form->MapNote(); });  // in the second row

  Button("Command2").click();

  EXPECT_EQ(during, note);
  // The run ends as ever, and the note stays beside "Ready", whole in its tooltip.
  ExpectIdle();
  EXPECT_EQ(form->MapNote(), note);
  QLabel& shown = StatusLabel(*form, "MapNote");
  EXPECT_TRUE(shown.isVisible());
  EXPECT_EQ(shown.toolTip(), note);
  EXPECT_EQ(StatusLabel(*form, "RunTimes").isVisible(), false);
  EXPECT_EQ(form->findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>().front()->toolTip(),
            note);

  // The next run erases the map and the note with it.
  Button("Command2").click();
  ExpectIdle();
  EXPECT_EQ(form->MapNote(), "");
  EXPECT_FALSE(shown.isVisible());
}

TEST_F(Form1RunTest, TheElapsedAndTheTimeLeftShowBesideTheProgress) {
  UseQuickSettings();
  // Each yield takes a second on the desktop's clock.
  QTimer clock;
  QObject::connect(&clock, &QTimer::timeout, [&] { desktop.seconds += 1; });
  clock.start(0);
  QString status, times;
  bool beside = false;
  AtYield(5, [&] {
    status = form->StatusText();
    times = form->RunTimes();
    const QLabel& label = StatusLabel(*form, "RunTimes");
    const QWidget* text =
        form->findChild<QStatusBar*>("StatusBar1")->findChildren<QLabel*>().front();
    beside = label.isVisible() && label.geometry().left() >= text->geometry().right() &&
             label.geometry().top() == text->geometry().top();
  });

  Button("Command2").click();
  clock.stop();

  // Block 5 of 42 (of 36 expected): 4 seconds for 5 blocks, 37 blocks left.
  EXPECT_EQ(status, "Progress: 13%");
  EXPECT_EQ(times, "0:04 elapsed, about 0:30 left");
  EXPECT_TRUE(beside);
  ExpectIdle();
  EXPECT_EQ(form->RunTimes(), "");
  EXPECT_FALSE(StatusLabel(*form, "RunTimes").isVisible());
}

// The pixels in which two pictures of the same size differ.
int DifferingPixels(const QImage& a, const QImage& b) {
  EXPECT_EQ(a.size(), b.size());
  int differing = 0;
  for (int y = 0; y < std::min(a.height(), b.height()); ++y) {
    for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
      differing += qRgb(qRed(a.pixel(x, y)), qGreen(a.pixel(x, y)), qBlue(a.pixel(x, y))) !=
                   qRgb(qRed(b.pixel(x, y)), qGreen(b.pixel(x, y)), qBlue(b.pixel(x, y)));
    }
  }
  return differing;
}

// The picture in the README: the built-in pair after a run at the defaults,
// on the "Output Image" tab. The note and the times add nothing to it.
TEST_F(Form1RunTest, TheWindowAfterARunOnTheBuiltInPairLooksAsInTheReadme) {
  Button("Command2").click();
  ASSERT_EQ(desktop.beeps, 1);
  form->Tabs().Tabs()->setCurrentIndex(3);
  form->Tabs().Tabs()->setCurrentIndex(0);
  QCoreApplication::processEvents();
  const QImage expected(SDM_SAMPLES_DIR "/../screenshot.png");
  ASSERT_FALSE(expected.isNull());
  EXPECT_EQ(DifferingPixels(form->grab().toImage(), expected), 0);
  // What the screen shows, painted block by block, is the same picture.
  EXPECT_EQ(DifferingPixels(form->screen()->grabWindow(form->winId()).toImage(), expected), 0);
}

TEST_F(Form1RunTest, ARefusedRunSaysWhyAndStaysIdle) {
  Field("Text1").setText("abc");
  Button("Command2").click();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
  EXPECT_FALSE(desktop.messages[0].text.isEmpty());
  EXPECT_EQ(desktop.beeps, 0);
  EXPECT_EQ(BlockCount(Model("Picture3")), 0);
  ExpectIdle();
}

TEST_F(Form1RunTest, ClosingTheWindowDuringARunEndsItQuietly) {
  UseQuickSettings();
  AtYield(2, [&] { form->close(); });

  Button("Command2").click();

  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(form->Run().Active());
  EXPECT_EQ(BlockCount(Model("Picture3")), 2);
  EXPECT_EQ(desktop.beeps, 0);
  form.reset();
}

// The true disparities of the built-in pair, rows from the top.
std::vector<float> ReadTruth() {
  QFile file(QStringLiteral(SDM_SAMPLES_DIR "/truth.pfm"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray data = file.readAll();
  const QByteArray header = "Pf\n411 323\n-1.0\n";
  EXPECT_TRUE(data.startsWith(header));
  std::vector<float> truth(411 * 323);
  EXPECT_EQ(std::size_t(data.size()), header.size() + truth.size() * 4);
  for (int row = 0; row < 323; ++row) {  // stored from the bottom up
    std::memcpy(&truth[std::size_t(322 - row) * 411],
                data.constData() + header.size() + row * 411 * 4, 411 * 4);
  }
  return truth;
}

// The disparity in pixels that a map colour stands for at 18 pixels deviation,
// when it is red (a match to the left) and a whole number of pixels.
std::optional<int> LeftwardPixels(panels::Colour c) {
  if (((c >> 8) & 0xFFFF) != 0) return std::nullopt;
  for (int k = 0; k <= 18; ++k) {
    if (int(std::floor(k / 18.0 * 255)) == (c & 0xFF)) return k;
  }
  return std::nullopt;
}

TEST_F(Form1RunTest, TheMapOfTheBuiltInPairMatchesItsTrueDisparities) {
  Button("Command2").click();
  ASSERT_EQ(desktop.beeps, 1);

  const std::vector<float> truth = ReadTruth();
  const panels::Panel& map = Model("Picture3");
  int compared = 0, close = 0;
  for (int top = 0; top + 12 <= 323; top += 12) {
    for (int left = 0; left + 12 <= 411; left += 12) {
      // Only blocks that lie on one surface seen by both views.
      const float d = truth[std::size_t(top) * 411 + left];
      bool one_surface = std::isfinite(d);
      for (int y = top; y < top + 12 && one_surface; ++y) {
        for (int x = left; x < left + 12; ++x) one_surface &= truth[std::size_t(y) * 411 + x] == d;
      }
      if (!one_surface) continue;
      ++compared;
      const std::optional<int> found = LeftwardPixels(map.PixelAt(left + 6, top + 6));
      if (found && std::abs(*found - d) <= 1) ++close;
    }
  }
  EXPECT_GT(compared, 500);
  EXPECT_GE(close, compared * 95 / 100) << close << " of " << compared;
}

}  // namespace
}  // namespace app
