/*
 * Tests WriteStudioFolder inside the empty folder that stereo::FolderTest provides. A fresh write
 * must give exactly the five Middlebury files. The stereo readers must load the calibration,
 * disparities and mask back equal to the scene's computed truth, and each picture must differ from
 * the clean render by exactly 2 at most. Two more tests check that an existing folder is left
 * untouched and that a path below a plain file is refused without creating anything.
 */
#include "bench/studio_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/scene_truth.h"
#include "panels/picture_file.h"
#include "stereo/calibration.h"
#include "stereo/mask.h"
#include "stereo/pfm.h"
#include "stereo/test_folder.h"

namespace bench {
namespace {

using StudioFolder = stereo::FolderTest;

// Takes the largest gap in any colour channel over all pixels. It reads b at every index of a, so
// b must hold at least as many pixels; the caller checks the loaded size first.
int LargestDifference(const panels::Picture& a, const panels::Picture& b) {
  int largest = 0;
  for (std::size_t k = 0; k < a.pixels.size(); ++k) {
    const panels::ColourParts p = panels::Split(a.pixels[k]), q = panels::Split(b.pixels[k]);
    largest = std::max(
        {largest, std::abs(p.red - q.red), std::abs(p.green - q.green), std::abs(p.blue - q.blue)});
  }
  return largest;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The write must return an empty string and create nothing but Studio. Names sorts, so the five
// file names are compared in alphabetical order.
TEST_F(StudioFolder, HoldsTheRoomItsExactTruthAndMaskAsTheCommandReadsThem) {
  const std::string scene = Path("Studio");
  ASSERT_EQ(WriteStudioFolder(scene), "");
  EXPECT_EQ(Names(dir), std::vector<std::string>{"Studio"});
  EXPECT_EQ(Names(scene), (std::vector<std::string>{"calib.txt", "disp0GT.pfm", "im0.png",
                                                    "im1.png", "mask0nocc.png"}));

  const stereo::CalibrationRead calibration = stereo::ReadCalibration(scene + "/calib.txt");
  ASSERT_EQ(calibration.error, "");
  EXPECT_EQ(calibration.calibration.ndisp, 240);
  EXPECT_EQ(calibration.calibration.width, 1280);
  EXPECT_EQ(calibration.calibration.height, 1100);
  ASSERT_TRUE(calibration.calibration.cam0.has_value());
  EXPECT_EQ(calibration.calibration.cam0->fx, 1500);

  // The truth is recomputed from the same scene, so disp0GT.pfm must match it value for value, and
  // its extremes must be the 36 and 200 the header states.
  const Scene room = StudioScene();
  const SceneTruth truth = TruthOf(room);
  const stereo::PfmRead disparities = stereo::ReadPfm(scene + "/disp0GT.pfm");
  ASSERT_EQ(disparities.error, "");
  EXPECT_EQ(disparities.field.values, truth.disparities.values);
  const auto [low, high] =
      std::minmax_element(truth.disparities.values.begin(), truth.disparities.values.end());
  EXPECT_EQ(*low, 36);
  EXPECT_EQ(*high, 200);

  const stereo::MaskRead mask =
      stereo::ReadMask(scene + "/mask0nocc.png", stereo::FieldSize{1280, 1100});
  ASSERT_EQ(mask.error, "");
  EXPECT_EQ(mask.mask.values, truth.mask.values);
  // At least one pixel must be marked occluded, so the mask is more than a uniform 255.
  const auto occluded =
      std::count(mask.mask.values.begin(), mask.mask.values.end(), stereo::kMaskOccluded);
  EXPECT_GT(occluded, 0);

  // Both views carry a little noise over the rendered pictures.
  const StereoPair clean = Render("room", room);
  for (const auto& [file, view] : {std::pair{"/im0.png", clean.left}, {"/im1.png", clean.right}}) {
    const panels::PictureLoad load = panels::LoadPicture(scene + file);
    ASSERT_TRUE(load.picture) << load.error;
    ASSERT_EQ(load.picture->width, 1280);
    ASSERT_EQ(load.picture->height, 1100);
    // Requiring exactly 2 checks both that the noise reaches 2 somewhere and that it never goes
    // beyond it.
    EXPECT_EQ(LargestDifference(*load.picture, *view), 2) << file;
  }
}

// The path is given with a trailing slash and must still be seen as the existing folder; its one
// file must stay the only name inside, and nothing may appear beside it.
TEST_F(StudioFolder, LeavesAFolderThatExistsAsItIs) {
  std::filesystem::create_directory(Path("Studio"));
  Write("Studio/im0.png", "someone's picture");
  const std::string problem = WriteStudioFolder(Path("Studio/"));
  EXPECT_NE(problem.find("exists already"), std::string::npos) << problem;
  EXPECT_EQ(Names(Path("Studio")), std::vector<std::string>{"im0.png"});
  EXPECT_EQ(Names(dir), std::vector<std::string>{"Studio"});
}

// The parent is a plain file, so the folder cannot be made; the message must name that file, and
// no Studio path may appear.
TEST_F(StudioFolder, RefusesAFolderThatIsAFile) {
  const std::string taken = Write("taken", "not a folder");
  const std::string problem = WriteStudioFolder(taken + "/Studio");
  EXPECT_NE(problem.find(taken), std::string::npos) << problem;
  EXPECT_FALSE(std::filesystem::exists(taken + "/Studio"));
}

}  // namespace
}  // namespace bench
