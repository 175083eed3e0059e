// The Output page against a truth: the scores `disparity-map --truth` prints,
// the viridis and the error views, and the disparities saved as the command
// writes them.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include "app/form1_fixture.h"
#include "app/map_views.h"
#include "stereo/color_view.h"
#include "stereo/disparity_job.h"
#include "stereo/kitti_png.h"
#include "stereo/pfm.h"
#include "stereo/truth_score.h"

namespace app {
namespace {

// The samples folder's truth; SDM_SAMPLES_DIR must expand to a string literal for this
// concatenation to compile.
const QString kTruth = SDM_SAMPLES_DIR "/truth.pfm";

// Reads a whole file, or gives an empty array when it cannot be opened, so a comparison against a
// missing file fails instead of stopping the test.
QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper on failure, so the caller carries on
// and its own checks fail after it.
void Write(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), qsizetype(bytes.size()));
}

class MapTruthTest : public Form1Fixture {
 protected:
  void SetUp() override {
    Form1Fixture::SetUp();
    // Every test writes its files into this temporary folder, so it must exist before any of them
    // runs.
    ASSERT_TRUE(dir.isValid());
    form->Tabs().Tabs()->setCurrentIndex(3);
    form->Tabs().Tabs()->setCurrentIndex(0);
    QCoreApplication::processEvents();
  }
  PageTools& Tools() const { return form->Tools(); }
  QString Path(const char* name) const { return dir.filePath(name); }
  // The built-in pair's disparities as the command computes them.
  stereo::DisparityField CommandDisparities() const {
    // The same computation the command runs, on the form's two pictures with the settings of its
    // last run; only the per-pixel field is kept.
    return stereo::ComputeDisparityMap(Model("Picture1").GetPicture(),
                                       Model("Picture2").GetPicture(), form->Run().Map().settings,
                                       1)
        .pixels;
  }
  // Reads what is painted on screen at `pixel` within the output panel, so it sees a view shown
  // instead of the map, not the model's own pixels.
  QRgb Shown(QPoint pixel) const {
    return form->grab().toImage().pixel(form->Panel("Picture3").pos() + pixel);
  }

  QTemporaryDir dir;
};

TEST_F(MapTruthTest, AfterARunThePageShowsTheScoresTheCommandPrints) {
  form->ShowPageTools(true);
  EXPECT_TRUE(Tools().scores->text().startsWith("No truth: "));
  // The fake desktop answers the next file dialog from this queue, so the path must be queued
  // before the click opens the dialog.
  desktop.answers.push_back(kTruth);
  Tools().load_truth->click();
  ASSERT_EQ(desktop.dialogs.size(), 1u);
  EXPECT_EQ(desktop.dialogs[0].mode, FileDialogMode::kOpen);
  EXPECT_EQ(desktop.dialogs[0].filters,
            (QStringList{"Disparity Files (*.pfm *.png)", "All Files (*.*)"}));
  ASSERT_TRUE(form->Truth().has_value());
  EXPECT_TRUE(Tools().scores->text().startsWith("Truth: truth.pfm."));
  RunWithDefaults();
  // As the README shows `disparity-map --truth app/samples/truth.pfm` printing them.
  EXPECT_EQ(Tools().scores->text(),
            "bad pixels (error above 2 px): 5.585%\n"
            "mean absolute error: 0.5135 px\n"
            "pixels scored: 129019 (0 without an estimate)");
  // Scoring the command's disparities with the library gives the page's text plus the newline
  // FormatTruthScore ends with, which the page trims off.
  const stereo::DisparityField truth = stereo::ReadPfm(kTruth.toStdString()).field;
  EXPECT_EQ(Tools().scores->text().toStdString() + "\n",
            stereo::FormatTruthScore(stereo::ScoreAgainstTruth(CommandDisparities(), truth, 2), 2));

  // The same truth as KITTI's PNG, and dropped on the page: the same pixels
  // scored but those at 0, which the form cannot hold.
  const QString png = Path("truth.png");
  Write(png, stereo::EncodeKittiPng(truth).bytes);
  // A map already exists, so dropping the file loads it and scores at once; only the shape of the
  // text is checked, since the counts differ from the PFM's.
  EXPECT_TRUE(DropFile(&form->Panel("Picture3"), {20, 20}, png));
  EXPECT_TRUE(Tools().scores->text().startsWith("bad pixels (error above 2 px): "));
  EXPECT_TRUE(Tools().scores->text().contains("mean absolute error: "));
  EXPECT_TRUE(desktop.messages.empty());
}

