#include "python/files.h"

#include <cmath>
#include <limits>

#include "cli/file_io.h"
#include "cli/pfm.h"
#include "panels/picture_file.h"
#include "python/arrays.h"

namespace stereo_python {
namespace {

void ThrowIfFailed(const std::string& error) {
  if (error.empty()) return;
  PyErr_SetString(PyExc_OSError, error.c_str());
  throw py::error_already_set();
}

std::string Size(const cli::DisparityField& field) {
  return std::to_string(field.width) + " x " + std::to_string(field.height) + " pixels";
}

}  // namespace

py::array_t<std::uint8_t> ReadPicture(const std::filesystem::path& path) {
  panels::PictureLoad load;
  {
    py::gil_scoped_release unlocked;
    load = panels::LoadPicture(path.string());
  }
  ThrowIfFailed(load.error);
  return ArrayFromPicture(*load.picture);
}

void WritePicture(const std::filesystem::path& path, const py::handle& picture) {
  const panels::PictureRef pixels = PictureFromArray(picture, "picture");
  std::string error;
  {
    py::gil_scoped_release unlocked;
    error = panels::SavePictureAs(*pixels, path.string());
  }
  ThrowIfFailed(error);
}

py::array_t<float> ReadPfm(const std::filesystem::path& path) {
  cli::PfmRead read;
  {
    py::gil_scoped_release unlocked;
    read = cli::ReadPfm(path.string());
  }
  ThrowIfFailed(read.error);
  return ArrayFromField(read.field);
}

void WritePfm(const std::filesystem::path& path, const py::handle& disparity) {
  const cli::DisparityField field = FieldFromArray(disparity, "disparity");
  std::string error;
  {
    py::gil_scoped_release unlocked;
    error = cli::WriteFileWhole(path.string(), cli::EncodePfm(field));
  }
  ThrowIfFailed(error);
}

Score ScoreDisparity(const py::handle& disparity, const py::handle& truth, double threshold,
                     const py::handle& mask) {
  if (!std::isfinite(threshold) || threshold < 0) {
    throw py::value_error("threshold must be a finite number of pixels, 0 or more (got " +
                          std::string(py::repr(py::float_(threshold))) + ").");
  }
  const cli::DisparityField estimate = FieldFromArray(disparity, "disparity");
  cli::DisparityField known = FieldFromArray(truth, "truth");
  if (known.width != estimate.width || known.height != estimate.height) {
    throw py::value_error("truth is " + Size(known) + ", disparity " + Size(estimate) + ".");
  }
  if (!mask.is_none()) {
    const std::vector<bool> scored = MaskFromArray(mask, "mask", known.width, known.height);
    for (std::size_t k = 0; k < scored.size(); ++k) {
      if (!scored[k]) known.values[k] = std::numeric_limits<float>::infinity();
    }
  }
  return {cli::ScoreAgainstTruth(estimate, known, threshold), threshold};
}

}  // namespace stereo_python
