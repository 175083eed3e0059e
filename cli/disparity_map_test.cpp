// The disparity-map program as a script sees it: files in, files and exit
// status out.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <utility>

#include "cli/disparity_tool.h"
#include "cli/pair_run.h"
#include "cli/tool_fixture.h"
#include "panels/picture_corpus.h"
#include "panels/picture_file.h"
#include "panels/test_pictures.h"
#include "stereo/disparity_job.h"
#include "stereo/pfm.h"

namespace cli {
namespace {

using panels::Picture;

// One and two threads must write identical map, PFM and CSV bytes. Without -q, each file written
// is announced on stderr, and no progress bar is drawn when stderr is not a terminal.
TEST_F(DisparityMapTest, WritesTheSameFilesForOneAndTwoThreads) {
  const Outcome one = RunPair("--threads 1 -o " + Path("1.bmp") + " --pfm " + Path("1.pfm") +
                              " --blocks " + Path("1.csv"));
  ASSERT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, "");
  EXPECT_EQ(one.err, "Wrote " + Path("1.bmp") + "\nWrote " + Path("1.pfm") + "\nWrote " +
                         Path("1.csv") + "\n");  // no progress bar off a terminal
  const Outcome two = RunPair("--threads=2 -q -o " + Path("2.bmp") + " --pfm " + Path("2.pfm") +
                              " --blocks " + Path("2.csv"));
  ASSERT_EQ(two.status, 0) << two.err;
  EXPECT_EQ(two.err, "");
  for (const char* ext : {".bmp", ".pfm", ".csv"}) {
    EXPECT_FALSE(ReadAll(Path(std::string("1") + ext)).empty()) << ext;
    EXPECT_EQ(ReadAll(Path(std::string("1") + ext)), ReadAll(Path(std::string("2") + ext))) << ext;
  }
  // The .bmp name gives a BMP, whose bytes start with "BM".
  EXPECT_EQ(ReadAll(Path("1.bmp")).substr(0, 2), "BM");
}

TEST_F(DisparityMapTest, TheDisplayFactorScalesTheSettingsAndThePfm) {
  ASSERT_EQ(Run("-q --units-per-pixel 12 --block-width=-4.5 --block-height 3 --h-deviation 3 "
                "--blocks " +
                Path("m.csv") + " --pfm " + Path("m.pfm") + " " + Path("left.png") + " " +
                Path("right.png"))
                .status,
            0);
  // |floor(-4.5 x 12)| = 54 units across, 36 down; two pixels are 24 units.
  const std::string csv = ReadAll(Path("m.csv"));
  // Blocks start at unit 1, so the second column starts at 1 + 54 = 55 and the second row at 1 +
  // 36 = 37. A disparity of -24 units at 12 per pixel is the 2 px the PFM holds.
  EXPECT_NE(csv.find("\n55,1,-24\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\n1,37,"), std::string::npos) << csv;
  const stereo::PfmRead pfm = stereo::ReadPfm(Path("m.pfm"));
  ASSERT_EQ(pfm.error, "");
  // Pixel 6 lies in the second block column, which spans pixels 55 / 12 = 4 to 109 / 12 = 9.
  EXPECT_EQ(pfm.field.At(6, 0), 2.0f);
}

// script(1) runs the tool under a pseudo-terminal, so the progress bar is drawn; --quiet must
// silence it there too.
TEST_F(DisparityMapTest, ShowsProgressOnATerminalUnlessQuiet) {
  if (std::system("command -v script >/dev/null") != 0) GTEST_SKIP() << "no script(1) here";
  // `script` gives the program a terminal of its own and copies what it shows.
  const std::string tool = Quoted(DISPARITY_MAP) + " --block-width 4 --blocks " + Path("m.csv") +
                           " " + Path("left.png") + " " + Path("right.png");
  const Outcome shown = RunShell("script -qec " + Quoted(tool) + " /dev/null");
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The block width of 4 px is 60 units and the default 12 px height is 180 units. The 40 x 24 px
  // left picture is 600 x 360 units, giving (599 / 60 + 1) x (359 / 180 + 1) = 10 x 2 = 20 blocks.
  EXPECT_NE(shown.out.find("] 100% of 20 blocks"), std::string::npos) << shown.out;
  const Outcome quiet = RunShell("script -qec " + Quoted(tool + " --quiet") + " /dev/null");
  ASSERT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
}

TEST_F(DisparityMapTest, TheMapFormatFollowsTheName) {
  ASSERT_EQ(RunPair("-q -o " + Path("m.PNG")).status, 0);
  ASSERT_EQ(RunPair("-q -o " + Path("m.png")).status, 0);
  ASSERT_EQ(RunPair("-q -o " + Path("m.jpg")).status, 0);
  EXPECT_EQ(ReadAll(Path("m.png")).substr(1, 3), "PNG");
  EXPECT_EQ(ReadAll(Path("m.PNG")).substr(1, 3), "PNG");
  EXPECT_EQ(ReadAll(Path("m.jpg")).substr(0, 2), "BM");
  const panels::PictureLoad png = panels::LoadPicture(Path("m.png"));
  const panels::PictureLoad bmp = panels::LoadPicture(Path("m.jpg"));
  ASSERT_TRUE(png.picture && bmp.picture);
  EXPECT_EQ(png.picture->width, 40);  // the left picture's size
  EXPECT_EQ(png.picture->height, 24);
  EXPECT_EQ(png.picture->pixels, bmp.picture->pixels);
}

// The tool's CSV and PFM are compared with an in-process run that uses matching::FindDisparity, so
// the tool's search must give the same blocks on this pair.
TEST_F(DisparityMapTest, TheBlocksAndThePfmHoldTheRunsValues) {
  ASSERT_EQ(RunPair("-q --pfm " + Path("m.pfm") + " --blocks " + Path("m.csv")).status, 0);

  // The same run in-process, as the window's grid computes it.
  const auto left = panels::LoadPicture(Path("left.png")).picture;
  const auto right = panels::LoadPicture(Path("right.png")).picture;
  const stereo::DisparityMap run = stereo::ComputeDisparityMap(
      left, right, {{60, 45, 45, 15}, {15, 15}}, 1, matching::FindDisparity);
  std::ostringstream csv;
  csv << "x,y,disparity\n";
  for (const matching::BlockResult& b : run.blocks)
    csv << b.x << ',' << b.y << ',' << b.disparity << '\n';
  EXPECT_EQ(ReadAll(Path("m.csv")), csv.str());
  EXPECT_NE(csv.str().find("\n61,1,-30\n"), std::string::npos);  // two pixels to the left

  const std::string pfm = ReadAll(Path("m.pfm"));
  // The negative scale in the header marks little-endian floats, and the size is the left
  // picture's 40 x 24 pixels.
  ASSERT_EQ(pfm.substr(0, 14), "Pf\n40 24\n-1.0\n");
  const stereo::PfmRead back = stereo::DecodePfm(pfm, "m.pfm");
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(back.field.values, run.pixels.values);
  // The block's -30 units at 15 per pixel give 2 px.
  EXPECT_EQ(back.field.At(5, 0), 2.0f);
}

TEST_F(DisparityMapTest, PfmRowsRunFromTheBottom) {
  // A white left picture against a right one that is black at the top: no
  // block of the top row finds a match, every block further down does.
  Picture white(8, 9, panels::Rgb(255, 255, 255));
  Picture half(8, 9, panels::Rgb(255, 255, 255));
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) half.At(x, y) = 0;
  ASSERT_EQ(panels::SavePictureAs(white, Path("white.png")), "");
  ASSERT_EQ(panels::SavePictureAs(half, Path("half.png")), "");
  ASSERT_EQ(Run("-q --block-width 8 --block-height 3 --pfm " + Path("m.pfm") + " " +
                Path("white.png") + " " + Path("half.png"))
                .status,
            0);
  const std::string pfm = ReadAll(Path("m.pfm"));
  const std::string header = "Pf\n8 9\n-1.0\n";
  ASSERT_EQ(pfm.size(), header.size() + 8 * 9 * 4);
  // Reads the float at a row and column as the file stores them, rows counted from the bottom of
  // the picture.
  const auto stored = [&](int row, int x) {
    float v = 0;
    std::memcpy(&v, pfm.data() + header.size() + (row * 8 + x) * 4, 4);
    return v;
  };
  EXPECT_TRUE(std::isfinite(stored(0, 0)));  // the first stored row is the bottom one
  // Stored row 5 is picture row 3, which is black in the right picture, yet its value is finite.
  // The second block row's box reaches up into the pixel row it shares with the top block row, and
  // being painted later, it owns that row.
  EXPECT_TRUE(std::isfinite(stored(5, 7)));
  EXPECT_EQ(stored(6, 0), std::numeric_limits<float>::infinity());  // the top block row
  EXPECT_EQ(stored(8, 7), std::numeric_limits<float>::infinity());
}

