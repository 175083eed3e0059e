// The window's file dialog lists a folder by names alone, and "All Files
// (*.*)" lists every file.
#include "app/file_dialog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace app {
namespace {

// A FIFO that no one writes, watched from the other end: whoever opens it to
// read is let go at once with an empty stream, and the watch remembers it.
// So a listing that reads the FIFO is caught instead of hanging the test.
class FifoWatch {
 public:
  explicit FifoWatch(const QString& path) : path_(QFile::encodeName(path)) {
    ok_ = mkfifo(path_.constData(), 0600) == 0;
    if (!ok_) return;
    writer_ = std::thread([this] {
      const int fd = open(path_.constData(), O_WRONLY);  // waits for a reader
      read_ = true;
      if (fd >= 0) close(fd);
    });
  }
  ~FifoWatch() {
    if (!writer_.joinable()) return;
    if (!read_) {
      // Lets the writer's open return; it sees a reader and closes again.
      const int fd = open(path_.constData(), O_RDONLY | O_NONBLOCK);
      writer_.join();
      if (fd >= 0) close(fd);
    } else {
      writer_.join();
    }
  }
  bool ok() const { return ok_; }
  bool Read() const { return read_; }

 private:
  QByteArray path_;
  bool ok_ = false;
  std::atomic<bool> read_ = false;
  std::thread writer_;
};

// The names of the files in a folder that anyone opened since the watch began.
class OpenWatch {
 public:
  explicit OpenWatch(const QString& folder) : fd_(inotify_init1(IN_NONBLOCK)) {
    if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  std::set<std::string> OpenedFiles() {
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        if (event->len > 0 && !(event->mask & IN_ISDIR)) opened_.insert(event->name);
        at += ssize_t(sizeof(inotify_event) + event->len);
      }
    }
    return opened_;
  }

 private:
  int fd_;
  std::set<std::string> opened_;
};

// A folder with a file without a dot, two pictures by name and a FIFO.
class FifoFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    for (const char* name : {"left-view", "a.bmp", "b.jpg"}) {
      QFile f(dir.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("x");
    }
    ASSERT_TRUE(fifo.ok());
    opens = std::make_unique<OpenWatch>(dir.path());
    ASSERT_TRUE(opens->ok());
  }
  // Nothing in the folder was opened, the FIFO least of all.
  void ExpectNothingRead() {
    EXPECT_EQ(opens->OpenedFiles(), std::set<std::string>{});
    EXPECT_FALSE(fifo.Read());
  }

  QTemporaryDir dir;
  FifoWatch fifo{dir.filePath("pipe.bmp")};
  std::unique_ptr<OpenWatch> opens;
};

// The names a file model shows under its root, with their icons and types looked up.
std::set<std::string> Shown(QFileSystemModel& model, const QModelIndex& root) {
  std::set<std::string> names;
  for (int row = 0; row < model.rowCount(root); ++row) {
    const QModelIndex index = model.index(row, 0, root);
    names.insert(index.data().toString().toStdString());
    (void)index.data(Qt::DecorationRole);
    (void)model.type(index);
  }
  return names;
}

// Lets a file model list `path` until it shows `expected` (or gives up after
// a long while, and the comparison that follows fails).
std::set<std::string> Listed(QFileSystemModel& model, const QString& path,
                             const std::set<std::string>& expected) {
  const QModelIndex root = model.setRootPath(path);
  const QDeadlineTimer patience(60000);
  std::set<std::string> names = Shown(model, root);
  while (names != expected && !patience.hasExpired()) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    names = Shown(model, root);
  }
  return names;
}

TEST(ListedPatternsTest, StarDotStarListsEveryFile) {
  EXPECT_EQ(ListedPatterns("All Files (*.*)"), QStringList{"*"});
  EXPECT_EQ(ListedPatterns("Bitmap Files (*.bmp)"), QStringList{"*.bmp"});
  EXPECT_EQ(ListedPatterns("Pictures (*.bmp *.gif)"), (QStringList{"*.bmp", "*.gif"}));
  EXPECT_EQ(ListedPatterns("Anything"), QStringList{"*"});
}

TEST_F(FifoFolderTest, IconsAndTypesComeFromTheNameAlone) {
  const NameOnlyIconProvider provider;
  const QFileInfo pipe(dir.filePath("pipe.bmp"));
  EXPECT_FALSE(provider.icon(pipe).isNull());
  EXPECT_FALSE(provider.type(pipe).isEmpty());
  EXPECT_FALSE(provider.icon(QFileInfo(dir.path())).isNull());
  EXPECT_FALSE(provider.type(QFileInfo(dir.filePath("left-view"))).isEmpty());
  EXPECT_FALSE(provider.icon(QFileInfo(dir.filePath("left-view"))).isNull());
  ExpectNothingRead();
}

