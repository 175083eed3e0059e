// Writes small sound inputs for the fuzz targets of this folder, one folder
// per target: fuzz-seeds OUT makes OUT/kitti_png_fuzz/, OUT/mask_fuzz/ and
// OUT/calibration_fuzz/.
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <string>

#include "stereo/grey_png.h"
#include "stereo/kitti_png.h"

namespace {

// Creates the parent folders first, so neither OUT nor a target's folder needs to exist.
void Write(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string MaskPng() {
  // 15 values cycling through 255, 128 and 0, the only values the mask reader takes, stored as an
  // 8-bit grey PNG.
  stereo::GreyPicture mask{5, 3, std::vector<std::uint16_t>(15)};
  const std::uint16_t values[] = {255, 128, 0};
  for (int k = 0; k < 15; ++k) mask.values[k] = values[k % 3];
  return stereo::EncodeGreyPng(mask, 8);
}

}  // namespace

// Exits with 2 and a usage line unless exactly one output folder is given.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz-seeds OUT\n";
    return 2;
  }
  const std::filesystem::path out = argv[1];
  const float inf = std::numeric_limits<float>::infinity();
  // The infinity is stored as an unknown pixel, 0, while the finite values are stored as non-zero
  // multiples, so one seed holds both kinds of pixel.
  Write(out / "kitti_png_fuzz/3x2.png",
        stereo::EncodeKittiPng({3, 2, {1.5f, inf, 200, 0.25f, 7, 12.75f}}).bytes);
  Write(out / "kitti_png_fuzz/1x1.png", stereo::EncodeKittiPng({1, 1, {2}}).bytes);
  Write(out / "mask_fuzz/5x3.png", MaskPng());
  Write(out / "calibration_fuzz/calib.txt",
        "cam0=[3997.684 0 1176.728; 0 3997.684 1011.728; 0 0 1]\n"
        "cam1=[3997.684 0 1307.839; 0 3997.684 1011.728; 0 0 1]\n"
        "doffs=131.111\nbaseline=193.001\nwidth=2964\nheight=1988\nndisp=280\nisint=0\n"
        "vmin=31\nvmax=257\ndyavg=0.918\ndymax=1.516\n");
  // A calibration seed with CR LF line ends and only a few keys.
  Write(out / "calibration_fuzz/crlf.txt", "ndisp=64\r\nwidth=411\r\nheight=323\r\n");
  return 0;
}
