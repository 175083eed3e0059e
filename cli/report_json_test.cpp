/*
 * Serialises a report with one scored scene and one failed scene, parses it back, and checks the
 * fields and the derived figures.
 */
#include "cli/report_json.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace cli {
namespace {

TEST(ReportJson, ParsesBackWithEveryFigure) {
  RunReport report;
  report.settings = {"12", "12", "18", "1"};
  report.units_per_pixel = 15;
  report.threads = 2;
  report.bad_threshold = 2;
  SceneReport scene;
  // The quotes check that escaping survives the round trip.
  scene.name = "Adirondack \"quoted\"";
  scene.left = "a/im0.png";
  scene.right = "a/im1.png";
  scene.parameters = {180, 180, 270, 15};
  scene.blocks = 30;
  scene.read_seconds = 0.5;
  scene.search_seconds = 1.25;
  scene.write_seconds = 0.125;
  stereo::TruthScore all;
  all.scored = 4;
  all.no_estimate = 1;
  all.bad = 2;
  // With 4 scored pixels, bad_at's 3 and 1 are expected as 75% and 25%, and bad = 2 as 50%. The
  // error sums 4 and 10 are expected over the 3 pixels that have an estimate: mean 4/3, RMS
  // sqrt(10/3).
  all.bad_at = {3, 2, 2, 1};
  all.error_sum = 4;
  all.squared_error_sum = 10;
  scene.scores = stereo::RegionScores{all, std::nullopt};
  SceneReport broken;
  broken.name = "Broken";
  broken.error = "Cannot read b/calib.txt: line 2 is not key=value.";
  report.scenes = {scene, broken};

  const nlohmann::json j = nlohmann::json::parse(ReportJson(report));
  EXPECT_EQ(j["settings"]["h_deviation"], "18");
  EXPECT_EQ(j["settings"]["units_per_pixel"], 15);
  EXPECT_EQ(j["threads"], 2);
  ASSERT_EQ(j["scenes"].size(), 2u);
  const nlohmann::json& s = j["scenes"][0];
  EXPECT_EQ(s["name"], "Adirondack \"quoted\"");
  EXPECT_TRUE(s["error"].is_null());
  EXPECT_EQ(s["blocks"], 30);
  EXPECT_EQ(s["block_parameters"]["rx"], 270);
  EXPECT_EQ(s["seconds"]["search"], 1.25);
  EXPECT_EQ(s["scores"]["all"]["pixels"], 4);
  EXPECT_EQ(s["scores"]["all"]["no_estimate"], 1);
  EXPECT_EQ(s["scores"]["all"]["bad_percent"]["0.5"], 75.0);
  EXPECT_EQ(s["scores"]["all"]["bad_percent"]["4"], 25.0);
  EXPECT_EQ(s["scores"]["all"]["bad_at_threshold_percent"], 50.0);
  EXPECT_DOUBLE_EQ(s["scores"]["all"]["mean_error"], 4.0 / 3);
  EXPECT_DOUBLE_EQ(s["scores"]["all"]["rms_error"], std::sqrt(10.0 / 3));
  EXPECT_TRUE(s["scores"]["non_occluded"].is_null());
  EXPECT_EQ(j["scenes"][1]["error"], broken.error);
  // Only the first scene is scored, so the mean equals its figures: bad_at 2 of 4 gives 50% at
  // threshold "1".
  EXPECT_EQ(j["mean"]["scenes_scored"], 1);
  EXPECT_EQ(j["mean"]["all"]["bad_percent"]["1"], 50.0);
  EXPECT_TRUE(j["mean"]["non_occluded"].is_null());
}

}  // namespace
}  // namespace cli
