// The disparity-map program's KITTI, mask, colour, depth and report outputs,
// and its refusal of hostile truths and masks, as a script sees them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

#include "cli/tool_fixture.h"
#include "matching/matching.h"
#include "stereo/color_view.h"
#include "stereo/grey_png.h"
#include "stereo/kitti_png.h"
#include "stereo/mask.h"
#include "stereo/pfm.h"
#include "stereo/score_table.h"
#include "stereo/truth_score.h"

namespace cli {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

using FormatsTest = DisparityMapTest;

// Two pixels to the left everywhere, unknown in the first column.
stereo::DisparityField TwoPixelTruth() {
  // Matches the 40 x 24 left picture the fixture uses. The infinite first column counts as
  // unknown, so 960 − 24 = 936 pixels are scored.
  stereo::DisparityField truth{40, 24, std::vector<float>(40 * 24, 2.0f)};
  for (int y = 0; y < 24; ++y) truth.At(0, y) = kInf;
  return truth;
}

// Widens the mask's bytes into an 8-bit grey PNG of the same size.
std::string MaskPng(const stereo::Mask& mask) {
  return stereo::EncodeGreyPng({mask.width, mask.height, {mask.values.begin(), mask.values.end()}},
                               8);
}

// Uses EXPECT rather than ASSERT so the field is returned even on a read error, leaving the
// callers' own checks to fail.
stereo::DisparityField ReadField(const std::string& path) {
  const stereo::PfmRead read = stereo::ReadPfm(path);
  EXPECT_EQ(read.error, "");
  return read.field;
}

TEST_F(FormatsTest, TheKittiPngHoldsTheRoundedPositiveDisparities) {
  // Swapping the pictures makes the matches lie to the right, giving disparities the KITTI PNG
  // cannot store.
  for (const bool swapped : {false, true}) {  // swapped: the matches lie to the right
    const std::string pair = swapped ? Quoted(Path("right.png")) + " " + Quoted(Path("left.png"))
                                     : Quoted(Path("left.png")) + " " + Quoted(Path("right.png"));
    const Outcome o = Run("--block-width 4 --block-height 3 --h-deviation 3 --pfm " +
                          Path("m.pfm") + " --disp-png " + Path("d.png") + " " + pair);
    ASSERT_EQ(o.status, 0) << o.err;
    const stereo::DisparityField pfm = ReadField(Path("m.pfm"));
    const stereo::GreyPngRead png =
        stereo::ReadGreyPng(Path("d.png"), 16, stereo::FieldSize{pfm.width, pfm.height});
    ASSERT_EQ(png.error, "");
    long long lost = 0;
    for (std::size_t k = 0; k < pfm.values.size(); ++k) {
      const double d = pfm.values[k];
      // A KITTI PNG holds round(d × 256), and a result below 1 is written as 0. For example, d =
      // 2.0 is stored as 512, while d = 0.001 rounds to 0 and is counted as lost.
      const bool stored = std::isfinite(d) && std::round(d * 256) >= 1;
      lost += std::isfinite(d) && !stored;
      EXPECT_EQ(png.picture.values[k], stored ? std::round(d * 256) : 0) << k << " " << d;
    }
    if (swapped) {
      // The swapped run must lose some estimates, and the note must count all of them in the zero,
      // right or tiny bucket, with none above 255.99 px.
      EXPECT_GT(lost, 0);
      EXPECT_NE(o.err.find("Wrote " + Path("d.png") + " (" + std::to_string(lost) +
                           " estimates written as 0: " + std::to_string(lost) +
                           " zero, to the right or below 1/512 px, 0 above 255.99 px)\n"),
                std::string::npos)
          << o.err;
    } else {
      // The unswapped run loses nothing, so its note is the bare "Wrote" line.
      EXPECT_EQ(lost, 0);
      EXPECT_NE(o.err.find("Wrote " + Path("d.png") + "\n"), std::string::npos) << o.err;
    }
  }
}

TEST_F(FormatsTest, APngTruthScoresAsItsPfmAndTheMaskAddsTheNonOccludedScores) {
  const stereo::DisparityField truth = TwoPixelTruth();
  Write("gt.pfm", stereo::EncodePfm(truth));
  Write("gt.png", stereo::EncodeKittiPng(truth).bytes);
  const Outcome from_pfm = RunPair("--truth " + Path("gt.pfm"));
  // This run also writes m.pfm, which the masked check below reads back, since the masked run
  // writes no map of its own.
  const Outcome from_png = RunPair("--truth " + Path("gt.png") + " --pfm " + Path("m.pfm"));
  ASSERT_EQ(from_pfm.status, 0) << from_pfm.err;
  ASSERT_EQ(from_png.status, 0) << from_png.err;
  // A KITTI PNG truth must print exactly what the same truth as PFM prints.
  EXPECT_EQ(from_png.out, from_pfm.out);
  EXPECT_NE(from_pfm.out.find("pixels scored: 936 ("), std::string::npos) << from_pfm.out;

  // The lower half occluded, the first column without a truth.
  stereo::Mask mask{40, 24, std::vector<std::uint8_t>(40 * 24, stereo::kMaskNonOccluded)};
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 40; ++x) {
      if (y >= 12) mask.values[y * 40 + x] = stereo::kMaskOccluded;
      // This is set after the occlusion, so the first column is invalid in both halves.
      if (x == 0) mask.values[y * 40 + x] = stereo::kMaskInvalid;
    }
  }
  Write("mask.png", MaskPng(mask));
  const Outcome masked = RunPair("--truth " + Path("gt.png") + " --truth-mask " + Path("mask.png"));
  ASSERT_EQ(masked.status, 0) << masked.err;
  const stereo::RegionScores scores =
      stereo::ScoreRegions(ReadField(Path("m.pfm")), truth, &mask, 2.0);
  // 39 columns × 12 upper rows = 468 non-occluded pixels with a truth.
  EXPECT_EQ(scores.non_occluded->scored, 39 * 12);
  const std::string table = stereo::FormatScoreTable(
      {{"left.png", stereo::FiguresOf(*scores.non_occluded), stereo::FiguresOf(scores.all)}});
  // The printed score is the truth score over all pixels followed by the region table, in that
  // order.
  EXPECT_EQ(masked.out, stereo::FormatTruthScore(scores.all, 2.0) + table);
  EXPECT_NE(table.find("non-occluded pixels"), std::string::npos);
}