TEST_F(DisparityMapTest, ScoresAgainstAGroundTruth) {
  // The truth: two pixels to the left everywhere, unknown in the first column.
  stereo::DisparityField truth{40, 24, std::vector<float>(40 * 24, 2.0f)};
  for (int y = 0; y < 24; ++y) truth.At(0, y) = std::numeric_limits<float>::infinity();
  std::ofstream(Path("gt.pfm"), std::ios::binary) << stereo::EncodePfm(truth);
  const Outcome o = RunPair("--truth " + Path("gt.pfm") + " --bad-threshold 0.5");
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out.rfind("bad pixels (error above 0.5 px): ", 0), 0u) << o.out;
  // 39 known columns x 24 rows = 936 pixels are scored; the first column is infinite in the truth
  // and is left out.
  EXPECT_NE(o.out.find("pixels scored: 936 ("), std::string::npos) << o.out;
}

TEST_F(DisparityMapTest, ScoresTheBuiltInPairAgainstItsTruth) {
  const std::string samples = std::string(SOURCE_DIR) + "/app/samples/";
  const Outcome o = Run("-q --threads 2 --pfm " + Path("m.pfm") + " --truth " + samples +
                        "truth.pfm " + samples + "left.jpg " + samples + "right.jpg");
  ASSERT_EQ(o.status, 0) << o.err;

  // The same score, counted here from the two files.
  const stereo::PfmRead estimate = stereo::ReadPfm(Path("m.pfm"));
  const stereo::PfmRead truth = stereo::ReadPfm(samples + "truth.pfm");
  ASSERT_EQ(estimate.error + truth.error, "");
  ASSERT_EQ(estimate.field.values.size(), truth.field.values.size());
  long long scored = 0, bad = 0, missing = 0;
  double error_sum = 0;
  // The score is counted again here. A pixel with no finite truth is skipped, and a pixel without
  // an estimate counts as both bad and missing. The mean error is over the pixels that have both,
  // scored - missing.
  for (std::size_t k = 0; k < truth.field.values.size(); ++k) {
    if (!std::isfinite(truth.field.values[k])) continue;
    ++scored;
    if (!std::isfinite(estimate.field.values[k])) {
      ++bad, ++missing;
      continue;
    }
    const double error = std::fabs(double(estimate.field.values[k]) - truth.field.values[k]);
    bad += error > 2.0;
    error_sum += error;
  }
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "bad pixels (error above 2 px): %.3f%%\nmean absolute error: %.4f px\n"
                "pixels scored: %lld (%lld without an estimate)\n",
                100.0 * bad / scored, error_sum / (scored - missing), scored, missing);
  // The tool's whole output must match this text exactly, its formatting included.
  EXPECT_EQ(o.out, expected);
  // The pair is made to be matched well at the default settings.
  EXPECT_GT(scored, truth.field.values.size() / 2);
  EXPECT_LT(bad, scored / 10);
}

