// Left browse, Right browse and Save output on the window, with the dialogs
// and message boxes answered from a script.
#include "app/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <ostream>

#include "app/form1_fixture.h"
#include "stereo/disparity_job.h"

namespace app {
namespace {

// These are the descriptions NameFilters should give for kBrowseFilter, in order, with the pattern
// half of each entry left out.
const QStringList kBrowseFilters = {"Bitmap Files (*.bmp)", "JPEG Files (*.jpg)",
                                    "GIF Files (*.gif)", "All Files (*.*)"};
const QStringList kSaveFilters = {"Bitmap Files (*.bmp)", "All Files (*.*)"};
// The browse dialogs list every picture the window reads first.
const QString kPictureFiles = "Picture Files (*.bmp *.jpg *.jpeg *.gif *.png)";
// This is the open dialogs' list: the all-pictures entry first, then the browse entries, just as
// BrowsePicture puts kPicturesEntry before kBrowseFilter.
const QStringList kOpenFilters = QStringList{kPictureFiles} + kBrowseFilters;

// A 2 x 1 GIF: a red and a blue pixel.
const unsigned char kGif[] = {'G', 'I',  'F', '8', '9', 'a', 2,    0,    1,    0, 0x80, 0,
                              0,   0xFF, 0,   0,   0,   0,   0xFF, 0x2C, 0,    0, 0,    0,
                              2,   0,    1,   0,   0,   2,   2,    0x44, 0x0A, 0, 0x3B};

// A file that cannot be opened reads as an empty array, so the checks that follow see a mismatch
// instead of stale bytes.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ASSERT_TRUE in a void helper returns only from the helper, so the calling test goes on after a
// failed open.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Runs the window from Form1Fixture with a scripted desktop, and gives each test its own temporary
// folder for picture files.
class FileCommandsTest : public Form1Fixture {
 protected:
  QString Path(const QString& name) const { return dir.filePath(name); }

  // A picture file of `w` x `h` pixels in `format`, under `name`.
  QString Picture(const QString& name, int w, int h, const char* format) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(qRgb(20, 140, 220));
    // EXPECT rather than ASSERT, because this helper returns a value; a failed save is reported
    // and the path is still returned.
    EXPECT_TRUE(image.save(Path(name), format));
    return Path(name);
  }

  // The answer is queued before the click, because the click shows the dialog and takes the next
  // scripted answer.
  void Browse(const char* button, const QString& answer) {
    desktop.answers.push_back(answer);
    Button(button).click();
  }

