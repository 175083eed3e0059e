/*
 * Tests the PFM writer and reader on bytes in memory, and ReadPfm on files. The expected pixel
 * bytes are built independently of the host's byte order, so the tests also cover big-endian
 * machines.
 */
#include "stereo/pfm.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "stereo/test_folder.h"

namespace stereo {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Lays out each float least significant byte first whatever the host's order, which is the order
// the "-1.0" scale declares.
std::string LittleEndian(std::initializer_list<float> values) {
  std::string bytes;
  for (float v : values) {
    unsigned char b[4];
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    for (int k = 0; k < 4; ++k) b[k] = static_cast<unsigned char>(bits >> (8 * k));
    bytes.append(reinterpret_cast<const char*>(b), 4);
  }
  return bytes;
}

TEST(Pfm, WritesRowsFromTheBottomUp) {
  // Two pixels across, three down: the top row is 1, 2, the bottom row 5, inf.
  const DisparityField field{2, 3, {1, 2, 3, 4, 5, kInf}};
  const std::string bytes = EncodePfm(field);
  // Rows go bottom first: 5, inf, then 3, 4, then the top row 1, 2.
  EXPECT_EQ(bytes, "Pf\n2 3\n-1.0\n" + LittleEndian({5, kInf, 3, 4, 1, 2}));

  const PfmRead back = DecodePfm(bytes, "map.pfm");
  ASSERT_EQ(back.error, "");
  EXPECT_EQ(back.field.width, 2);
  EXPECT_EQ(back.field.height, 3);
  EXPECT_EQ(back.field.values, field.values);
}

TEST(Pfm, ReadsBigEndianFilesAndFreeFormHeaders) {
  // Reversing each 4-byte group gives big-endian data, which the positive scale "1" declares. The
  // header's tokens are separated by mixed blanks and an empty line.
  std::string data = LittleEndian({1.5f, -2});
  for (std::size_t k = 0; k < data.size(); k += 4)
    std::swap(data[k], data[k + 3]), std::swap(data[k + 1], data[k + 2]);
  const PfmRead read = DecodePfm("Pf  1\t2\n\n 1\n" + data, "gt.pfm");
  ASSERT_EQ(read.error, "");
  // The picture is 1 wide and 2 high, and data rows go bottom first, so 1.5 is the bottom pixel
  // and the field reads -2, 1.5 from the top.
  EXPECT_EQ(read.field.values, (std::vector<float>{-2, 1.5f}));
}

TEST(Pfm, RefusesBrokenFilesWithTheReason) {
  const std::string one = LittleEndian({1});
  struct Case {
    std::string bytes;
    const char* reason;
  };
  // "20000 x 20000" passes the side limit but not the pixel count. "Pf\n1 1\n-1" has no blank
  // after the scale, so the data offset is 0 and the scale is refused.
  const Case cases[] = {
      {"", "not a greyscale PFM file"},
      {"P6\n1 1\n255\n", "not a greyscale PFM file"},
      {"PF\n1 1\n-1\n" + one + one + one, "a colour PFM"},
      {"Pf\n0 1\n-1\n", "no usable width and height"},
      {"Pf\n-1 1\n-1\n" + one, "no usable width and height"},
      {"Pf\n32768 1\n-1\n", "no usable width and height"},
      {"Pf\n1x 1\n-1\n" + one, "no usable width and height"},
      {"Pf\n20000 20000\n-1\n", "20000 x 20000 pixels, larger than this program takes"},
      {"Pf\n1 1\n0\n" + one, "no usable scale"},
      {"Pf\n1 1\nnan\n" + one, "no usable scale"},
      {"Pf\n1 1\n-1", "no usable scale"},
      {"Pf\n2 1\n-1\n" + one, "the pixel data holds 4 bytes where 2 x 1 pixels take 8"},
      {"Pf\n1 1\n-1\n" + one + "x", "the pixel data holds 5 bytes"},
  };
  for (const Case& c : cases) {
    const PfmRead read = DecodePfm(c.bytes, "gt.pfm");
    // rfind at position 0 checks that the error starts with the prefix.
    EXPECT_EQ(read.error.rfind("Cannot read gt.pfm: ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(c.reason), std::string::npos) << read.error;
  }
}

TEST(Pfm, AcceptsCrlfLineEndsAndCommentLines) {
  const std::string data = LittleEndian({1.5f, -2});
  // A CRLF header whose data starts with a line feed byte must still be
  // read from the right place: the data's length decides.
  const std::string lf_first = LittleEndian({std::bit_cast<float>(0x3F80000Au), 3});
  struct Case {
    std::string bytes;
    std::vector<float> values;
  };
  // In the second case, "\r\n" plus 8 data bytes is 9 bytes past the CR. Skipping only the CR
  // would leave 9 where 8 are needed, so both bytes are skipped and the data's own leading line
  // feed is kept.
  const Case cases[] = {
      {"Pf\r\n2 1\r\n-1.0\r\n" + data, {1.5f, -2}},
      {"Pf\r\n2 1\r\n-1.0\r\n" + lf_first, {std::bit_cast<float>(0x3F80000Au), 3}},
      {"Pf\n# written by a script\n2 1\n# little-endian\n-1\n" + data, {1.5f, -2}},
      {"Pf\r\n#comment\r\n2 #more\r\n1\r\n-1.0\r\n" + data, {1.5f, -2}},
  };
  for (const Case& c : cases) {
    const PfmRead read = DecodePfm(c.bytes, "gt.pfm");
    ASSERT_EQ(read.error, "") << c.bytes.substr(0, 20);
    EXPECT_EQ(read.field.values, c.values);
  }
}

using PfmFileTest = FolderTest;

TEST_F(PfmFileTest, JudgesTheHeaderBeforeReadingThePixels) {
  // 300 MiB that are never read: more than the reader takes at all, so only
  // the header can explain the refusal.
  const std::string big = Write("big.pfm", "Pf\n4 4\n-1\n");
  // Extends the file, mostly with zeros, to 300 MiB without writing them.
  ASSERT_EQ(::truncate(big.c_str(), 300LL << 20), 0);
  // The size check comes before the header's verdict, so the mismatch is named even though the
  // data length is also wrong.
  EXPECT_EQ(ReadPfm(big, FieldSize{2, 2}).error,
            "Cannot use " + big + ": it holds 4 x 4 pixels, the left picture 2 x 2 pixels.");
  // The header "Pf\n4 4\n-1\n" takes 10 bytes, so the data holds 300 MiB less 10.
  EXPECT_EQ(ReadPfm(big).error, "Cannot read " + big + ": the pixel data holds " +
                                    std::to_string((300LL << 20) - 10) +
                                    " bytes where 4 x 4 pixels take 64.");

  // With a CRLF header and one pixel, skipping the CR alone would leave 5 bytes, so the data
  // starts after the LF.
  const std::string good = Write("good.pfm", "Pf\r\n1 1\r\n-1\r\n" + LittleEndian({7}));
  const PfmRead read = ReadPfm(good, FieldSize{1, 1});
  ASSERT_EQ(read.error, "");
  EXPECT_EQ(read.field.values, std::vector<float>{7});
}

TEST(Pfm, NamesAMissingFile) {
  EXPECT_EQ(ReadPfm("/nonexistent/gt.pfm").error,
            "Cannot read /nonexistent/gt.pfm: No such file or directory.");
}

}  // namespace
}  // namespace stereo
