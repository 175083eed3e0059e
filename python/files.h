#pragma once

// Picture and PFM files, and scores against a ground truth, for numpy arrays.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <filesystem>

#include "stereo/truth_score.h"

namespace stereo_python {

namespace py = pybind11;

// Files that cannot be read or written raise OSError with the file and the reason.
py::array_t<std::uint8_t> ReadPicture(const std::filesystem::path& path);
void WritePicture(const std::filesystem::path& path, const py::handle& picture);
py::array_t<float> ReadPfm(const std::filesystem::path& path);
void WritePfm(const std::filesystem::path& path, const py::handle& disparity);

// A Middlebury mask (8-bit grey PNG of 0, 128 and 255) as uint8 H x W.
py::array_t<std::uint8_t> ReadMask(const std::filesystem::path& path);

// The files of a scene folder as disparity-map --middlebury takes them, in a
// dict: name, left, right, calibration (paths, present or not), truth and
// mask (None when absent) and ndisp (from calib.txt, None when it cannot be
// read). OSError when `path` is not a folder.
py::dict ReadScene(const std::filesystem::path& path);

// The figures disparity-map --truth prints, with the threshold they used.
struct Score {
  stereo::TruthScore figures;
  double threshold = 2.0;
};

// Pixels where `mask` is False are left out, as if their truth were unknown.
Score ScoreDisparity(const py::handle& disparity, const py::handle& truth, double threshold,
                     const py::handle& mask);

}  // namespace stereo_python
