/*
 * Tests the picture reader and writers on real files in a fresh temporary folder per test. Covered
 * are: format chosen by content rather than name; saved BMP and PNG reading back with equal
 * pixels; refusals that start "Cannot load <path>: " and carry a reason; saves that leave a pipe
 * or an existing file untouched when they fail; and reads on several threads at once. The
 * fixture's Path joins a name onto the folder. The corpus tests first write the corpus into its
 * sound and hostile subfolders with WritePictureCorpus.
 */
#include "panels/picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QImage>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>
#include <vector>

#include "panels/picture_corpus.h"
#include "panels/small_disk.h"

namespace panels {
namespace {

// A file that cannot be opened reads as an empty string, since the iterator then starts at its
// end.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream is flushed and closed at the end of this statement; write errors go
// unchecked.
void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 2 x 1 GIF: a red and a blue pixel.
const unsigned char kGif[] = {'G',  'I', 'F',  '8',  '9', 'a',  2, 0, 1, 0,
                              0x80, 0,   0,                      // screen, 2-colour table
                              0xFF, 0,   0,    0,    0,   0xFF,  // red, blue
                              0x2C, 0,   0,    0,    0,   2,    0, 1, 0, 0,  // image descriptor
                              2,    2,   0x44, 0x0A, 0,   0x3B};             // LZW data, trailer

// A BMP header claiming 65535 x 65535 pixels and carrying none of them.
std::string HugeBmp() {
  // A 14-byte file header and a 40-byte info header. File size and pixel offset are both 54, so no
  // pixel bytes follow the headers.
  std::string b(54, '\0');
  auto put32 = [&b](int at, std::uint32_t v) {
    // Little-endian, as BMP stores its fields.
    for (int k = 0; k < 4; ++k) b[at + k] = char((v >> (8 * k)) & 0xFF);
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, 54);
  put32(10, 54);
  put32(14, 40);
  // Each side of 65535 is beyond kMaxPictureSide (32767), so the reader must refuse on the header
  // alone rather than allocate the roughly 4.3 billion pixels it claims.
  put32(18, 65535);
  put32(22, 65535);
  b[26] = 1, b[28] = 24;
  return b;
}

// QTemporaryDir removes the folder and everything written into it when the test ends.
class PictureFileTest : public ::testing::Test {
 protected:
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  QTemporaryDir dir;
};

TEST_F(PictureFileTest, LoadsWhatTheContentSaysWhateverTheName) {
  QImage jpeg(8, 4, QImage::Format_RGB32);
  jpeg.fill(qRgb(200, 100, 50));
  // A JPEG written under a .bmp name; quality 100 keeps the colours close, though only the size is
  // checked.
  ASSERT_TRUE(jpeg.save(QString::fromStdString(Path("photo.bmp")), "JPEG", 100));
  WriteAll(Path("anim.bmp"), std::string(std::begin(kGif), std::end(kGif)));

  const PictureLoad j = LoadPicture(Path("photo.bmp"));
  ASSERT_TRUE(j.picture) << j.error;
  EXPECT_EQ(j.picture->width, 8);
  EXPECT_EQ(j.picture->height, 4);
  const PictureLoad g = LoadPicture(Path("anim.bmp"));
  ASSERT_TRUE(g.picture) << g.error;
  // The GIF's two palette colours must come through exactly, in order.
  EXPECT_EQ(g.picture->At(0, 0), Rgb(255, 0, 0));
  EXPECT_EQ(g.picture->At(1, 0), Rgb(0, 0, 255));
}

TEST_F(PictureFileTest, SavesBmpWhateverTheNameAndReadsItBack) {
  Picture p(3, 2, Rgb(1, 2, 3));
  p.At(2, 1) = Rgb(250, 0, 7);
  // A .jpg name still gets a BMP, which the "BM" magic confirms.
  ASSERT_EQ(SavePictureBmp(p, Path("map.jpg")), "");
  EXPECT_EQ(ReadAll(Path("map.jpg")).substr(0, 2), "BM");
  const PictureLoad back = LoadPicture(Path("map.jpg"));
  ASSERT_TRUE(back.picture) << back.error;
  // BMP keeps every colour, so the pixels must match one for one.
  EXPECT_EQ(back.picture->pixels, p.pixels);
  ASSERT_EQ(SavePictureAs(p, Path("map.png")), "");
  // A PNG starts with byte 0x89 and then "PNG", hence bytes 1 to 3.
  EXPECT_EQ(ReadAll(Path("map.png")).substr(1, 3), "PNG");
}

TEST_F(PictureFileTest, SavesPngAtTheFastestLevelAndReadsItBack) {
  // A red field with a blue band whose shade steps every 12 columns, giving the encoder runs and
  // changes to pack.
  Picture p(300, 200, Rgb(200, 0, 0));
  for (int y = 50; y < 120; ++y) {
    for (int x = 30; x < 260; ++x) p.At(x, y) = Rgb(0, 0, (x / 12) * 10 % 256);
  }
  ASSERT_EQ(SavePictureAs(p, Path("map.png")), "");
  const std::string png = ReadAll(Path("map.png"));
  // The zlib stream of the first IDAT chunk names its level in the top two
  // bits of its second byte: 0 for the fastest.
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  // `idat` points at the 'I', so idat + 4 is the zlib CMF byte and idat + 5 the FLG byte.
  EXPECT_EQ(static_cast<unsigned char>(png[idat + 5]) >> 6, 0);
  const PictureLoad back = LoadPicture(Path("map.png"));
  ASSERT_TRUE(back.picture) << back.error;
  EXPECT_EQ(back.picture->pixels, p.pixels);
  // Qt's own reader must open the file as well.
  const QImage qt(QString::fromStdString(Path("map.png")));
  EXPECT_EQ(qt.size(), QSize(300, 200));
}

TEST_F(PictureFileTest, RefusesWhatIsNotAPictureWithTheFileAndTheReason) {
  WriteAll(Path("empty.bmp"), "");
  WriteAll(Path("text.jpg"), "this is not a picture\n");
  WriteAll(Path("huge.bmp"), HugeBmp());
  // 40000 pixels in all is far under the pixel limit, but the width alone passes kMaxPictureSide,
  // which the expected reason names.
  QImage wide(40000, 1, QImage::Format_RGB32);
  wide.fill(0);
  ASSERT_TRUE(wide.save(QString::fromStdString(Path("wide.png"))));
  // 20 bytes end just after the colour table, one byte into the image descriptor.
  WriteAll(Path("cut.gif"), std::string(std::begin(kGif), std::begin(kGif) + 20));
  struct Case {
    std::string path;
    std::string reason;
  };
  // An empty reason matches any message, so the huge and cut cases check only the prefix; the last
  // case passes the temporary folder itself.
  const Case cases[] = {
      {Path("missing.bmp"), "no such file"},
      {Path("empty.bmp"), "the file is empty"},
      {Path("text.jpg"), "not a BMP, JPEG, GIF or PNG picture"},
      {Path("huge.bmp"), ""},
      {Path("wide.png"), "40000 x 1 pixels, larger than this program takes"},
      {Path("cut.gif"), ""},
      {dir.path().toStdString(), "folder"},
  };
  for (const Case& c : cases) {
    const PictureLoad load = LoadPicture(c.path);
    EXPECT_FALSE(load.picture) << c.path;
    EXPECT_NE(load.error.find("Cannot load " + c.path + ": "), std::string::npos) << load.error;
    EXPECT_NE(load.error.find(c.reason), std::string::npos) << load.error;
  }
}

TEST_F(PictureFileTest, SaveNeverReplacesAPipeOrADevice) {
  // A named pipe: opening it to write would block or feed a reader instead of making a file.
  ASSERT_EQ(::mkfifo(Path("pipe.bmp").c_str(), 0600), 0);
  EXPECT_EQ(SavePictureBmp(Picture(2, 2, 0), Path("pipe.bmp")),
            "Cannot save " + Path("pipe.bmp") + ": it is not a regular file.");
  struct stat st {};
  ASSERT_EQ(::stat(Path("pipe.bmp").c_str(), &st), 0);
  // The path must still be the pipe, not replaced by a picture.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(PictureFileTest, FailedSaveLeavesNoFileBehind) {
  // The parent folders do not exist, so not even a temporary file can be made there.
  const std::string error = SavePictureBmp(Picture(2, 2, 0), Path("no/such/folder/map.bmp"));
  EXPECT_NE(error.find("Cannot save " + Path("no/such/folder/map.bmp")), std::string::npos);
  EXPECT_NE(SavePictureBmp(Picture(2, 2, 0), dir.path().toStdString()), "");
  // An empty picture is refused, and the expectation below checks that no file was made for it.
  EXPECT_NE(SavePictureBmp(Picture(), Path("nothing.bmp")), "");
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("nothing.bmp"))));
}