TEST_F(DisparityMapTest, FileProblemsEndWithStatusOneAndNameTheFile) {
  std::ofstream(Path("text.png")) << "not a picture";
  ASSERT_EQ(::mkfifo(Path("pipe").c_str(), 0600), 0);
  // A well-formed PFM of 2 x 2 pixels, refused only because its size differs from the 40 x 24 left
  // picture.
  std::ofstream(Path("small.pfm"), std::ios::binary) << "Pf\n2 2\n-1\n" << std::string(16, '\0');
  const std::string left = Path("left.png");
  const std::string right = Path("right.png");
  struct Case {
    std::string arguments;
    std::string message;
  };
  const Case cases[] = {
      {Path("none.png") + " " + right + " -o " + Path("m.png"),
       "Cannot load " + Path("none.png") + ": no such file."},
      {left + " " + Path("text.png") + " -o " + Path("m.png"),
       "Cannot load " + Path("text.png") + ": not a BMP, JPEG, GIF or PNG picture."},
      {left + " " + right + " -o " + Path("no/m.png"),
       "Cannot save " + Path("no/m.png") + ": No such file or directory."},
      {left + " " + right + " --pfm " + Path("no/m.pfm"),
       "Cannot write " + Path("no/m.pfm") + ": No such file or directory."},
      {left + " " + right + " --blocks " + dir, "Cannot write " + dir + ": it is a folder."},
      {left + " " + right + " -o " + Path("pipe"),
       "Cannot write " + Path("pipe") + ": it is not a regular file."},
      {left + " " + right + " --truth " + Path("pipe"),
       "Cannot read " + Path("pipe") + ": it is not a regular file."},
      {left + " " + right + " --truth " + Path("none.pfm"),
       "Cannot read " + Path("none.pfm") + ": No such file or directory."},
      {left + " " + right + " --truth " + Path("small.pfm"),
       "Cannot use " + Path("small.pfm") +
           ": it holds 2 x 2 pixels, the left picture 40 x 24 pixels."},
  };
  for (const Case& c : cases) {
    const Outcome o = Run("--block-width 8 " + c.arguments);
    EXPECT_EQ(o.status, 1) << c.arguments;
    // File problems end with status 1 and a single line of "disparity-map: " plus the message,
    // with no pointer to --help.
    EXPECT_EQ(o.err, "disparity-map: " + c.message + "\n");
  }
}

