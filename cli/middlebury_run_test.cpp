// disparity-map --middlebury over scene folders made in the test.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "cli/tool_fixture.h"
#include "stereo/grey_png.h"
#include "stereo/middlebury.h"
#include "stereo/pfm.h"
#include "stereo/score_table.h"
#include "stereo/truth_score.h"

namespace cli {
namespace {

// Truth PFMs mark unknown disparities as infinite. Column 0 of the test truth uses this.
constexpr float kInf = std::numeric_limits<float>::infinity();
// The calibration gives a 40 x 24 pair with ndisp 5, fx 400, baseline 50 and doffs 2. The depth
// test relies on these figures.
const char* const kCalibration =
    "cam0=[400 0 19.5; 0 400 11.5; 0 0 1]\ncam1=[400 0 19.5; 0 400 11.5; 0 0 1]\n"
    "doffs=2\nbaseline=50\nwidth=40\nheight=24\nndisp=5\nisint=0\nvmin=1\nvmax=3\n";

// Each scene folder is a copy of the fixture's left.png and right.png, which are two pixels apart.
class MiddleburyTest : public DisparityMapTest {
 protected:
  // A scene folder of the test's pair; `truth` adds disp0GT.pfm and mask0nocc.png.
  std::string Scene(const std::string& name, bool truth, const std::string& calibration) {
    std::filesystem::create_directories(Path(name));
    std::filesystem::copy_file(Path("left.png"), Path(name + "/im0.png"));
    std::filesystem::copy_file(Path("right.png"), Path(name + "/im1.png"));
    Write(name + "/calib.txt", calibration);
    if (truth) {
      // The truth is 2 px everywhere except column 0, which is infinite. In the mask, column 0 is
      // 0 and columns 30 to 39 are 128, leaving 29 columns at 255, the non-occluded value.
      stereo::DisparityField gt{40, 24, std::vector<float>(960, 2.0f)};
      std::vector<std::uint8_t> mask(960, 255);
      for (int y = 0; y < 24; ++y) {
        gt.At(0, y) = kInf;
        mask[y * 40] = 0;
        for (int x = 30; x < 40; ++x) mask[y * 40 + x] = 128;
      }
      Write(name + "/disp0GT.pfm", stereo::EncodePfm(gt));
      Write(name + "/mask0nocc.png",
            stereo::EncodeGreyPng({40, 24, {mask.begin(), mask.end()}}, 8));
    }
    return Path(name);
  }
};

// Four scenes: Complete has truth, Bare has only ndisp with a CRLF line end, Missing lacks
// im1.png, and Broken has a third line without '='.
TEST_F(MiddleburyTest, ScoresEverySceneAndGoesOnPastBrokenOnes) {
  const std::string complete = Scene("Complete", true, kCalibration);
  const std::string bare = Scene("Bare", false, "ndisp=4\r\n");
  const std::string missing = Scene("Missing", true, kCalibration);
  std::filesystem::remove(missing + "/im1.png");
  const std::string broken = Scene("Broken", true, "ndisp=5\nwidth=40\nheight 24\n");
  // The report's scene order follows the command line: Complete, Missing, Bare (given with a
  // trailing slash), Broken.
  const Outcome o = Run("--block-width 4 --block-height 3 --name T --report " + Path("r.json") +
                        " --middlebury " + complete + " " + missing + " " + bare + "/ " + broken);
  // Two scenes failed, and the run still exits 1 after finishing the others.
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("disparity-map: Cannot load " + missing + "/im1.png: no such file.\n"),
            std::string::npos)
      << o.err;
  EXPECT_NE(
      o.err.find("disparity-map: Cannot read " + broken + "/calib.txt: line 3 is not key=value.\n"),
      std::string::npos)
      << o.err;
  // Without -q, the "Wrote" lines go to err.
  EXPECT_NE(o.err.find("Wrote " + complete + "/disp0T.pfm\nWrote " + complete + "/timeT.txt\n"),
            std::string::npos)
      << o.err;
  // A failing scene leaves neither the PFM nor the time file behind.
  for (const std::string& failed : {missing, broken}) {
    EXPECT_FALSE(std::filesystem::exists(failed + "/disp0T.pfm")) << failed;
    EXPECT_FALSE(std::filesystem::exists(failed + "/timeT.txt")) << failed;
  }