TEST_F(PictureFileTest, SaveOntoAFullDiskFailsAndKeepsTheOldFile) {
  // Noise, which no encoder packs below the disk's size.
  Picture noise(200, 150, 0);
  std::uint32_t state = 1;
  for (Colour& c : noise.pixels)
    c = static_cast<Colour>((state = state * 1664525u + 1013904223u) >> 8);
  // Raw, the 30000 pixels come to 90000 bytes at three bytes each, above the 65536 passed here.
  const SmallDisk disk(64 * 1024);
  for (const char* name : {"map.png", "map.bmp", "map.jpg"}) {
    const std::string path = disk.Folder() + "/" + name;
    // The 4096-byte old file must survive each failed save byte for byte.
    const std::string old(4 * 1024, 'o');
    WriteAll(path, old);
    // The .jpg save is written as BMP, so this case checks the BMP path again under another name.
    EXPECT_EQ(SavePictureAs(noise, path), "Cannot save " + path + ": " + disk.FullReason() + ".");
    EXPECT_TRUE(ReadAll(path) == old) << name;
  }
}

TEST_F(PictureFileTest, LoadsEverySoundPictureOfTheCorpus) {
  ASSERT_EQ(WritePictureCorpus(dir.path().toStdString()), "");
  for (const CorpusFile& f : SoundPictures()) {
    // Each sound picture is read both from its file and from memory, and both must give 64 x 48.
    for (const PictureLoad& load :
         {LoadPicture(Path(("sound/" + f.name).c_str())), LoadPictureData(f.bytes, f.name)}) {
      ASSERT_TRUE(load.picture) << load.error;
      EXPECT_EQ(load.picture->width, 64) << f.name;
      EXPECT_EQ(load.picture->height, 48) << f.name;
    }
  }
}

