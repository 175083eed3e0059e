// Feeds arbitrary texts to the calib.txt reader. Whatever the text, it must
// hand back either a calibration whose numbers are all usable (ndisp and the
// sizes whole and within the picture limits, the focal lengths and the
// baseline positive, everything finite) or a reason naming the input.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "panels/picture_file.h"
#include "stereo/calibration.h"

namespace {

bool Side(int v) { return v >= 1 && v <= panels::kMaxPictureSide; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const stereo::CalibrationRead read = stereo::ParseCalibration(text, "input");
  if (!read.error.empty()) {
    if (read.error.rfind("Cannot read input: ", 0) != 0) std::abort();
    return 0;
  }
  const stereo::Calibration& c = read.calibration;
  if (!Side(c.ndisp) || (c.width && !Side(*c.width)) || (c.height && !Side(*c.height)) ||
      !std::isfinite(c.doffs) || (c.baseline && !(std::isfinite(*c.baseline) && *c.baseline > 0))) {
    std::abort();
  }
  if (c.cam0) {
    const stereo::CameraMatrix& m = *c.cam0;
    if (!(std::isfinite(m.fx) && m.fx > 0 && std::isfinite(m.fy) && m.fy > 0 &&
          std::isfinite(m.cx) && std::isfinite(m.cy))) {
      std::abort();
    }
  }
  return 0;
}