  QTemporaryDir dir;
};

// Each description keeps its wording. A bare description such as Pictures gets its patterns
// appended, with the semicolons turned into spaces. An empty string gives no entries at all.
TEST(NameFiltersTest, KeepsTheDescriptionsAsTheyRead) {
  EXPECT_EQ(NameFilters(kBrowseFilter), kBrowseFilters);
  EXPECT_EQ(NameFilters(QString(kPicturesEntry) + kBrowseFilter), kOpenFilters);
  EXPECT_EQ(NameFilters(kSaveFilter), kSaveFilters);
  EXPECT_EQ(NameFilters("Pictures|*.bmp;*.gif|"), QStringList{"Pictures (*.bmp *.gif)"});
  EXPECT_EQ(NameFilters(""), QStringList{});
}

// Command3, Command4 and Command5 share one remembered path. The first dialog offers nothing. The
// left picture chosen there is then offered by the right browse, and by the save dialog even after
// that browse was cancelled.
TEST_F(FileCommandsTest, EveryDialogOffersThePathChosenLastByAnyCommand) {
  const QString left = Picture("left.bmp", 7, 5, "BMP");
  Browse("Command3", left);
  Browse("Command4", ScriptedDesktop::kCancel);
  desktop.answers.push_back(ScriptedDesktop::kCancel);
  Button("Command5").click();

  ASSERT_EQ(desktop.dialogs.size(), 3u);
  EXPECT_EQ(desktop.dialogs[0].offered, "");
  EXPECT_EQ(desktop.dialogs[1].offered, left);
  EXPECT_EQ(desktop.dialogs[2].offered, left);
  // The two browse dialogs open with the same list, while the save dialog uses its own shorter
  // list.
  EXPECT_EQ(desktop.dialogs[0].mode, FileDialogMode::kOpen);
  EXPECT_EQ(desktop.dialogs[0].filters, kOpenFilters);
  EXPECT_EQ(desktop.dialogs[1].filters, kOpenFilters);
  EXPECT_EQ(desktop.dialogs[2].mode, FileDialogMode::kSave);
  EXPECT_EQ(desktop.dialogs[2].filters, kSaveFilters);
}

// The browse dialogs share one remembered entry and the save dialog keeps its own. JPEG picked on
// Command3 carries over to Command4. GIF picked in a dialog that was then cancelled is not kept.
TEST_F(FileCommandsTest, EachFilterListKeepsTheEntryChosenLast) {
  const QString left = Picture("left.jpg", 7, 5, "JPEG");
  desktop.answers.push_back({left, "JPEG Files (*.jpg)"});
  Button("Command3").click();
  desktop.answers.push_back({Path("map.bmp"), "All Files (*.*)"});
  Button("Command5").click();
  desktop.answers.push_back({ScriptedDesktop::kCancel, "GIF Files (*.gif)"});
  Button("Command4").click();  // a cancelled dialog keeps nothing
  desktop.answers.push_back(ScriptedDesktop::kCancel);
  Button("Command4").click();
  desktop.answers.push_back(ScriptedDesktop::kCancel);
  Button("Command5").click();

  ASSERT_EQ(desktop.dialogs.size(), 5u);
  // The dialogs run in the order Command3, Command5, Command4, Command4, Command5. The first
  // dialog of each kind preselects its list's first entry.
  EXPECT_EQ(desktop.dialogs[0].preselected, kPictureFiles);
  EXPECT_EQ(desktop.dialogs[1].preselected, "Bitmap Files (*.bmp)");
  EXPECT_EQ(desktop.dialogs[2].preselected, "JPEG Files (*.jpg)");
  EXPECT_EQ(desktop.dialogs[3].preselected, "JPEG Files (*.jpg)");
  EXPECT_EQ(desktop.dialogs[4].preselected, "All Files (*.*)");
}

// Cancelling all three dialogs leaves the pictures, the panel sizes, the messages, the folder and
// the offered path as they were.
TEST_F(FileCommandsTest, CancelChangesNothing) {
  const panels::PictureRef left = Model("Picture1").GetPicture();
  const panels::PictureRef right = Model("Picture2").GetPicture();
  for (const char* button : {"Command3", "Command4", "Command5"}) {
    desktop.answers.push_back(ScriptedDesktop::kCancel);
    Button(button).click();
  }
  EXPECT_EQ(desktop.dialogs.size(), 3u);
  EXPECT_EQ(Model("Picture1").GetPicture(), left);
  EXPECT_EQ(Model("Picture2").GetPicture(), right);
  // At 15 twips per pixel, 8175 twips is 545 pixels and 9075 twips is 605 pixels, the panels'
  // starting sizes.
  EXPECT_EQ(Model("Picture1").Width(), 8175);
  EXPECT_EQ(Model("Picture2").Height(), 9075);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_TRUE(QDir(dir.path()).isEmpty());
  for (const auto& d : desktop.dialogs) EXPECT_EQ(d.offered, "");
}

// The dialog's starting folder follows whichever picture loaded last, however it was opened. The
// offered path changes only when a dialog picks a file.
TEST_F(FileCommandsTest, TheDialogOpensInTheFolderOfTheLastPictureLoaded) {
  QTemporaryDir pair, chosen, dropped;
  const auto picture_in = [](const QTemporaryDir& folder, const char* name) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(QImage(6, 4, QImage::Format_RGB32).save(path, "BMP"));
    return path;
  };
  const auto open_and_cancel = [&](const char* button) {
    desktop.answers.push_back(ScriptedDesktop::kCancel);
    Button(button).click();
    return desktop.dialogs.back();
  };
  // The pair given on the command line.
  form->OpenPair({picture_in(pair, "left.bmp"), picture_in(pair, "right.bmp")});
  // Cancelling loads nothing, so the recorded dialog shows only the folder and choices it opened
  // with.
  ScriptedDesktop::Dialog first = open_and_cancel("Command3");
  EXPECT_EQ(first.folder, QDir(pair.path()).absolutePath());
  EXPECT_EQ(first.offered, "");
  EXPECT_EQ(first.preselected, kPictureFiles);
  EXPECT_EQ(first.filters, kOpenFilters);