  // The table's figures are those of the written PFM against the folder's truth.
  const stereo::PfmRead written = stereo::ReadPfm(complete + "/disp0T.pfm");
  const stereo::PfmRead truth = stereo::ReadPfm(complete + "/disp0GT.pfm");
  ASSERT_EQ(written.error + truth.error, "");
  std::vector<std::uint8_t> mask(960, 255);
  for (int y = 0; y < 24; ++y) {
    mask[y * 40] = 0;
    for (int x = 30; x < 40; ++x) mask[y * 40 + x] = 128;
  }
  const stereo::Mask m{40, 24, mask};
  const stereo::RegionScores scores = stereo::ScoreRegions(written.field, truth.field, &m, 2.0);
  // Only the 29 columns at 255 count as non-occluded: 29 x 24 = 696. The "all" region drops only
  // column 0, whose truth is infinite: 39 x 24.
  EXPECT_EQ(scores.non_occluded->scored, 29 * 24);
  EXPECT_EQ(scores.all.scored, 39 * 24);
  const stereo::ScoreRow row{"Complete", stereo::FiguresOf(*scores.non_occluded),
                             stereo::FiguresOf(scores.all)};
  // Bare ran without truth and keeps an empty row; Missing and Broken have no row at all.
  EXPECT_EQ(o.out, stereo::FormatScoreTable({row, {"Bare", std::nullopt, std::nullopt}}));
  EXPECT_NE(o.out.find("\nmean "), std::string::npos);

  // Independently: the share of non-occluded pixels off by more than 1 px.
  long long off = 0;
  for (int k = 0; k < 960; ++k) {
    if (mask[k] != 255) continue;
    const float e = written.field.values[k];
    off += !std::isfinite(e) || std::fabs(e - 2.0) > 1;
  }
  char share[32];
  std::snprintf(share, sizeof share, "%8.2f", 100.0 * off / (29 * 24));
  // The "Complete" row starts a line and is padded by at least three spaces.
  EXPECT_EQ(o.out.find("Complete" + std::string(3, ' ')), o.out.find("\nComplete") + 1);
  EXPECT_NE(o.out.find(std::string(share)), std::string::npos) << share << "\n" << o.out;