struct BadTruth {
  const char* name;
  std::string bytes;
};

TEST_F(MapTruthTest, ATruthThatCannotServeIsRefusedWithItsReason) {
  // A 2 by 2 field cannot match the 411 by 323 left picture.
  const stereo::DisparityField small{2, 2, {1, 2, 3, 4}};
  // Three ways to fail: a wrong size, a PFM header with too few bytes after it, and a PNG that is
  // not an image; each must give exactly one warning naming the file and leave no truth.
  for (const BadTruth& bad :
       {BadTruth{"small.pfm", stereo::EncodePfm(small)},
        BadTruth{"noise.pfm", "Pf\n411 323\n-1.0\nshort"}, BadTruth{"text.png", "not a picture"}}) {
    Write(Path(bad.name), bad.bytes);
    // Cleared on each pass so the count checks only this file's warning.
    desktop.messages.clear();
    EXPECT_FALSE(form->LoadTruth(Path(bad.name))) << bad.name;
    ASSERT_EQ(desktop.messages.size(), 1u) << bad.name;
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
    EXPECT_TRUE(desktop.messages[0].text.contains(bad.name)) << bad.name;
    EXPECT_FALSE(form->Truth().has_value());
  }
  // A newly opened picture forgets the truth of the pair before.
  ASSERT_TRUE(form->LoadTruth(kTruth));
  const QString left = Path("left.png");
  // A blank picture of the pair's size: the truth is forgotten even though its size would still
  // fit.
  ASSERT_TRUE(QImage(411, 323, QImage::Format_RGB32).save(left));
  ASSERT_TRUE(form->OpenPicture(PictureSide::kLeft, left));
  EXPECT_FALSE(form->Truth().has_value());
}

TEST_F(MapTruthTest, TheViridisAndErrorViewsShowOnThePageButTheSavedMapKeepsItsColours) {
  form->ShowPageTools(true);
  RunWithDefaults();
  const QPoint at(200, 150);
  const QRgb original = Shown(at);
  EXPECT_EQ(original, ToQRgb(Model("Picture3").PixelAt(at.x(), at.y())));
  // Entry 2 is the error view; it stays disabled until a truth and a map have been scored
  // together.
  auto* error_item = qobject_cast<QStandardItemModel*>(Tools().colours->model())->item(2);
  EXPECT_FALSE(error_item->isEnabled());  // no truth yet

  Tools().colours->setCurrentIndex(int(MapColours::kViridis));
  const stereo::DisparityField d = CommandDisparities();
  const stereo::ColorRange range = stereo::DataRange(d);
  EXPECT_EQ(Shown(at), ToQRgb(stereo::ViewColour(d.At(at.x(), at.y()), range)));
  EXPECT_EQ(Tools().legend->Scale().low, range.min);
  EXPECT_EQ(Tools().legend->Scale().high, range.max);
  // The same 320-pixel strip and 60-pixel tick spacing the page's views use.
  EXPECT_EQ(Tools().legend->Scale().ticks, stereo::TickValues(range, 320, 60));
  // The map itself, which Save Output writes, keeps the run's colours.
  EXPECT_EQ(ToQRgb(Model("Picture3").PixelAt(at.x(), at.y())), original);

  ASSERT_TRUE(form->LoadTruth(kTruth));
  EXPECT_TRUE(error_item->isEnabled());
  Tools().colours->setCurrentIndex(int(MapColours::kError));
  const stereo::DisparityField truth = stereo::ReadPfm(kTruth.toStdString()).field;
  // The error at a pixel is the absolute difference between the command's disparity and the
  // truth's.
  const double error = std::fabs(d.At(at.x(), at.y()) - truth.At(at.x(), at.y()));
  EXPECT_EQ(Shown(at), ToQRgb(stereo::ViewColour(error, stereo::kErrorRange)));
  // The error view's range is fixed, so its top stays at 4 whatever the errors are.
  EXPECT_EQ(Tools().legend->Scale().high, 4);

  Tools().colours->setCurrentIndex(int(MapColours::kOriginal));
  EXPECT_EQ(Shown(at), original);
  // Back to the original colours, the legend is again that of the block colours, with the default
  // deviation's ticks.
  EXPECT_EQ(Tools().legend->Scale().ticks, (std::vector<double>{-18, -9, 0, 9, 18}));
}