  // A picture chosen elsewhere takes the dialog there, with its path offered.
  const QString right = picture_in(chosen, "right.bmp");
  Browse("Command4", right);
  // The save dialog also starts in the folder of the picture chosen last.
  EXPECT_EQ(open_and_cancel("Command5").folder, QDir(chosen.path()).absolutePath());
  // So does a picture dropped or opened otherwise; the path chosen last is
  // still the one offered.
  ASSERT_TRUE(form->OpenPicture(PictureSide::kLeft, picture_in(dropped, "left.bmp")));
  // The drop moves the folder but not the offer: right, which was chosen in a dialog, is still
  // offered.
  ScriptedDesktop::Dialog after_drop = open_and_cancel("Command3");
  EXPECT_EQ(after_drop.folder, QDir(dropped.path()).absolutePath());
  EXPECT_EQ(after_drop.offered, right);
  // A file that does not load leaves the folder as it was.
  WriteAll(pair.filePath("notes.txt"), "no picture");
  // The text file fails to load, so the folder stays where the dropped picture put it.
  EXPECT_FALSE(form->OpenPicture(PictureSide::kRight, pair.filePath("notes.txt")));
  EXPECT_EQ(open_and_cancel("Command4").folder, QDir(dropped.path()).absolutePath());
}

// One case for BrowseTest: the file name, the Qt format it is written in, and the pixel size it
// should load at.
struct PictureFile {
  const char* name;
  const char* format;  // nullptr: the GIF above
  int width, height;
};

// Lets gtest name a case by its file in failure messages, instead of printing the struct's bytes.
void PrintTo(const PictureFile& f, std::ostream* out) { *out << f.name; }

class BrowseTest : public FileCommandsTest, public ::testing::WithParamInterface<PictureFile> {};

// Loading on the right panel sets its picture. It fits the panel and the measuring image to the
// picture in twips, and sizes the widget to the picture's pixels. The left panel is left
// untouched.
TEST_P(BrowseTest, LoadsThePictureAndFitsThePanelToIt) {
  const PictureFile& f = GetParam();
  QString path = Path(f.name);
  if (f.format) {
    Picture(f.name, f.width, f.height, f.format);
  } else {
    WriteAll(path, QByteArray(reinterpret_cast<const char*>(kGif), sizeof kGif));
  }
  const panels::PictureRef left_before = Model("Picture1").GetPicture();

  Browse("Command4", path);

  const panels::Panel& right = Model("Picture2");
  ASSERT_TRUE(right.GetPicture());
  EXPECT_EQ(right.GetPicture()->width, f.width);
  EXPECT_EQ(right.GetPicture()->height, f.height);
  // At 15 twips per pixel, a 7 x 5 picture gives a panel of 105 x 75 twips.
  EXPECT_EQ(right.Width(), f.width * 15);
  EXPECT_EQ(right.Height(), f.height * 15);
  EXPECT_EQ(form->MeasuringImage().Width(), f.width * 15);
  EXPECT_EQ(form->Panel("Picture2").geometry().size(), QSize(f.width, f.height));
  EXPECT_EQ(Model("Picture1").GetPicture(), left_before);
  EXPECT_EQ(Model("Picture1").Width(), 8175);
  EXPECT_TRUE(desktop.messages.empty());

  // The next window resize gives the panel the full page again.
  ResizeClient(560, 670);
  // After the resize the width follows the window again, not the picture: 560 pixels is 8400
  // twips, less 120.
  EXPECT_EQ(right.Width(), 560 * 15 - 120);
}