// Writing through a symbolic link leaves the link in place and replaces the file it names.
TEST_F(DisparityMapTest, AnOutputThroughALinkReplacesTheFileLinkedTo) {
  std::ofstream(Path("real.csv")) << "old";
  ASSERT_EQ(::symlink("real.csv", Path("link.csv").c_str()), 0);
  ASSERT_EQ(RunPair("-q --blocks " + Path("link.csv")).status, 0);
  struct stat info {};
  ASSERT_EQ(::lstat(Path("link.csv").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadAll(Path("real.csv")).substr(0, 14), "x,y,disparity\n");
}

TEST_F(DisparityMapTest, EveryOutputOntoAFullDiskFailsAndKeepsTheOldFile) {
  // The process's files may not grow beyond 512 bytes: a disk full after that.
  const std::string samples = std::string(SOURCE_DIR) + "/app/samples/";
  // ulimit -f 1 caps the size of the files the process writes. trap '' XFSZ ignores the signal, so
  // the write fails with File too large instead of killing the process.
  const std::string limited = "trap '' XFSZ; ulimit -f 1; " + Quoted(DISPARITY_MAP) + " -q ";
  const std::string camera = " --focal 400 --baseline 100 ";
  const std::string outputs[] = {
      "-o map.png",     "-o map.bmp",       "--color view.png",       "--pfm d.pfm",
      "--blocks b.csv", "--disp-png d.png", camera + "--depth z.pfm", camera + "--ply p.ply"};
  for (const std::string& output : outputs) {
    // The last word of each output is its file name. The file is made beforehand with known text
    // and mode 0600, so after a failed write both can be checked.
    const std::string name = output.substr(output.rfind(' ') + 1);
    std::ofstream(Path(name)) << "the older file";
    ::chmod(Path(name).c_str(), 0600);
    const std::string given = output.substr(0, output.rfind(' ') + 1) + Path(name);
    const Outcome o =
        RunShell(limited + given + " " + samples + "left.jpg " + samples + "right.jpg");
    EXPECT_EQ(o.status, 1) << output;
    EXPECT_NE(o.err.find(Path(name) + ": File too large."), std::string::npos) << o.err;
    // The older file keeps its text and its permissions, so a failed output never touches it in
    // place.
    EXPECT_EQ(ReadAll(Path(name)), "the older file") << output;
    struct stat info {};
    ASSERT_EQ(::stat(Path(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
  }
  // Nothing half-written is left beside them.
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    // After a failed write, no file whose name starts with .disparity-map- may remain in the
    // folder.
    EXPECT_NE(entry.path().filename().string().rfind(".disparity-map-", 0), 0u) << entry.path();
  }
}

TEST_F(DisparityMapTest, UsageErrorsEndWithStatusTwo) {
  const Outcome bad = RunPair("--block-width=12px -o " + Path("m.png"));
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err,
            "disparity-map: --block-width: \"12px\" is not a number\n"
            "Run with --help for more information.\n");
  // Far more blocks than a run takes.
  const Outcome fine = Run("--units-per-pixel 1440 --block-width 0.001 --block-height 0.001 -o " +
                           Path("m.png") + " " + Path("left.png") + " " + Path("right.png"));
  // 1440 units per pixel and 0.001 px make blocks of 1.44 units, floored to 1. The 40 x 24 px
  // picture is 57600 x 34560 units, nearly two billion blocks, so the run is refused as a usage
  // error before any map is written.
  EXPECT_EQ(fine.status, 2);
  EXPECT_NE(fine.err.find("blocks, more than the 16777216 this program takes"), std::string::npos)
      << fine.err;
  EXPECT_FALSE(std::ifstream(Path("m.png")).good());
  const Outcome help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Usage: disparity-map"), std::string::npos);
}

// Settings that compare far more sample pairs than any real pair needs are a
// usage error before the run, for LEFT and RIGHT and for a scene folder,
// unless --no-work-limit lets them go on.
TEST_F(DisparityMapTest, RefusesSettingsOfTooMuchWorkUnlessTold) {
  std::filesystem::create_directories(Path("scene"));
  std::filesystem::copy_file(Path("left.png"), Path("scene/im0.png"));
  std::filesystem::copy_file(Path("right.png"), Path("scene/im1.png"));
  // The scene's ndisp of 32767 becomes the horizontal deviation.
  Write("scene/calib.txt", "ndisp=32767\n");
  const std::string pair = Path("left.png") + " " + Path("right.png");
  const std::string far = "these settings compare about 4.61e13 sample pairs over ";
  // In these cases, candidates are (2h + 1)(2v + 1) in pixels and samples are the block's pixel
  // count. That gives (2 x 100000 + 1)^2 = 40000400001 candidates, 12 x 12 = 144 samples and 4 x 2
  // = 8 blocks over 40 x 24 px, whose product is about 4.61e13.
  const std::string far_counts = " (8 blocks x 40000400001 candidates x 144 samples)";
  struct Case {
    std::string arguments;
    std::string written;  // by a run that goes on
    std::string message;
    bool quick;  // the run is short with --no-work-limit
  };
  const Case cases[] = {
      {"--h-deviation 100000 --v-deviation 100000 --pfm " + Path("m.pfm") + " " + pair,
       Path("m.pfm"), far + Path("left.png") + far_counts, true},
      // The scene's ndisp as the horizontal deviation.
      {"--v-deviation 32767 --name W --middlebury " + Path("scene"), Path("scene/disp0W.pfm"),
       "these settings compare about 4.95e12 sample pairs over " + Path("scene/im0.png") +
           " (8 blocks x 4294836225 candidates x 144 samples)",
       true},
      {"--block-width 1282 --block-height 1110 --h-deviation 1282 --v-deviation 1110 -o " +
           Path("m.png") + " " + pair,
       Path("m.png"),
       "these settings compare about 8.11e12 sample pairs over " + Path("left.png") +
           " (1 block x 5696865 candidates x 1423020 samples)",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Outcome refused = Run("-q " + c.arguments);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "disparity-map: " + c.message +
                               ", more than the 2e12 a run takes without --no-work-limit.\n"
                               "Run with --help for more information.\n");
    // A refused run writes nothing, not even the file the run would have made.
    EXPECT_FALSE(std::filesystem::exists(c.written));
    // The third case is not run again with --no-work-limit, because that run would be long.
    if (!c.quick) continue;
    const Outcome told = Run("-q --no-work-limit " + c.arguments);
    EXPECT_EQ(told.status, 0) << told.err;
    EXPECT_EQ(told.err, "");
    const stereo::PfmRead written = stereo::ReadPfm(c.written);
    EXPECT_EQ(written.error, "");
    EXPECT_EQ(written.field.width, 40);
  }
}

TEST_F(DisparityMapTest, OrdinarySettingsRunWithinTheWorkLimit) {
  const std::string pair = Path("left.png") + " " + Path("right.png");
  for (const std::string settings :
       {"", "--h-deviation 500 --v-deviation 10", "--block-width 1 --block-height 1",
        "--block-width 40 --block-height 24 --h-deviation 40 --v-deviation 24"}) {
    const Outcome o = Run("-q " + settings + " --pfm " + Path("m.pfm") + " " + pair);
    EXPECT_EQ(o.status, 0) << settings << ": " << o.err;
  }
  // Pairs far larger than these: a 4000 x 3000 and an 8K pair in blocks of 12
  // pixels, deviations 500 and 10, at 15 units per pixel.
  const matching::SearchSettings wide{{180, 180, 7500, 150}, {15, 15}};
  // WorkOf takes the size in units, pixels times 15 to match the settings' factors. Both large
  // pairs stay under half the limit, and WorkRefusal returns empty text for them.
  for (const auto& [width, height] : {std::pair{4000, 3000}, std::pair{7680, 4320}}) {
    const matching::GridWork work =
        matching::WorkOf(std::int64_t{width} * 15, std::int64_t{height} * 15, wide);
    EXPECT_LT(work.SamplePairs(), stereo::kMaxWork / 2) << width;
    EXPECT_EQ(stereo::WorkRefusal(work, {"big.png", "--no-work-limit"}), "") << width;
  }
}

// Every hostile file of the corpus, and a folder and a pipe named like
// pictures, ends the run with status 1, the file and the reason, and no map.
TEST_F(DisparityMapTest, EveryHostilePictureEndsWithItsNameAndReason) {
  ASSERT_EQ(panels::WritePictureCorpus(Path("corpus")), "");
  std::vector<panels::CorpusFile> files = panels::HostilePictures();
  // A folder and a pipe with picture names join the corpus; their empty bytes mark them as files
  // that fail before decoding.
  files.push_back({"folder.bmp", "", "it is a folder"});
  files.push_back({"pipe.gif", "", "not a plain file"});
  for (const panels::CorpusFile& f : files) {
    const std::string bad = Path("corpus/hostile/" + f.name);
    // As the left picture, and the few that fail before decoding also as the right one.
    std::vector<std::string> pairs = {Quoted(bad) + " " + Quoted(Path("right.png"))};
    if (f.bytes.empty()) pairs.push_back(Quoted(Path("left.png")) + " " + Quoted(bad));
    for (const std::string& pair : pairs) {
      const Outcome o = Run("-o " + Quoted(Path("map.bmp")) + " " + pair);
      EXPECT_EQ(o.status, 1) << pair;
      // One line: the decoder's own words go into the reason or nowhere.
      EXPECT_EQ(o.err.rfind("disparity-map: Cannot load " + bad + ": ", 0), 0u) << o.err;
      EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
      EXPECT_NE(o.err.find(f.reason), std::string::npos) << o.err;
      // No map is left behind when a picture fails to load.
      EXPECT_FALSE(std::ifstream(Path("map.bmp")).good()) << pair;
    }
  }
}

// An 8000 x 6000 pair (blocks of 2000 x 2000 pixels, one candidate each, to
// keep it quick) runs to the end without overflow: 120000 x 90000 units.
TEST_F(DisparityMapTest, AnEightThousandBySixThousandPairRunsToTheEnd) {
  // Each pixel takes its colour from the low bits of x and y, so the picture is not flat.
  Picture big(8000, 6000, 0);
  for (int y = 0; y < 6000; ++y)
    for (int x = 0; x < 8000; ++x) big.At(x, y) = panels::Rgb(x & 0xFF, y & 0xFF, 90);
  ASSERT_EQ(panels::SavePictureBmp(big, Path("big-left.bmp")), "");
  ASSERT_EQ(panels::SavePictureBmp(big, Path("big-right.bmp")), "");

  const Outcome o =
      Run("-q --block-width 2000 --block-height 2000 --h-deviation 0.07 "
          "--v-deviation 0 --blocks " +
          Path("blocks.csv") + " " + Path("big-left.bmp") + " " + Path("big-right.bmp"));
  ASSERT_EQ(o.status, 0) << o.err;
  std::istringstream csv(ReadAll(Path("blocks.csv")));
  std::string line, last;
  int rows = 0;
  while (std::getline(csv, line)) ++rows, last = line;
  // Blocks of 2000 px are 30000 units, so the grid holds 4 x 3 = 12 blocks, plus the header line.
  EXPECT_EQ(rows, 1 + 12);
  // The last block starts at 1 + 3 x 30000 = 90001 across and 1 + 2 x 30000 = 60001 down. The 0.07
  // px deviation is 1.05 units, floored to 1.
  EXPECT_EQ(last, "90001,60001,-1");  // the last block at its one candidate, a unit left
}

}  // namespace
}  // namespace cli