// Every hostile file is refused with its name and the reason; none crashes,
// hangs or allocates what it claims.
TEST_F(PictureFileTest, RefusesEveryHostileFileOfTheCorpus) {
  ASSERT_EQ(WritePictureCorpus(dir.path().toStdString()), "");
  std::vector<CorpusFile> files = HostilePictures();
  // These two entries carry no bytes and are judged by their reason only.
  files.push_back({"folder.bmp", "", "it is a folder"});
  files.push_back({"pipe.gif", "", "not a plain file"});
  for (const CorpusFile& f : files) {
    const std::string path = Path(("hostile/" + f.name).c_str());
    const PictureLoad load = LoadPicture(path);
    EXPECT_FALSE(load.picture) << f.name;
    // rfind at position 0 returns 0 only when the error starts with the prefix.
    EXPECT_EQ(load.error.rfind("Cannot load " + path + ": ", 0), 0u) << load.error;
    EXPECT_NE(load.error.find(f.reason), std::string::npos) << f.name << ": " << load.error;
  }
}

// Pictures read on several threads at once are each judged on their own:
// one thread's damaged JPEG never marks another's sound one.
TEST_F(PictureFileTest, ReadsPicturesOnSeveralThreadsAtOnce) {
  ASSERT_EQ(WritePictureCorpus(dir.path().toStdString()), "");
  std::vector<std::pair<std::string, std::string>> files;  // path, expected reason
  for (const CorpusFile& f : SoundPictures())
    files.emplace_back(Path(("sound/" + f.name).c_str()), "");
  for (const CorpusFile& f : HostilePictures()) {
    files.emplace_back(Path(("hostile/" + f.name).c_str()), f.reason);
  }
  // One failure string per thread, each written only by its own thread, so no lock is needed.
  std::vector<std::string> failures(4);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < failures.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 3; ++round) {
        for (std::size_t k = 0; k < files.size(); ++k) {
          // Thread t starts 5 t files along, so threads read different files at the same moment;
          // thread 3 starts at index 15 modulo the count.
          const auto& [path, reason] = files[(k + t * 5) % files.size()];
          const PictureLoad load = LoadPicture(path);
          // A sound file must give a picture; a hostile one a refusal whose text holds its reason.
          const bool right = reason.empty()
                                 ? load.picture != nullptr
                                 : !load.picture && load.error.find(reason) != std::string::npos;
          if (!right) failures[t] += path + ": " + load.error + "\n";
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  // Each thread's failures are compared only after every thread has joined.
  for (const std::string& f : failures) EXPECT_EQ(f, "");
}

}  // namespace
}  // namespace panels