  const nlohmann::json j = nlohmann::json::parse(ReadAll(Path("r.json")));
  ASSERT_EQ(j["scenes"].size(), 4u);
  EXPECT_EQ(j["scenes"][0]["name"], "Complete");
  // ndisp 5 becomes rx 75 units, at 15 units per pixel.
  EXPECT_EQ(j["scenes"][0]["block_parameters"]["rx"], 5 * 15);  // ndisp pixels
  EXPECT_EQ(j["scenes"][2]["name"], "Bare");
  // Bare's ndisp=4 gives 60.
  EXPECT_EQ(j["scenes"][2]["block_parameters"]["rx"], 4 * 15);
  EXPECT_TRUE(j["scenes"][2]["scores"].is_null());
  EXPECT_NE(j["scenes"][1]["error"].get<std::string>().find("im1.png: no such file."),
            std::string::npos);
  EXPECT_NE(j["scenes"][3]["error"].get<std::string>().find("line 3"), std::string::npos);
  EXPECT_EQ(j["scenes"][0]["scores"]["non_occluded"]["pixels"], 29 * 24);
  // Bare ran but has no scores, so only one scene enters the mean.
  EXPECT_EQ(j["mean"]["scenes_scored"], 1);
  char seconds[64];
  std::snprintf(seconds, sizeof seconds, "%.6f\n",
                j["scenes"][0]["seconds"]["search"].get<double>());
  // The time file matches the report's search seconds printed with the same format.
  EXPECT_EQ(ReadAll(complete + "/timeT.txt"), seconds);
}

// -q keeps err empty. --output-dir moves the results into out/Scene, leaving the scene folder
// untouched.
TEST_F(MiddleburyTest, WritesToTheOutputFolderAndTakesTheDepthFromCalib) {
  const std::string scene = Scene("Scene", true, kCalibration);
  const Outcome o =
      Run("-q --block-width 4 --block-height 3 --h-deviation 3 --output-dir " + Path("out") +
          " --depth " + Path("z.pfm") + " --report " + Path("r.json") + " --middlebury " + scene);
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(o.err, "");
  EXPECT_FALSE(std::filesystem::exists(scene + "/disp0SDM.pfm"));
  const stereo::PfmRead d = stereo::ReadPfm(Path("out/Scene/disp0SDM.pfm"));
  ASSERT_EQ(d.error, "");
  EXPECT_TRUE(std::filesystem::exists(Path("out/Scene/timeSDM.txt")));
  const stereo::PfmRead z = stereo::ReadPfm(Path("z.pfm"));
  ASSERT_EQ(z.error, "");
  // The pair's two-pixel shift is found at (5, 0).
  ASSERT_EQ(d.field.At(5, 0), 2.0f);
  // The depth is 50 x 400 / (2 + 2) = 5000.
  EXPECT_EQ(z.field.At(5, 0), 5000.0f);  // baseline 50 x fx 400 / (2 + doffs 2)
  const nlohmann::json j = nlohmann::json::parse(ReadAll(Path("r.json")));
  // --h-deviation 3 gives 3 x 15 = 45 units.
  EXPECT_EQ(j["scenes"][0]["block_parameters"]["rx"], 45);  // --h-deviation wins over ndisp
}

// disp0GT.pfm is preferred to disp0.pfm. In the third case disp0.pfm holds 7 everywhere, so
// scoring against it would not give 0 % bad.
TEST_F(MiddleburyTest, TakesTheTruthByEitherNameTheLongerFirst) {
  struct Case {
    std::vector<std::pair<std::string, float>> truths;  // file name, its disparity everywhere
    std::string taken;                                  // empty: no truth
  };
  const Case cases[] = {
      {{{"disp0GT.pfm", 2.0f}}, "disp0GT.pfm"},
      {{{"disp0.pfm", 2.0f}}, "disp0.pfm"},
      {{{"disp0GT.pfm", 2.0f}, {"disp0.pfm", 7.0f}}, "disp0GT.pfm"},
      {{}, ""},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string name = "t" + std::to_string(k++);
    // These scenes have no mask, so the expected row is scored with a null mask and carries only
    // the "all" figures.
    const std::string scene = Scene(name, false, "ndisp=3\n");
    for (const auto& [file, value] : c.truths) {
      Write(name + "/" + file, stereo::EncodePfm({40, 24, std::vector<float>(960, value)}));
    }
    EXPECT_EQ(stereo::FilesOf(scene).truth, c.taken.empty() ? "" : scene + "/" + c.taken) << name;

    const Outcome o = Run("-q --block-width 4 --block-height 3 --middlebury " + scene);
    ASSERT_EQ(o.status, 0) << o.err;
    stereo::ScoreRow row{name, std::nullopt, std::nullopt};
    if (!c.taken.empty()) {
      const stereo::PfmRead written = stereo::ReadPfm(scene + "/disp0SDM.pfm");
      const stereo::PfmRead truth = stereo::ReadPfm(scene + "/" + c.taken);
      ASSERT_EQ(written.error + truth.error, "");
      row.all =
          stereo::FiguresOf(stereo::ScoreRegions(written.field, truth.field, nullptr, 2.0).all);
      EXPECT_EQ(row.all->bad_percent[0], 0.0) << name;  // the pair is two pixels apart
    }
    // With no truth the table holds a single empty row.
    EXPECT_EQ(o.out, stereo::FormatScoreTable({row})) << name;
  }
}

TEST_F(MiddleburyTest, RefusesACalibrationThatDoesNotFitThePair) {
  struct Case {
    std::string calibration;
    std::string arguments;
    std::string message;
  };
  // The cases are, in order: a width that disagrees with the picture, --ply without cam0, an ndisp
  // that is not a number, and escape sequences in the file.
  const Case cases[] = {
      {"ndisp=5\nwidth=50\n", "",
       "Cannot use DIR/im0.png: it holds 40 x 24 pixels, DIR/calib.txt gives 50 x 24 pixels."},
      {"ndisp=5\n", " --ply " + Path("p.ply"),
       "Cannot use DIR/calib.txt: it gives no cam0 and baseline, which --depth and --ply need."},
      {"ndisp=abc\n", "",
       "Cannot read DIR/calib.txt: line 1: ndisp must be a whole number from 1 to 32767, not "
       "\"abc\"."},
      // What a file says reaches the terminal escaped.
      {"ndisp=\x1b[2J\x1b]0;owned\x07\n", "",
       "Cannot read DIR/calib.txt: line 1: ndisp must be a whole number from 1 to 32767, not "
       "\"\\x1b[2J\\x1b]0;owned\\x07\"."},
  };
  int k = 0;
  for (const Case& c : cases) {
    const std::string scene = Scene("s" + std::to_string(k++), true, c.calibration);
    const Outcome o = Run("-q --middlebury " + scene + c.arguments);
    EXPECT_EQ(o.status, 1) << c.calibration;
    std::string message = c.message;
    // Every DIR in the expected message becomes the scene's path.
    for (std::size_t at; (at = message.find("DIR")) != std::string::npos;) {
      message.replace(at, 3, scene);
    }
    // The message must open err. No raw ESC byte may reach err, and nothing reaches out because no
    // scene ran.
    EXPECT_EQ(o.err.rfind("disparity-map: " + message, 0), 0u) << o.err;
    EXPECT_EQ(o.err.find('\x1b'), std::string::npos);
    EXPECT_EQ(o.out, "");
  }
}

}  // namespace
}  // namespace cli
