#pragma once

#include <optional>
#include <string>

namespace stereo {

// The left camera's intrinsics, in pixels.
struct CameraMatrix {
  double fx = 0;
  double fy = 0;
  double cx = 0;
  double cy = 0;
};

// What this program takes from a Middlebury calib.txt: lines "key=value",
// such as "cam0=[3997.684 0 1176.728; 0 3997.684 1011.728; 0 0 1]",
// "doffs=131.111", "baseline=193.001", "width=2964", "height=1988",
// "ndisp=280". Other keys (cam1, vmin, vmax, ...) are passed over.
struct Calibration {
  int ndisp = 0;  // the disparities lie in [0, ndisp)
  std::optional<int> width;
  std::optional<int> height;
  std::optional<CameraMatrix> cam0;
  std::optional<double> baseline;  // millimetres
  double doffs = 0;                // the principal points' x offset, pixels
};

struct CalibrationRead {
  Calibration calibration;
  std::string error;  // "Cannot read <name>: line <n>: <reason>." and the like
};

// Every line must be blank or "key=value" (CRLF line ends are fine); ndisp
// must be given; a key given twice, or a value of a known key that does not
// parse, is refused with its line.
CalibrationRead ParseCalibration(const std::string& text, const std::string& name);
CalibrationRead ReadCalibration(const std::string& path);

}  // namespace stereo