TEST_F(FormatsTest, TheColourViewShowsMissingEstimatesInBlack) {
  // A white left picture against one black at the top: the top blocks find no match.
  panels::Picture white(8, 9, panels::Rgb(255, 255, 255));
  // The right picture is the white one with its top four rows black.
  panels::Picture half = white;
  for (int x = 0; x < 8; ++x)
    for (int y = 0; y < 4; ++y) half.At(x, y) = 0;
  ASSERT_EQ(panels::SavePictureAs(white, Path("white.png")), "");
  ASSERT_EQ(panels::SavePictureAs(half, Path("half.png")), "");
  stereo::DisparityField truth{8, 9, std::vector<float>(72, 1.0f)};
  Write("gt.pfm", stereo::EncodePfm(truth));
  const std::string pair = " " + Path("white.png") + " " + Path("half.png");
  // With blocks 3 high, rows 0–2 form the top block row, which lies wholly in the black part and
  // finds no match; the later count of 24 black pixels depends on this.
  ASSERT_EQ(Run("-q --block-width 8 --block-height 3 --pfm " + Path("m.pfm") + " --color " +
                Path("c.png") + pair)
                .status,
            0);
  const stereo::DisparityField pfm = ReadField(Path("m.pfm"));
  const panels::PictureLoad view = panels::LoadPicture(Path("c.png"));
  ASSERT_TRUE(view.picture) << view.error;
  // A picture 8 pixels wide is padded to the minimum view width, and the scale bar adds to the
  // height.
  ASSERT_EQ(view.picture->width, stereo::kMinViewWidth);
  ASSERT_EQ(view.picture->height, 9 + stereo::kScaleBarHeight);
  const stereo::ColorRange range = stereo::DataRange(pfm);
  int black = 0;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 8; ++x) {
      const float d = pfm.At(x, y);
      // Pixels with an estimate take their colour from the map's own data range, and missing ones
      // are 0.
      EXPECT_EQ(view.picture->At(x, y), std::isfinite(d) ? stereo::ViewColour(d, range) : 0)
          << x << y;
      black += !std::isfinite(d);
    }
  }
  EXPECT_EQ(black, 3 * 8);  // the top block row

  // Truth and error beside it, in the range asked for.
  ASSERT_EQ(Run("-q --block-width 8 --block-height 3 --color " + Path("c.png") +
                " --color-range=-5:10 --color-truth --truth " + Path("gt.pfm") + pair)
                .status,
            0);
  const panels::PictureLoad three = panels::LoadPicture(Path("c.png"));
  ASSERT_TRUE(three.picture);
  // Three panels side by side: the estimate, the truth and the error, with a gap between each
  // pair.
  EXPECT_EQ(three.picture->width, 3 * stereo::kMinViewWidth + 2 * stereo::kViewGap);
  const int truth_left = stereo::kMinViewWidth + stereo::kViewGap;
  // The truth of 1.0 is coloured on the range given with --color-range, not on the data range.
  EXPECT_EQ(three.picture->At(truth_left, 0), stereo::ViewColour(1.0, {-5, 10}));
  // The error panel is black where the estimate is missing, as at the top.
  EXPECT_EQ(three.picture->At(2 * truth_left, 0), 0);  // no estimate there
  // The bottom row has an estimate, so its error |estimate − 1| is coloured on the fixed error
  // range.
  EXPECT_EQ(three.picture->At(2 * truth_left, 8),
            stereo::ViewColour(std::fabs(pfm.At(0, 8) - 1.0), stereo::kErrorRange));
}