// small.gif is written from kGif. jpeg-named.bmp holds JPEG data under a .bmp name, so a pass
// there shows that loading goes by the file's content.
INSTANTIATE_TEST_SUITE_P(
    Formats, BrowseTest,
    ::testing::Values(PictureFile{"small.bmp", "BMP", 7, 5}, PictureFile{"small.jpg", "JPEG", 9, 4},
                      PictureFile{"small.gif", nullptr, 2, 1},
                      PictureFile{"jpeg-named.bmp", "JPEG", 6, 3}),
    [](const ::testing::TestParamInfo<PictureFile>& info) {
      // gtest names allow only letters, digits and underscores, so small.bmp runs as small_bmp.
      QString name = info.param.name;
      return name.replace(QRegularExpression("[^A-Za-z0-9]"), "_").toStdString();
    });

TEST_F(FileCommandsTest, AFileThatIsNoPictureKeepsTheOldOneFittedAndSaysWhy) {
  const QString notes = Path("notes.txt");
  WriteAll(notes, "these are not pixels");
  const panels::PictureRef before = Model("Picture1").GetPicture();

  Browse("Command3", notes);

  EXPECT_EQ(Model("Picture1").GetPicture(), before);
  // 411 x 323 pixels is the left picture the window starts with, and the panel is refitted to it
  // after the failed load.
  EXPECT_EQ(Model("Picture1").Width(), 411 * 15);
  EXPECT_EQ(Model("Picture1").Height(), 323 * 15);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
  EXPECT_TRUE(desktop.messages[0].text.contains(notes)) << desktop.messages[0].text.toStdString();
  EXPECT_NE(desktop.messages[0].title, "Success");
}

// Save writes bitmap data even under a .jpg name, sized from the output panel in pixels. That is
// 545 x 605 at first, and 392 x 435 once the client area shrinks to 400 x 500.
TEST_F(FileCommandsTest, SavesABitmapOfTheWholeOutputPanelWhateverTheName) {
  const QString path = Path("map.jpg");
  desktop.answers.push_back(path);
  Button("Command5").click();

  const QByteArray bytes = ReadAll(path);
  ASSERT_TRUE(bytes.startsWith("BM"));
  const QImage saved = QImage::fromData(bytes, "BMP");
  EXPECT_EQ(saved.size(), QSize(545, 605));
  EXPECT_EQ(saved.pixel(0, 0), qRgb(240, 240, 240));  // the background: no run yet
  EXPECT_EQ(saved.pixel(544, 604), qRgb(240, 240, 240));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kInformation);
  EXPECT_EQ(desktop.messages[0].title, "Success");
  EXPECT_EQ(desktop.messages[0].text, "Picture has been saved to " + path);

  // The size follows the panel, and so the window.
  ResizeClient(400, 500);
  desktop.answers.push_back(path);
  Button("Command5").click();
  EXPECT_EQ(QImage::fromData(ReadAll(path), "BMP").size(), QSize(392, 435));
}