TEST_F(FifoFolderTest, AFileModelWithTheProviderListsTheFolderWithoutReadingIt) {
  NameOnlyIconProvider provider;
  QFileSystemModel model;
  model.setIconProvider(&provider);
  model.setFilter(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
  const std::set<std::string> every{"left-view", "a.bmp", "b.jpg", "pipe.bmp"};
  EXPECT_EQ(Listed(model, dir.path(), every), every);
  // A path typed into the dialog is looked up on the window's thread.
  EXPECT_TRUE(model.index(dir.filePath("pipe.bmp")).isValid());
  ExpectNothingRead();
}

TEST_F(FifoFolderTest, ThePreparedDialogListsEveryFileUnderAllFiles) {
  QFileDialog dialog;
  PrepareFileDialog(dialog);
  EXPECT_TRUE(dynamic_cast<const NameOnlyIconProvider*>(dialog.iconProvider()));
  EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
  dialog.setNameFilters({"Bitmap Files (*.bmp)", "JPEG Files (*.jpg)", "All Files (*.*)"});
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_TRUE(model);

  SelectNameFilter(dialog, "All Files (*.*)");
  EXPECT_EQ(model->nameFilters(), QStringList{"*"});
  dialog.setDirectory(dir.path());
  const std::set<std::string> files{"left-view", "a.bmp", "b.jpg"};  // no FIFOs
  EXPECT_EQ(Listed(*model, dir.path(), files), files);

  // Chosen from the list the way a user does: the first entry lists bitmaps only.
  auto* entries = dialog.findChild<QComboBox*>("fileTypeCombo");
  ASSERT_TRUE(entries);
  QTest::keyClick(entries, Qt::Key_Home);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.selectedNameFilter(), "Bitmap Files (*.bmp)");
  EXPECT_EQ(model->nameFilters(), QStringList{"*.bmp"});
  EXPECT_EQ(Listed(*model, dir.path(), {"a.bmp"}), std::set<std::string>{"a.bmp"});
  QTest::keyClick(entries, Qt::Key_End);
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog.selectedNameFilter(), "All Files (*.*)");
  EXPECT_EQ(model->nameFilters(), QStringList{"*"});
  ExpectNothingRead();
}

// Where the dialog opens and what it offers, for each command's showing.
TEST(SetUpFileDialogTest, OpensInTheFolderGivenAndOffersThePathChosenLast) {
  QTemporaryDir here, there;
  for (const QTemporaryDir* folder : {&here, &there}) {
    QFile f(folder->filePath("map.bmp"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString pictures = "Picture Files (*.bmp *.jpg *.jpeg *.gif *.png)";
  const QStringList filters = {pictures, "Bitmap Files (*.bmp)", "All Files (*.*)"};
  struct Case {
    bool open;
    QString offered;
    QString folder;
    QString directory;  // the dialog opens in
    QString selected;   // and offers, as a full path; empty for no file
  };
  const QString h = QDir(here.path()).absolutePath();
  const QString t = QDir(there.path()).absolutePath();
  const Case cases[] = {
      {true, "", h, h, ""},                           // the first showing
      {false, h + "/map.bmp", h, h, h + "/map.bmp"},  // the path chosen last
      {false, h + "/map.bmp", t, t, t + "/map.bmp"},  // a picture loaded elsewhere since
      {true, t + "/map.bmp", "", t, t + "/map.bmp"},  // no folder known
  };
  QFileDialog dialog;
  PrepareFileDialog(dialog);
  for (const Case& c : cases) {
    SetUpFileDialog(dialog, c.open, filters, pictures, c.offered, c.folder);
    EXPECT_EQ(dialog.acceptMode(), c.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    EXPECT_EQ(dialog.directory().absolutePath(), c.directory) << c.offered.toStdString();
    EXPECT_EQ(dialog.selectedNameFilter(), pictures);
    if (c.selected.isEmpty()) continue;
    EXPECT_EQ(dialog.selectedFiles(), QStringList{c.selected}) << c.offered.toStdString();
  }
  // The first entry lists every picture the window reads.
  auto* model = dialog.findChild<QFileSystemModel*>();
  ASSERT_TRUE(model);
  EXPECT_EQ(model->nameFilters(), (QStringList{"*.bmp", "*.jpg", "*.jpeg", "*.gif", "*.png"}));
}

}  // namespace
}  // namespace app