TEST_F(MapTruthTest, TheDisparitiesAreSavedAsTheCommandWritesThemAndNeverOverAnInput) {
  QPushButton& save = *form->Find<QPushButton>("SaveDisparities");
  // Before any run the warning comes first and no save dialog is opened.
  save.click();  // nothing to save before a run
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_TRUE(desktop.dialogs.empty());

  RunWithDefaults();
  // The map knows the size of the picture it was made of, also once a
  // refused run has left it in place.
  EXPECT_EQ(form->Run().Map().width, 411);
  EXPECT_EQ(form->Run().Map().height, 323);
  // A 0 in this field makes the next run refused, so the check below shows the earlier map and its
  // size survive that.
  Field("Text1").setText("0");
  Button("Command2").click();
  desktop.messages.clear();
  EXPECT_EQ(form->Run().Map().width, 411);
  const stereo::DisparityField d = CommandDisparities();
  desktop.answers.push_back(Path("map.pfm"));
  save.click();
  // The saved bytes are exactly the command's PFM encoding of the same field.
  EXPECT_EQ(Contents(Path("map.pfm")).toStdString(), stereo::EncodePfm(d));
  ASSERT_EQ(desktop.dialogs.size(), 1u);
  EXPECT_EQ(desktop.dialogs[0].mode, FileDialogMode::kSave);
  EXPECT_EQ(desktop.dialogs[0].filters,
            (QStringList{"PFM Files (*.pfm)", "KITTI PNG Files (*.png)"}));
  EXPECT_EQ(desktop.messages.back().title, "Success");
  // An upper-case extension still selects the KITTI PNG encoding.
  desktop.answers.push_back(Path("map.PNG"));
  save.click();
  EXPECT_EQ(Contents(Path("map.PNG")).toStdString(), stereo::EncodeKittiPng(d).bytes);

  // The pair and the truth are never written over.
  const QString left = Path("left.png");
  ASSERT_TRUE(QImage(411, 323, QImage::Format_RGB32).save(left));
  ASSERT_TRUE(form->OpenPicture(PictureSide::kLeft, left));
  const QString truth = Path("truth.pfm");
  // A copy in the temporary folder, so the refused writes are checked against a file the test
  // owns.
  Write(truth, Contents(kTruth).toStdString());
  ASSERT_TRUE(form->LoadTruth(truth));
  for (const QString& input : {left, truth}) {
    const QByteArray before = Contents(input);
    desktop.messages.clear();
    desktop.answers.push_back(input);
    save.click();
    ASSERT_EQ(desktop.messages.size(), 1u);
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
    EXPECT_TRUE(desktop.messages[0].text.contains("files the map was made from"));
    EXPECT_EQ(Contents(input), before);
  }
  // A folder is no file to write.
  desktop.messages.clear();
  // The folder's own path is given as the answer, which must be refused with a warning.
  desktop.answers.push_back(dir.path());
  save.click();
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
}

}  // namespace
}  // namespace app
