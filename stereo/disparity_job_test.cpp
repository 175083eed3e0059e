#include "stereo/disparity_job.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "panels/test_pictures.h"

namespace stereo {
namespace {

using matching::BlockParameters;
using matching::BlockResult;
using panels::Panel;
using panels::Picture;
using panels::PictureRef;

constexpr float kInf = std::numeric_limits<float>::infinity();

PictureRef Texture(int width, int height, unsigned seed) {
  return test_pictures::Shared(test_pictures::Noise(width, height, seed));
}

// The same scene seen `shift` pixels further left.
PictureRef Shifted(const PictureRef& picture, int width, int shift) {
  return test_pictures::Shared(test_pictures::ShiftedLeft(*picture, shift, width));
}

constexpr panels::TwipsPerPixel kScale{15, 15};

// Remembers every block the walk searched, as the window's run sees them.
struct BlockRecorder : matching::WalkObserver {
  std::vector<BlockResult> blocks;
  void BlockStarting(int) override {}
  bool BlockDone(const BlockResult& block) override {
    blocks.push_back(block);
    return true;
  }
};

TEST(PixelDisparities, TheLaterBlockOwnsTheSharedEdge) {
  // Blocks of 2 x 2 pixels at factor 10, from unit 1: each paints pixels
  // k to k + 2, the last of which the next block paints over.
  const BlockParameters p{20, 20, 30, 0};
  const std::vector<BlockResult> blocks = {
      {1, 1, -10, true}, {21, 1, 30, true},   {41, 1, -41, false},
      {1, 21, 0, true},  {21, 21, -20, true}, {41, 21, -5, true},
  };
  const DisparityField field = PixelDisparities(blocks, {p, {10, 10}}, 5, 3);
  const std::vector<float> expected = {
      1, 1, -3, -3, kInf,  // the third block found no match
      1, 1, -3, -3, kInf,  //
      0, 0, 2,  2,  0.5f,  // the second row of blocks starts at pixel 2
  };
  EXPECT_EQ(field.width, 5);
  EXPECT_EQ(field.height, 3);
  EXPECT_EQ(field.values, expected);
  EXPECT_FALSE(std::signbit(field.At(0, 2)));  // a zero offset is +0
}

TEST(PixelDisparities, FollowsThePaintingForBlocksOfPartPixels) {
  // 15 units per pixel, blocks of 20 units: the block at 1 paints pixels 0
  // and 1, the one at 21 pixels 1 to 2, the one at 41 pixels 2 to 4.
  const BlockParameters p{20, 300, 15, 0};
  const std::vector<BlockResult> blocks = {{1, 1, 15, true}, {21, 1, 0, true}, {41, 1, -15, true}};
  const DisparityField field = PixelDisparities(blocks, {p, kScale}, 4, 1);
  EXPECT_EQ(field.values, (std::vector<float>{-1, 0, 1, 1}));
}

class ComputeDisparityMapTest : public ::testing::Test {
 protected:
  // The window's walk over the same pair: the blocks it searched, with the
  // answers, and the output panel it painted, of the left picture's size.
  void RunAsTheWindowDoes(const PictureRef& left, const PictureRef& right,
                          const matching::SettingTexts& texts) {
    const matching::SettingsConversion settings = matching::ConvertSettings(texts, kScale);
    ASSERT_TRUE(settings.ok()) << settings.refusal;
    Panel left_panel(kScale, 0, 0, 100, 100);
    Panel right_panel(kScale, 0, 0, 100, 100);
    left_panel.SetPicture(left);
    right_panel.SetPicture(right);
    window_map = Panel(kScale, 0, 0, left->width * 15, left->height * 15);
    panels::MeasuringImage measure(kScale);
    const matching::MapPanels panels{left_panel, right_panel, window_map, measure};
    matching::PrepareMap(panels);
    BlockRecorder recorder;
    matching::WalkMap(panels, {settings.parameters, kScale}, matching::FindDisparity, recorder);
    window_blocks = recorder.blocks;
  }

  void ExpectTheWindowsRun(const DisparityMap& map) {
    ASSERT_EQ(map.blocks.size(), window_blocks.size());
    for (std::size_t k = 0; k < map.blocks.size(); ++k) {
      EXPECT_EQ(map.blocks[k].x, window_blocks[k].x) << k;
      EXPECT_EQ(map.blocks[k].y, window_blocks[k].y) << k;
      EXPECT_EQ(map.blocks[k].disparity, window_blocks[k].disparity) << k;
      EXPECT_EQ(map.blocks[k].accepted, window_blocks[k].accepted) << k;
    }
    const Picture painted = window_map.Image();
    EXPECT_EQ(map.map.width, painted.width);
    EXPECT_EQ(map.map.height, painted.height);
    EXPECT_EQ(map.map.pixels, painted.pixels);
  }