TEST_F(FormatsTest, DepthAndThePointCloudFollowTheCalibrationGiven) {
  // With focal length 400, baseline 50 and doffs 2, the depth is 50 × 400 / (d + 2).
  const Outcome o = RunPair("-q --pfm " + Path("m.pfm") + " --focal 400 --baseline 50 --doffs 2 " +
                            "--depth " + Path("z.pfm") + " --ply " + Path("p.ply"));
  ASSERT_EQ(o.status, 0) << o.err;
  const stereo::DisparityField d = ReadField(Path("m.pfm"));
  const stereo::DisparityField z = ReadField(Path("z.pfm"));
  ASSERT_EQ(d.At(5, 0), 2.0f);
  EXPECT_EQ(z.At(5, 0), 5000.0f);  // 50 x 400 / (2 + 2)
  std::size_t points = 0;
  for (std::size_t k = 0; k < d.values.size(); ++k) {
    const double denominator = double(d.values[k]) + 2;
    // Depth is kept only where the disparity is finite and d + 2 is positive; elsewhere the depth
    // map holds infinity and the cloud gets no point.
    const bool deep = std::isfinite(d.values[k]) && denominator > 0;
    points += deep;
    EXPECT_EQ(z.values[k], deep ? float(50 * 400 / denominator) : kInf) << k;
  }
  const std::string ply = ReadAll(Path("p.ply"));
  const std::string count = "element vertex " + std::to_string(points) + "\n";
  ASSERT_NE(ply.find(count), std::string::npos) << ply.substr(0, 200);
  // 11 is the length of "end_header\n", so `data` is where the binary vertices start.
  const std::size_t data = ply.find("end_header\n") + 11;
  // Each vertex takes 15 bytes: three 4-byte floats followed by three colour bytes.
  ASSERT_EQ(ply.size(), data + points * 15);
  // The first vertex is the first pixel with a depth, (x0, y0).
  std::size_t first = 0;
  while (!std::isfinite(z.values[first])) ++first;
  const int x0 = int(first % 40), y0 = int(first / 40);
  float xyz[3];
  std::memcpy(xyz, ply.data() + data, 12);
  const double depth = z.values[first];
  EXPECT_EQ(xyz[0], float((x0 - 19.5) * depth / 400));  // the centre of 40 x 24
  EXPECT_EQ(xyz[1], float((y0 - 11.5) * depth / 400));
  EXPECT_EQ(xyz[2], float(depth));
  const panels::Colour c = panels::LoadPicture(Path("left.png")).picture->At(x0, y0);
  // The colour bytes follow the 12 bytes of position and are compared with the left picture's
  // pixel, taken a byte at a time from the packed colour.
  EXPECT_EQ(static_cast<unsigned char>(ply[data + 12]), c & 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(ply[data + 14]), (c >> 16) & 0xFF);
}