// A 700 x 650 pair is larger than the 545-pixel page. The saved bitmap still holds the whole map,
// pixel for pixel as ComputeDisparityMap gives it, plus the outlined blocks that reach past the
// picture.
TEST_F(FileCommandsTest, SavesTheWholeMapOfAPairLargerThanThePage) {
  const panels::PictureRef left = Noise(700, 650, 0);
  const panels::PictureRef right = Noise(700, 650, 5);
  Model("Picture1").SetPicture(left);
  Model("Picture2").SetPicture(right);
  const matching::SettingTexts texts{"20", "20", "10", "1"};
  RunWith(texts);
  ASSERT_EQ(desktop.beeps, 1);
  ASSERT_EQ(Model("Picture3").Width(), 545 * 15);  // the page, as ever

  const QString path = Path("whole.bmp");
  desktop.answers.push_back(path);
  Button("Command5").click();

  const QImage saved = QImage::fromData(ReadAll(path), "BMP");
  // Blocks of 300 units from 1 unit on: 35 columns end at pixel 700 and 33
  // rows, the last one starting at pixel 640, at pixel 660.
  ASSERT_EQ(saved.size(), QSize(701, 661));
  const stereo::DisparityMap expected = stereo::ComputeDisparityMap(
      left, right, {matching::ConvertSettings(texts, {15, 15}).parameters, {15, 15}}, 1);
  ASSERT_EQ(expected.map.width, 700);
  int differing = 0;
  for (int y = 0; y < 650; ++y) {
    // Mismatches are counted instead of asserted one by one, so a failure reports a single number
    // rather than a line per pixel.
    for (int x = 0; x < 700; ++x) differing += saved.pixel(x, y) != ToQRgb(expected.map.At(x, y));
  }
  EXPECT_EQ(differing, 0);
  // Past the picture: the last blocks and their outlines.
  EXPECT_EQ(saved.pixel(700, 300), qRgb(0, 0, 0));
  EXPECT_EQ(saved.pixel(300, 660), qRgb(0, 0, 0));
  EXPECT_EQ(saved.pixel(300, 655), ToQRgb(Model("Picture3").PixelAt(300, 655)));
}

// Accepting the offered path replaces the left picture's own file with the 545 x 605 map.
TEST_F(FileCommandsTest, SavingOverTheLoadedLeftPictureWritesTheMapThere) {
  const QString left = Picture("left.bmp", 7, 5, "BMP");
  Browse("Command3", left);
  desktop.answers.push_back(left);  // accept what the save dialog offers
  Button("Command5").click();
  EXPECT_EQ(desktop.dialogs.back().offered, left);
  EXPECT_EQ(QImage::fromData(ReadAll(left), "BMP").size(), QSize(545, 605));
}

// Places no save can write to, even as root: a folder, a path under a file,
// and a pipe, which a save never turns into a file.
TEST_F(FileCommandsTest, AFailedSaveLeavesWhatWasThereAndSaysWhy) {
  QDir(dir.path()).mkdir("folder");
  WriteAll(Path("plain"), "x");
  // mkfifo makes a named pipe. The save must fail there and leave a pipe, not turn it into a
  // regular file.
  ASSERT_EQ(::mkfifo(Path("pipe").toLocal8Bit().constData(), 0600), 0);

  for (const QString& target : {Path("folder"), Path("plain/map.bmp"), Path("pipe")}) {
    desktop.messages.clear();
    desktop.answers.push_back(target);
    Button("Command5").click();
    ASSERT_EQ(desktop.messages.size(), 1u) << target.toStdString();
    EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
    EXPECT_NE(desktop.messages[0].title, "Success");
    EXPECT_TRUE(desktop.messages[0].text.contains(target));
  }
  // The folder, the plain file and the pipe survive as they were.
  EXPECT_TRUE(QFileInfo(Path("folder")).isDir());
  EXPECT_EQ(ReadAll(Path("plain")), "x");
  EXPECT_FALSE(QFileInfo(Path("pipe")).isFile());
  // Exactly three entries remain, so no failed save left a temporary file behind.
  EXPECT_EQ(QDir(dir.path())
                .entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot)
                .size(),
            3);
}

