// disparity-map --dense: the library's dense map in every output, its
// options refused where they do not fit, and scene folders searched to ndisp.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "cli/tool_fixture.h"
#include "panels/picture_file.h"
#include "stereo/disparity_job.h"
#include "stereo/pfm.h"

namespace cli {
namespace {

using DenseRunTest = DisparityMapTest;

// The files from each run must match, byte for byte, the library's dense map computed here with
// one thread. The third case passes --threads 2, so the thread count must not change the result.
TEST_F(DenseRunTest, WritesTheLibrarysDenseMap) {
  const panels::PictureRef left = panels::LoadPicture(Path("left.png")).picture;
  const panels::PictureRef right = panels::LoadPicture(Path("right.png")).picture;
  const struct {
    std::string options;
    // The fields are in the order the report test spells out: min disparity, count, block width,
    // block height, lr check, uniqueness, subpixel, fill and median. The first case holds the
    // values used when no dense option is typed.
    matching::DenseSettings settings;
  } cases[] = {
      {"", {0, 64, 9, 9, -1, 0, false, false, 0}},
      {"--min-disparity -2 --num-disparities 8 --block-width 4 --block-height 3 --lr-check 1 "
       "--subpixel",
       {-2, 8, 4, 3, 1, 0, true, false, 0}},
      {"--num-disparities 6 --uniqueness 10 --fill --median 3 --threads 2",
       {0, 6, 9, 9, -1, 10, false, true, 3}},
  };
  for (const auto& c : cases) {
    const Outcome o = Run("-q --dense " + c.options + " --pfm " + Path("d.pfm") + " --confidence " +
                          Path("c.pfm") + " " + Path("left.png") + " " + Path("right.png"));
    ASSERT_EQ(o.status, 0) << o.err;
    const stereo::DisparityMap expected =
        stereo::ComputeDenseDisparityMap(*left, *right, c.settings, 1);
    EXPECT_EQ(ReadAll(Path("d.pfm")), stereo::EncodePfm(expected.pixels)) << c.options;
    EXPECT_EQ(ReadAll(Path("c.pfm")), stereo::EncodePfm(expected.confidence)) << c.options;
  }
}

// Each refusal is a usage error with status 2 and its reason in the error text. The block-map
// outputs and the deviations do not fit --dense, and --subpixel and --confidence are refused
// without it.
TEST_F(DenseRunTest, RefusesWhatDoesNotFitADenseRun) {
  const struct {
    std::string options, reason;
  } cases[] = {
      {"--dense -o " + Path("m.png"), "-o and --blocks write the block map"},
      {"--dense --blocks " + Path("b.csv"), "-o and --blocks write the block map"},
      {"--dense --h-deviation 20 --pfm " + Path("d.pfm"),
       "--dense searches --min-disparity ... --num-disparities, not the deviations"},
      {"--dense --block-width 7.5 --pfm " + Path("d.pfm"),
       "--block-width \"7.5\" is not a whole number of pixels, which --dense needs"},
      {"--dense --num-disparities 0 --pfm " + Path("d.pfm"),
       "the number of disparities must be from 1 to 1024 (got 0)"},
      {"--dense --median 4 --pfm " + Path("d.pfm"), "the median must be an odd number"},
      {"--subpixel --pfm " + Path("d.pfm"), "--subpixel requires --dense"},
      {"--confidence " + Path("c.pfm") + " --pfm " + Path("d.pfm"),
       "--confidence requires --dense"},
  };
  for (const auto& c : cases) {
    const Outcome o = Run(c.options + " " + Path("left.png") + " " + Path("right.png"));
    EXPECT_EQ(o.status, 2) << c.options;
    EXPECT_NE(o.err.find(c.reason), std::string::npos) << o.err;
  }
}

// The report's dense object lists every dense setting, with block_height 9 when only the width is
// typed. A block run's report holds null for dense.
TEST_F(DenseRunTest, TheReportNamesTheDenseSettings) {
  ASSERT_EQ(Run("-q --dense --num-disparities 8 --block-width 5 --lr-check 1 --subpixel --report " +
                Path("r.json") + " " + Path("left.png") + " " + Path("right.png"))
                .status,
            0);
  const nlohmann::json dense = nlohmann::json::parse(ReadAll(Path("r.json")))["dense"];
  EXPECT_EQ(dense, nlohmann::json::parse(R"({"min_disparity": 0, "num_disparities": 8,
      "block_width": 5, "block_height": 9, "lr_check": 1, "uniqueness": 0, "subpixel": true,
      "fill": false, "median": 0})"));
  ASSERT_EQ(RunPair("-q --report " + Path("b.json")).status, 0);
  EXPECT_TRUE(nlohmann::json::parse(ReadAll(Path("b.json")))["dense"].is_null());
}

// The ndisp=5 from calib.txt must give the same range as --num-disparities 5. So the scene's
// disp0SDM.pfm, named with the default SDM, must equal the pair's PFM byte for byte.
TEST_F(DenseRunTest, AScenesRangeIsItsNdisp) {
  std::filesystem::create_directories(Path("scene"));
  std::filesystem::copy_file(Path("left.png"), Path("scene/im0.png"));
  std::filesystem::copy_file(Path("right.png"), Path("scene/im1.png"));
  Write("scene/calib.txt", "ndisp=5\n");
  ASSERT_EQ(Run("-q --dense --subpixel --middlebury " + Path("scene")).status, 0);
  ASSERT_EQ(Run("-q --dense --subpixel --num-disparities 5 --pfm " + Path("d.pfm") + " " +
                Path("left.png") + " " + Path("right.png"))
                .status,
            0);
  EXPECT_EQ(ReadAll(Path("scene/disp0SDM.pfm")), ReadAll(Path("d.pfm")));
}

}  // namespace
}  // namespace cli
