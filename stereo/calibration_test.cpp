/*
 * Checks the calib.txt reader three ways: a full file with CRLF line ends and keys it passes over,
 * a table of bad texts, and a path that cannot be opened. The bad texts go straight to
 * ParseCalibration. Each expected reason must appear in the error, and the error must start with
 * the name that was passed in. Only the last test goes through ReadCalibration and the file
 * system.
 */
#include "stereo/calibration.h"

#include <gtest/gtest.h>

namespace stereo {
namespace {

TEST(Calibration, ReadsAMiddleburyFile) {
  // Every key the reader keeps is set here, next to keys it must skip (cam1, vmin, dyavg and
  // others). The text ends in a blank CRLF line, which must not count as a bad line.
  const CalibrationRead read = ParseCalibration(
      "cam0=[3997.684 0 1176.728; 0 3997.684 1011.728; 0 0 1]\r\n"
      "cam1=[3997.684 0 1307.839; 0 3997.684 1011.728; 0 0 1]\r\n"
      "doffs=131.111\r\nbaseline=193.001\r\nwidth=2964\r\nheight=1988\r\nndisp=280\r\n"
      "isint=0\r\nvmin=31\r\nvmax=257\r\ndyavg=0.918\r\ndymax=1.516\r\n\r\n",
      "calib.txt");
  ASSERT_EQ(read.error, "");
  const Calibration& c = read.calibration;
  EXPECT_EQ(c.ndisp, 280);
  EXPECT_EQ(c.width, 2964);
  EXPECT_EQ(c.height, 1988);
  ASSERT_TRUE(c.cam0.has_value());
  EXPECT_DOUBLE_EQ(c.cam0->fx, 3997.684);
  EXPECT_DOUBLE_EQ(c.cam0->fy, 3997.684);
  EXPECT_DOUBLE_EQ(c.cam0->cx, 1176.728);
  EXPECT_DOUBLE_EQ(c.cam0->cy, 1011.728);
  EXPECT_EQ(c.baseline, 193.001);
  EXPECT_DOUBLE_EQ(c.doffs, 131.111);

  // The text begins with the three bytes EF BB BF, a UTF-8 byte order mark. It still parses, so
  // the mark is not taken as part of the first key.
  const CalibrationRead marked =
      ParseCalibration("\xEF\xBB\xBFndisp=64\ncam0=[4 0 1; 0 4 2; 0 0 1]\n", "calib.txt");
  ASSERT_EQ(marked.error, "");
  EXPECT_EQ(marked.calibration.ndisp, 64);
  EXPECT_TRUE(marked.calibration.cam0.has_value());

  // Spaces around '=' are allowed, and ndisp alone is enough. The optional fields stay empty
  // rather than taking zeros.
  const CalibrationRead least = ParseCalibration("ndisp = 64\n", "calib.txt");
  ASSERT_EQ(least.error, "");
  EXPECT_EQ(least.calibration.ndisp, 64);
  EXPECT_FALSE(least.calibration.cam0 || least.calibration.baseline || least.calibration.width);
}

TEST(Calibration, NamesTheLineThatDoesNotParse) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"", "it gives no ndisp (the number of disparities)"},
      {"width=10\n", "it gives no ndisp"},
      {"ndisp=64\nthis line\n", "line 2 is not key=value"},
      {"=5\nndisp=64\n", "line 1 is not key=value"},
      {"ndisp=64\n\nndisp=32\n", "line 3 gives ndisp again (first on line 1)"},
      {"ndisp=abc\n", "line 1: ndisp must be a whole number from 1 to 32767, not \"abc\""},
      {"ndisp=0\n", "line 1: ndisp must be a whole number"},
      {"ndisp=64.5\n", "line 1: ndisp must be a whole number"},
      {"ndisp=1e9\n", "line 1: ndisp must be a whole number"},
      {"ndisp=64\nwidth=-3\n", "line 2: width must be a whole number"},
      {"ndisp=64\nbaseline=0\n", "line 2: baseline must be a positive number of millimetres"},
      {"ndisp=64\ndoffs=nan\n", "line 2: doffs must be a number of pixels, not \"nan\""},
      {"ndisp=64\ncam0=[1 0 2; 0 1 3]\n",
       "line 2: cam0 must be a matrix [fx 0 cx; 0 fy cy; 0 0 1]"},
      {"ndisp=64\ncam0=[0 0 2; 0 1 3; 0 0 1]\n", "line 2: cam0 must be a matrix"},
      {"ndisp=64\ncam0=1 0 2; 0 1 3; 0 0 1\n", "line 2: cam0 must be a matrix"},
      {"ndisp=64\ncam0=[1 0 x; 0 1 3; 0 0 1]\n", "line 2: cam0 must be a matrix"},
  };
  for (const Case& c : cases) {
    const CalibrationRead read = ParseCalibration(c.text, "scene/calib.txt");
    // rfind with position 0 only looks for a match at the start, so it returns 0 exactly when the
    // error begins with the prefix.
    EXPECT_EQ(read.error.rfind("Cannot read scene/calib.txt: ", 0), 0u) << read.error;
    EXPECT_NE(read.error.find(c.message), std::string::npos) << c.text << " | " << read.error;
  }
}

// The reason after the name is the system's text for a file that does not exist, followed by a
// full stop.
TEST(Calibration, NamesAMissingFile) {
  EXPECT_EQ(ReadCalibration("/nonexistent/calib.txt").error,
            "Cannot read /nonexistent/calib.txt: No such file or directory.");
}

}  // namespace
}  // namespace stereo