TEST_F(FormatsTest, TheReportParsesBackWithTheRunsFigures) {
  Write("gt.pfm", stereo::EncodePfm(TwoPixelTruth()));
  const Outcome o =
      RunPair("--threads 2 --truth " + Path("gt.pfm") + " --disp-png " + Path("d.png") + " --pfm " +
              Path("m.pfm") + " --report " + Path("r.json"));
  ASSERT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.err.find("Wrote " + Path("r.json") + "\n"), std::string::npos);
  const nlohmann::json j = nlohmann::json::parse(ReadAll(Path("r.json")));
  // Settings are reported as the strings given on the command line, but units per pixel as a
  // number.
  EXPECT_EQ(j["settings"]["block_width"], "4");
  EXPECT_EQ(j["settings"]["h_deviation"], "3");
  EXPECT_EQ(j["settings"]["units_per_pixel"], 15);
  EXPECT_EQ(j["threads"], 2);
  ASSERT_EQ(j["scenes"].size(), 1u);
  const nlohmann::json& s = j["scenes"][0];
  EXPECT_EQ(s["left"], Path("left.png"));
  // 60 is the block width of 4 pixels at 15 units per pixel.
  EXPECT_EQ(s["block_parameters"]["bw"], 60);
  EXPECT_EQ(s["blocks"], matching::GridBlockCount(40 * 15, 24 * 15, {60, 45, 45, 15}));
  for (const char* step : {"read", "search", "write"}) EXPECT_GE(s["seconds"][step], 0.0) << step;
  EXPECT_EQ(s["disp_png_written_as_0"]["not_positive"], 0);
  const nlohmann::json& all = s["scores"]["all"];
  EXPECT_EQ(all["pixels"], 936);
  char line[64];
  // The report's bad percentage, printed to three decimals, must appear in the text output.
  std::snprintf(line, sizeof line, "%.3f%%", all["bad_at_threshold_percent"].get<double>());
  EXPECT_NE(o.out.find(line), std::string::npos) << o.out;

  // The figures, counted here from the written map.
  const stereo::DisparityField estimate = ReadField(Path("m.pfm"));
  const stereo::DisparityField truth = TwoPixelTruth();
  long long scored = 0, off_half = 0, off_four = 0;
  double sum = 0, squares = 0;
  for (std::size_t k = 0; k < truth.values.size(); ++k) {
    if (!std::isfinite(truth.values[k])) continue;
    ++scored;
    const double error = std::fabs(double(estimate.values[k]) - truth.values[k]);
    // Written as !(error <= x) so that a NaN or infinite error, meaning no estimate, counts as
    // bad.
    off_half += !(error <= 0.5), off_four += !(error <= 4);
    if (std::isfinite(error)) sum += error, squares += error * error;
  }
  ASSERT_EQ(scored, 936);
  EXPECT_DOUBLE_EQ(all["bad_percent"]["0.5"].get<double>(), 100.0 * off_half / scored);
  EXPECT_DOUBLE_EQ(all["bad_percent"]["4"].get<double>(), 100.0 * off_four / scored);
  // Only finite errors enter the mean and RMS, so those figures are compared only when every
  // scored pixel has an estimate.
  if (all["no_estimate"] == 0) {
    EXPECT_DOUBLE_EQ(all["mean_error"].get<double>(), sum / scored);
    EXPECT_DOUBLE_EQ(all["rms_error"].get<double>(), std::sqrt(squares / scored));
  }
  // Without a mask there is no non-occluded score.
  EXPECT_TRUE(s["scores"]["non_occluded"].is_null());
  // With a single scene, the mean over scenes equals that scene's figures.
  EXPECT_EQ(j["mean"]["all"]["rms_error"], all["rms_error"]);
}

