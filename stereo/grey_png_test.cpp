// The 16-bit KITTI disparities, Middlebury's masks and the truth reader.
#include "stereo/grey_png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <limits>

#include "stereo/kitti_png.h"
#include "stereo/mask.h"
#include "stereo/pfm.h"
#include "stereo/test_folder.h"
#include "stereo/truth_file.h"
#include "stereo/truth_score.h"

namespace stereo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Lets Qt pick the PNG layout, for kinds EncodeGreyPng cannot make, such as colour or alpha.
std::string Png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "png");
  return bytes.toStdString();
}

std::string GreyPng8(int width, int height, std::vector<std::uint16_t> values) {
  return EncodeGreyPng({width, height, values}, 8);
}

// Overwrites a big-endian number in the IHDR chunk (the CRC goes stale).
std::string WithHeaderNumber(std::string png, std::size_t at, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) png[at + k] = static_cast<char>(value >> (24 - 8 * k));
  return png;
}

TEST(KittiPng, StoresRoundedPositiveDisparitiesAndCountsTheRest) {
  // Each value takes one branch: 2.5 stores 640, 1/256 stores 1, 0 and -3 are not positive, inf is
  // skipped, 1/1024 rounds to 0, 300 gives 76800 past 65535, and 0.3 rounds 76.8 to 77.
  const DisparityField field{4, 2, {2.5f, 1.0f / 256, 0, -3, kInf, 1.0f / 1024, 300, 0.3f}};
  const KittiEncoding png = EncodeKittiPng(field);
  ASSERT_FALSE(png.bytes.empty());
  EXPECT_EQ(png.losses.not_positive, 3);  // 0, -3 and 1/1024, which rounds to 0
  EXPECT_EQ(png.losses.too_large, 1);     // 300 x 256 is past 65535
  EXPECT_EQ(png.bytes[24], 16);           // bit depth
  EXPECT_EQ(png.bytes[25], 0);            // greyscale

  const GreyPngRead grey = DecodeGreyPng(png.bytes, "d.png", 16, FieldSize{4, 2});
  ASSERT_EQ(grey.error, "");
  EXPECT_EQ(grey.picture.values, (std::vector<std::uint16_t>{640, 1, 0, 0, 0, 0, 0, 77}));

  const FieldRead back = DecodeKittiPng(png.bytes, "d.png", std::nullopt);
  ASSERT_EQ(back.error, "");
  // Every stored 0 reads back as infinity, so the lost values and the unknown one all come back as
  // inf, and 77 reads as 77/256 rather than 0.3.
  EXPECT_EQ(back.field.values,
            (std::vector<float>{2.5f, 1.0f / 256, kInf, kInf, kInf, kInf, kInf, 77.0f / 256}));
}

TEST(KittiPng, GivesTheScoresOfThePfmOfTheSameField) {
  // Values KITTI holds exactly: multiples of 1/256, and unknown pixels.
  DisparityField truth{9, 5, {}};
  DisparityField estimate{9, 5, {}};
  for (int k = 0; k < 45; ++k) {
    // Truth is unknown where k % 7 == 0, 7 pixels of 45; all other values are 1 plus a multiple of
    // 1/256 under 3, which both formats hold exactly.
    truth.values.push_back(k % 7 == 0 ? kInf : 1 + k * 37 % 512 / 256.0f);
    estimate.values.push_back(k % 5 == 0 ? kInf : 1 + k * 91 % 700 / 256.0f);
  }
  const FieldRead from_png = DecodeKittiPng(EncodeKittiPng(truth).bytes, "gt.png", std::nullopt);
  const PfmRead from_pfm = DecodePfm(EncodePfm(truth), "gt.pfm");
  ASSERT_EQ(from_png.error + from_pfm.error, "");
  EXPECT_EQ(from_png.field.values, from_pfm.field.values);
  const TruthScore a = ScoreAgainstTruth(estimate, from_png.field, 2);
  const TruthScore b = ScoreAgainstTruth(estimate, from_pfm.field, 2);
  // 38 is 45 less the 7 unknown truth pixels, so the estimate's own unknowns, at multiples of 5,
  // are still scored.
  EXPECT_EQ(a.scored, 38);
  EXPECT_EQ(a.scored, b.scored);
  EXPECT_EQ(a.bad_at, b.bad_at);
  EXPECT_EQ(a.error_sum, b.error_sum);
  EXPECT_EQ(a.squared_error_sum, b.squared_error_sum);
}