// The temporary file beside the target has a short name of its own: a file
// whose name takes all the room a folder entry has is replaced like any other.
TEST_F(FileCommandsTest, SavesOverAFileWithTheLongestName) {
  const QString long_name = Path(QString(255, 'n'));
  WriteAll(long_name, "the older file");
  desktop.answers.push_back(long_name);
  Button("Command5").click();
  EXPECT_EQ(QImage::fromData(ReadAll(long_name), "BMP").isNull(), false);
  // Hidden is included so that a leftover dot-named temporary file would be counted; one entry
  // means only the replaced file is there.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(FileCommandsTest, ASaveDuringARunWritesThePartialMapAndTheRunGoesOn) {
  // These texts give a run with at least two blocks on the output panel: the first is painted
  // before the save and the second after it.
  Field("Text1").setText("60");
  Field("Text2").setText("60");
  Field("Text3").setText("2");
  Field("Text4").setText("0");
  const QString path = Path("partial.bmp");
  desktop.answers.push_back(path);
  QTimer::singleShot(0, &Button("Command5"), &QPushButton::click);  // handled at the first yield

  Button("Command2").click();

  EXPECT_EQ(desktop.beeps, 1);
  const QImage saved = QImage::fromData(ReadAll(path), "BMP");
  ASSERT_EQ(saved.size(), QSize(545, 605));
  // The first block was painted when the save ran, the second was not.
  const QColor first = ToQColor(Model("Picture3").PixelAt(30, 30));
  EXPECT_EQ(saved.pixel(30, 30), first.rgb());
  // 240, 240, 240 is the panel background. The second block was not yet painted when the file was
  // written, though the run painted it later.
  EXPECT_EQ(saved.pixel(90, 30), qRgb(240, 240, 240));
  EXPECT_NE(Model("Picture3").PixelAt(90, 30), panels::Panel::kBackground);
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_EQ(desktop.messages[0].title, "Success");
}

// The run leaves one marker on each picture. Browsing to a missing file keeps the left marker,
// loading a real picture clears it, and the right panel keeps its own.
TEST_F(FileCommandsTest, ANewPictureStartsWithoutTheMarkersOfTheLastRun) {
  for (const auto& [field, text] :
       {std::pair{"Text1", "60"}, {"Text2", "60"}, {"Text3", "2"}, {"Text4", "0"}}) {
    Field(field).setText(text);
  }
  Button("Command2").click();
  ASSERT_EQ(Model("Picture1").Drawings().size(), 1u);
  Browse("Command3", Path("missing.bmp"));  // no new picture: the marker stays
  EXPECT_EQ(Model("Picture1").Drawings().size(), 1u);
  Browse("Command3", Picture("left.bmp", 7, 5, "BMP"));
  EXPECT_TRUE(Model("Picture1").Drawings().empty());
  EXPECT_EQ(Model("Picture2").Drawings().size(), 1u);  // the other panel keeps its marker
}

// OpenPair loads the left and right files in order and names both of them in the window title.
TEST_F(FileCommandsTest, ThePairOfTheCommandLineOpensAndNamesItselfInTheTitle) {
  const QString left = Picture("left.bmp", 7, 5, "BMP");
  const QString right = Picture("right.jpg", 9, 4, "JPEG");
  form->OpenPair({left, right});
  EXPECT_EQ(Model("Picture1").GetPicture()->width, 7);
  EXPECT_EQ(Model("Picture2").GetPicture()->width, 9);
  EXPECT_EQ(Model("Picture2").Width(), 9 * 15);
  EXPECT_TRUE(desktop.messages.empty());
  EXPECT_EQ(form->windowTitle(), "Stereo Disparity Mapper - left.bmp / right.jpg");
}