// Every broken truth or mask ends the run with status 1, the file and the
// reason, before anything is written.
TEST_F(FormatsTest, EveryHostileTruthOrMaskEndsWithItsNameAndReason) {
  const stereo::DisparityField truth = TwoPixelTruth();
  const std::string png = stereo::EncodeKittiPng(truth).bytes;
  const std::string pfm = stereo::EncodePfm(truth);
  std::string wide = png;
  wide[19] = 41;  // the IHDR width's low byte
  // The PNG is cut 20 bytes short of its end.
  Write("short.png", png.substr(0, png.size() - 20));
  Write("wide.png", wide);
  Write("grey8.png", MaskPng({40, 24, std::vector<std::uint8_t>(960, 255)}));
  Write("huge.pfm", "Pf\n400 240\n-1\n");
  // The header takes 14 bytes, so the file is sized to hold exactly 400 × 240 floats: a
  // well-formed PFM of the wrong size.
  ASSERT_EQ(::truncate(Path("huge.pfm").c_str(), 400 * 240 * 4 + 14), 0);
  // One byte short of the 40 × 24 × 4 = 3840 bytes of pixel data, hence the 3839 in the message.
  Write("short.pfm", pfm.substr(0, pfm.size() - 1));
  Write("scale.pfm", "Pf\n40 24\nabc\n" + std::string(40 * 24 * 4, '\0'));
  Write("text.txt", "2 2 2\n");
  Write("gt.pfm", pfm);
  stereo::Mask seven{40, 24, std::vector<std::uint8_t>(960, 255)};
  // Index 41 in a 40-wide mask is pixel (1, 1), the one the message names.
  seven.values[41] = 7;
  Write("seven.png", MaskPng(seven));
  struct Case {
    std::string arguments;
    std::string message;
  };
  const auto read = [this](const std::string& name, const std::string& reason) {
    return "Cannot read " + Path(name) + ": " + reason;
  };
  const Case cases[] = {
      {"--truth " + Path("short.png"), read("short.png", "the file ends before the picture does.")},
      {"--truth " + Path("wide.png"),
       "Cannot use " + Path("wide.png") + ": it holds 41 x 24 pixels, the left picture 40 x 24"},
      {"--truth " + Path("grey8.png"),
       read("grey8.png", "a PNG of 8-bit greys, where 16-bit greys are needed.")},
      {"--truth " + Path("huge.pfm"), "Cannot use " + Path("huge.pfm") + ": it holds 400 x 240"},
      {"--truth " + Path("short.pfm"), read("short.pfm", "the pixel data holds 3839 bytes")},
      {"--truth " + Path("scale.pfm"), read("scale.pfm", "the PFM header has no usable scale")},
      {"--truth " + Path("text.txt"), read("text.txt", "neither a PFM nor a PNG file")},
      {"--truth " + Path("gt.pfm") + " --truth-mask " + Path("seven.png"),
       read("seven.png", "pixel (1, 1) is 7; a mask holds only 0")},
      {"--truth " + Path("gt.pfm") + " --truth-mask " + Path("gt.png"),
       read("gt.png", "No such file or directory.")},
      {"--truth " + Path("gt.pfm") + " --truth-mask " + Path("wide.png"),
       "Cannot use " + Path("wide.png") + ": it holds 41 x 24 pixels"},
  };
  for (const Case& c : cases) {
    // The map is asked for only so the loop can check that a failing truth or mask leaves no map
    // behind.
    const Outcome o = RunPair(c.arguments + " --pfm " + Path("m.pfm"));
    EXPECT_EQ(o.status, 1) << c.arguments;
    // One line: the decoder's own words go into the reason or nowhere.
    EXPECT_EQ(o.err.rfind("disparity-map: " + c.message, 0), 0u) << o.err;
    // The only newline in the error output must be its last character.
    EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
    EXPECT_EQ(o.out, "");
    EXPECT_FALSE(std::ifstream(Path("m.pfm")).good()) << c.arguments;
  }
}

}  // namespace
}  // namespace cli