TEST(GreyPng, RefusesHostileAndWrongPicturesWithTheReason) {
  const std::string good = EncodeKittiPng({3, 2, {1, 2, 3, 4, 5, 6}}).bytes;
  QImage rgb(3, 2, QImage::Format_RGB32);
  rgb.fill(Qt::red);
  QImage alpha(3, 2, QImage::Format_Grayscale16);
  alpha.fill(0);
  // Converting to RGBA64 makes Qt write a 16-bit colour PNG with alpha, which the header check
  // names by its kind.
  std::string transparent = Png(alpha.convertToFormat(QImage::Format_RGBA64));
  std::string bad_crc = good;
  // Alters the pixel data, so the header still passes and only the chunk check can refuse it.
  bad_crc[good.size() - 20] ^= 0x55;  // inside the pixel data
  struct Case {
    std::string bytes;
    std::string reason;
  };
  // Reasons are matched as substrings; the second entry is a PFM header, refused by the signature
  // alone.
  const Case cases[] = {
      {"", "not a PNG file"},
      {"Pf\n3 2\n-1\n", "not a PNG file"},
      {good.substr(0, 20), "the file ends before the PNG header does"},
      {good.substr(0, good.size() - 30), "the file ends before the picture does"},
      {WithHeaderNumber(good, 8, 14), "the PNG header is damaged"},
      {WithHeaderNumber(good, 16, 0), "no usable width and height"},
      {WithHeaderNumber(good, 16, 0x80000000u), "no usable width and height"},
      {WithHeaderNumber(good, 16, 40000), "40000 x 2 pixels, larger than this program takes"},
      {WithHeaderNumber(WithHeaderNumber(good, 16, 9000), 20, 9000),
       "9000 x 9000 pixels, larger than this program takes"},
      {WithHeaderNumber(good, 16, 4),
       "Cannot use p.png: it holds 4 x 2 pixels, the left "
       "picture 3 x 2 pixels."},
      {GreyPng8(3, 2, {1, 2, 3, 4, 5, 6}), "a PNG of 8-bit greys, where 16-bit greys are needed"},
      {Png(rgb), "a PNG of 8-bit colours, where 16-bit greys are needed"},
      {transparent, "a PNG of 16-bit colours with transparency"},
      {bad_crc, "the PNG data is damaged"},
  };
  for (const Case& c : cases) {
    const GreyPngRead read = DecodeGreyPng(c.bytes, "p.png", 16, FieldSize{3, 2});
    // Every refusal must start by naming p.png, as either "Cannot read" or "Cannot use".
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << c.reason << " | " << read.error;
    EXPECT_TRUE(read.error.rfind("Cannot read p.png: ", 0) == 0 ||
                read.error.rfind("Cannot use p.png: ", 0) == 0)
        << read.error;
  }
}

TEST(Mask, TakesTheThreeMiddleburyValuesOnly) {
  const MaskRead good = DecodeMask(GreyPng8(2, 2, {255, 128, 0, 255}), "m.png", FieldSize{2, 2});
  ASSERT_EQ(good.error, "");
  EXPECT_EQ(good.mask.values, (std::vector<std::uint8_t>{255, 128, 0, 255}));
  EXPECT_EQ(DecodeMask(GreyPng8(2, 2, {255, 128, 0, 7}), "m.png", FieldSize{2, 2}).error,
            "Cannot read m.png: pixel (1, 1) is 7; a mask holds only 0 (no truth), 128 "
            "(occluded) and 255 (non-occluded).");
  // A 16-bit KITTI PNG of the right size is refused as a mask because of its bit depth.
  EXPECT_NE(DecodeMask(EncodeKittiPng({2, 2, {1, 1, 1, 1}}).bytes, "m.png", FieldSize{2, 2})
                .error.find("a PNG of 16-bit greys, where 8-bit greys are needed"),
            std::string::npos);
}

using TruthFileTest = FolderTest;

TEST_F(TruthFileTest, TheContentDecidesTheFormat) {
  const DisparityField field{2, 1, {1.5f, kInf}};
  // Named against their content.
  const std::string png = Write("gt.pfm", EncodeKittiPng(field).bytes);
  const std::string pfm = Write("gt.png", EncodePfm(field));
  for (const std::string& path : {png, pfm}) {
    const FieldRead read = ReadTruth(path, FieldSize{2, 1});
    ASSERT_EQ(read.error, "") << path;
    EXPECT_EQ(read.field.values, field.values) << path;
  }
  const std::string text = Write("gt.txt", "1.5 inf\n");
  EXPECT_EQ(ReadTruth(text, std::nullopt).error,
            "Cannot read " + text +
                ": neither a PFM nor a PNG file (a truth comes as a greyscale PFM or as KITTI's "
                "16-bit PNG).");
  EXPECT_EQ(ReadTruth(png, FieldSize{3, 1}).error,
            "Cannot use " + png + ": it holds 2 x 1 pixels, the left picture 3 x 1 pixels.");
  // A huge file with a sound header is refused from its header alone.
  const std::string big = Write("big.png", WithHeaderNumber(EncodeKittiPng(field).bytes, 16, 5));
  // Pads the file to 600 MiB; the header says 5 x 1, so the size refusal must come from the header
  // before the body is read. ReadMask, given a matching size, then fails on the depth instead.
  ASSERT_EQ(::truncate(big.c_str(), 600LL << 20), 0);
  EXPECT_EQ(ReadTruth(big, FieldSize{2, 1}).error,
            "Cannot use " + big + ": it holds 5 x 1 pixels, the left picture 2 x 1 pixels.");
  EXPECT_EQ(ReadMask(big, FieldSize{5, 1}).error.find("a PNG of 16-bit greys"),
            std::string("Cannot read " + big + ": ").size());
}

}  // namespace
}  // namespace stereo