  Panel window_map;
  std::vector<BlockResult> window_blocks;
};

TEST_F(ComputeDisparityMapTest, GivesTheWindowsBlocksAndMap) {
  const PictureRef left = Texture(37, 23, 1);
  const PictureRef right = Shifted(left, 37, 2);
  RunAsTheWindowDoes(left, right, {"5", "4", "3", "1"});
  const DisparityMap map =
      ComputeDisparityMap(left, right, {{75, 60, 45, 15}, kScale}, 2, matching::FindDisparity);
  ExpectTheWindowsRun(map);
  EXPECT_EQ(map.blocks.size(), 8u * 6u);
  EXPECT_EQ(map.blocks[1].disparity, -30);  // two pixels to the left
  EXPECT_EQ(map.pixels.At(7, 0), 2.0f);
  EXPECT_EQ(map.pixels.width, 37);
  EXPECT_EQ(map.pixels.height, 23);
}

TEST_F(ComputeDisparityMapTest, CropsOrPadsTheRightPictureToTheLeftOnesSize) {
  const PictureRef left = Texture(30, 20, 2);
  for (const PictureRef& right : {Shifted(left, 44, 1), Shifted(left, 17, 1)}) {
    window_blocks.clear();
    RunAsTheWindowDoes(left, right, {"6", "5", "2", "1"});
    ExpectTheWindowsRun(
        ComputeDisparityMap(left, right, {{90, 75, 30, 15}, kScale}, 3, matching::FindDisparity));
  }
}

TEST_F(ComputeDisparityMapTest, TheEntryPointRefusesBeforeAnyWorkOrGivesTheSameMap) {
  const PictureRef left = Texture(37, 23, 1);
  const PictureRef right = Shifted(left, 37, 2);
  const matching::SearchSettings fine{{75, 60, 45, 15}, kScale};
  const DisparityMap plain = ComputeDisparityMap(left, right, fine, 1);
  const DisparityMap map = ComputeMap(left, right, {fine, 2, true});
  EXPECT_EQ(map.pixels.values, plain.pixels.values);
  EXPECT_EQ(map.map.pixels, plain.map.pixels);

  struct Case {
    MapSettings settings;
    std::string refusal;
  };
  // 37 x 23 pixels at 1440 units per pixel in blocks of 1 x 1 units; at 1
  // unit per pixel, 851 blocks.
  const Case cases[] = {
      {{{{1, 1, 0, 0}, {1440, 1440}}, 1, true},
       "these settings cut L.png into 1764633600 blocks, more than the 16777216 this program "
       "takes."},
      {{{{1, 1, 1'000'000, 1'000'000}, {1, 1}}, 1, true},
       "these settings compare about 3.4e15 sample pairs over L.png (851 blocks x 4000004000001 "
       "candidates x 1 sample), more than the 2e12 a run takes without GO."},
      {{{{1, 1, 1'000'000, 1'000'000}, {1, 1}}, 1, false}, ""},
      {{fine, 1, true}, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MapRefusal(left->width, left->height, c.settings, {"L.png", "GO"}), c.refusal);
    if (c.refusal.empty()) continue;
    try {
      ComputeMap(left, right, c.settings, {"L.png", "GO"});
      ADD_FAILURE() << "ran: " << c.refusal;
    } catch (const RefusedSettings& e) {
      EXPECT_EQ(e.what(), c.refusal);
    }
  }
}

}  // namespace

TEST(WorkRefusal, RefusesJustAboveTheLimitWithTheCounts) {
  struct Case {
    matching::GridWork work;
    std::string refusal;
  };
  const Case cases[] = {
      {{1, 1e6L, 2e6L}, ""},  // the limit itself
      {{0, 1e30L, 1e30L}, ""},
      {{1, 1e6L, 2e6L + 1},
       "these settings compare about 2e12 sample pairs over l.png (1 block x 1000000 "
       "candidates x 2000001 samples), more than the 2e12 a run takes without GO."},
      {{2, 1, 1e12L + 1},
       "these settings compare about 2e12 sample pairs over l.png (2 blocks x 1 candidate x "
       "1000000000001 samples), more than the 2e12 a run takes without GO."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WorkRefusal(c.work, {"l.png", "GO"}), c.refusal);
  }
  EXPECT_EQ(kMaxWork, 2e12L);
}

}  // namespace stereo