// A missing right file warns with Cannot load and a reason, and a third argument is reported as
// left out. The window still shows, and the right panel keeps its starting picture.
TEST_F(FileCommandsTest, AMissingFileOfTheCommandLineWarnsAsBrowseDoes) {
  const QString left = Picture("left.bmp", 7, 5, "BMP");
  const panels::PictureRef right_before = Model("Picture2").GetPicture();
  form->OpenPair({left, Path("missing.jpg"), Path("third.jpg")});

  EXPECT_EQ(Model("Picture1").GetPicture()->width, 7);
  EXPECT_EQ(Model("Picture2").GetPicture(), right_before);
  EXPECT_EQ(Model("Picture2").Width(), 411 * 15);
  ASSERT_EQ(desktop.messages.size(), 2u);
  EXPECT_EQ(desktop.messages[0].icon, MessageIcon::kWarning);
  EXPECT_TRUE(desktop.messages[0].text.startsWith("Cannot load " + Path("missing.jpg") + ": "))
      << desktop.messages[0].text.toStdString();
  EXPECT_TRUE(desktop.messages[1].text.endsWith("left out: " + Path("third.jpg")))
      << desktop.messages[1].text.toStdString();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(form->windowTitle(), "Stereo Disparity Mapper - left.bmp / (built-in)");
  ExpectIdle();
}

// Tab indexes 1 and 2 are the Left Image and Right Image tabs. A drop on either tab, or on a
// panel, opens the file on that side.
TEST_F(FileCommandsTest, APictureDroppedOnTheLeftOrRightTabOrPanelOpensThere) {
  QTabBar* tabs = form->Tabs().Tabs();
  const QString first = Picture("first.bmp", 7, 5, "BMP");
  const QString second = Picture("second.png", 3, 2, "PNG");

  EXPECT_TRUE(DropFile(tabs, tabs->tabRect(1).center(), first));  // "Left Image"
  EXPECT_EQ(Model("Picture1").GetPicture()->width, 7);
  EXPECT_EQ(Model("Picture1").Width(), 7 * 15);
  EXPECT_TRUE(DropFile(tabs, tabs->tabRect(2).center(), second));  // "Right Image"
  EXPECT_EQ(Model("Picture2").GetPicture()->width, 3);

  tabs->setCurrentIndex(2);
  EXPECT_TRUE(DropFile(&form->Panel("Picture2"), {1, 1}, first));
  EXPECT_EQ(Model("Picture2").GetPicture()->width, 7);

  // Not on the other tabs, and not a missing file without saying so.
  const panels::PictureRef left = Model("Picture1").GetPicture();
  EXPECT_FALSE(DropFile(tabs, tabs->tabRect(0).center(), second));  // "Output Image"
  EXPECT_FALSE(DropFile(tabs, tabs->tabRect(3).center(), second));  // "Options"
  EXPECT_EQ(Model("Picture1").GetPicture(), left);
  EXPECT_TRUE(desktop.messages.empty());
  // A missing file dropped on a picture tab is still accepted and then warns the way a browse
  // does. No drop ever opens a dialog.
  EXPECT_TRUE(DropFile(tabs, tabs->tabRect(1).center(), Path("missing.bmp")));
  ASSERT_EQ(desktop.messages.size(), 1u);
  EXPECT_TRUE(desktop.messages[0].text.startsWith("Cannot load " + Path("missing.bmp")));
  EXPECT_EQ(Model("Picture1").GetPicture(), left);
  EXPECT_TRUE(desktop.dialogs.empty());
}

// A file dropped at the run's second yield is refused, so the left picture keeps its starting
// width of 411.
TEST_F(FileCommandsTest, NoPictureIsDroppedOnARun) {
  Field("Text1").setText("60");
  Field("Text2").setText("60");
  const QString other = Picture("other.bmp", 7, 5, "BMP");
  QTabBar* tabs = form->Tabs().Tabs();
  bool accepted = true;
  AtYield(2, [&] { accepted = DropFile(tabs, tabs->tabRect(1).center(), other); });
  Button("Command2").click();
  EXPECT_FALSE(accepted);
  EXPECT_EQ(Model("Picture1").GetPicture()->width, 411);
}

}  // namespace
}  // namespace app
