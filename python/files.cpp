/*
 * Wraps the stereo library's file readers, writers and truth scoring for Python. Each function
 * converts any Python input while holding the interpreter lock, then releases the lock only around
 * the file work inside a scoped block. With the lock held again, ThrowIfFailed turns a non-empty
 * error string into OSError before any result is turned back into a numpy array or dict. ReadScene
 * adds a folder test; ScoreDisparity adds threshold and size checks and applies the optional mask.
 */
#include "python/files.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>

#include "panels/picture_file.h"
#include "python/arrays.h"
#include "stereo/calibration.h"
#include "stereo/file_io.h"
#include "stereo/mask.h"
#include "stereo/middlebury.h"
#include "stereo/pfm.h"
#include "stereo/printable.h"

namespace stereo_python {

using namespace pybind11::literals;

namespace {

// An empty reason means success. Otherwise the Python error indicator is set, and
// error_already_set carries that OSError out through pybind11 to the caller.
void ThrowIfFailed(const std::string& error) {
  if (error.empty()) return;
  // The reason may quote a file name or what a file holds.
  PyErr_SetString(PyExc_OSError, stereo::Printable(error).c_str());
  throw py::error_already_set();
}

// An empty path stands for a file the scene does not have and becomes None.
py::object PathOrNone(const std::string& path) {
  return path.empty() ? py::object(py::none()) : py::object(py::str(path));
}

std::string Size(const stereo::DisparityField& field) {
  return std::to_string(field.width) + " x " + std::to_string(field.height) + " pixels";
}

}  // namespace

py::array_t<std::uint8_t> ReadPicture(const std::filesystem::path& path) {
  panels::PictureLoad load;
  {
    // The lock is released only around decoding; `load` is read after the block ends, so no Python
    // object is touched unlocked.
    py::gil_scoped_release unlocked;
    load = panels::LoadPicture(path.string(), panels::PngDecoder::kFast);
  }
  ThrowIfFailed(load.error);
  // The picture is dereferenced only after ThrowIfFailed has returned, that is, when the error was
  // empty.
  return ArrayFromPicture(*load.picture);
}

void WritePicture(const std::filesystem::path& path, const py::handle& picture) {
  // The array is converted while the lock is held because it reads a Python object; only the
  // converted pixels are used unlocked.
  const panels::PictureRef pixels = PictureFromArray(picture, "picture");
  std::string error;
  {
    py::gil_scoped_release unlocked;
    error = panels::SavePictureAs(*pixels, path.string());
  }
  ThrowIfFailed(error);
}

py::array_t<float> ReadPfm(const std::filesystem::path& path) {
  stereo::PfmRead read;
  {
    py::gil_scoped_release unlocked;
    read = stereo::ReadPfm(path.string());
  }
  ThrowIfFailed(read.error);
  return ArrayFromField(read.field);
}

void WritePfm(const std::filesystem::path& path, const py::handle& disparity) {
  // Converted with the lock held, for the same reason as in WritePicture; the encoding and the
  // write then run unlocked.
  const stereo::DisparityField field = FieldFromArray(disparity, "disparity");
  std::string error;
  {
    py::gil_scoped_release unlocked;
    error = stereo::WriteFileWhole(path.string(), stereo::EncodePfm(field));
  }
  ThrowIfFailed(error);
}

py::array_t<std::uint8_t> ReadMask(const std::filesystem::path& path) {
  stereo::MaskRead read;
  {
    py::gil_scoped_release unlocked;
    read = stereo::ReadMask(path.string(), std::nullopt);
  }
  ThrowIfFailed(read.error);
  const stereo::Mask& mask = read.mask;
  // The shape is rows then columns (H x W), and the mask's values are copied in their stored
  // order.
  py::array_t<std::uint8_t> array({mask.height, mask.width});
  std::copy(mask.values.begin(), mask.values.end(), array.mutable_data());
  return array;
}

py::dict ReadScene(const std::filesystem::path& path) {
  const std::string dir = path.string();
  bool folder = false;
  stereo::SceneFiles files;
  stereo::CalibrationRead calibration;
  {
    py::gil_scoped_release unlocked;
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as false instead of throwing
    // while the lock is released.
    folder = std::filesystem::is_directory(path, error);
    if (folder) {
      files = stereo::FilesOf(dir);
      calibration = stereo::ReadCalibration(files.calibration);
    }
  }
  // Raising needs the lock, so the folder test is reported here, after the unlocked block.
  if (!folder) ThrowIfFailed("Cannot read " + dir + ": it is not a folder.");
  py::object ndisp = py::none();
  // A calibration that cannot be read does not fail the call; ndisp just stays None.
  if (calibration.error.empty()) ndisp = py::int_(calibration.calibration.ndisp);
  return py::dict("name"_a = files.name, "left"_a = files.left, "right"_a = files.right,
                  "calibration"_a = files.calibration, "truth"_a = PathOrNone(files.truth),
                  "mask"_a = PathOrNone(files.mask), "ndisp"_a = ndisp);
}

Score ScoreDisparity(const py::handle& disparity, const py::handle& truth, double threshold,
                     const py::handle& mask) {
  // NaN fails isfinite, so threshold=nan and threshold=-1 both raise before any array is
  // converted.
  if (!std::isfinite(threshold) || threshold < 0) {
    throw py::value_error("threshold must be a finite number of pixels, 0 or more (got " +
                          std::string(py::repr(py::float_(threshold))) + ").");
  }
  const stereo::DisparityField estimate = FieldFromArray(disparity, "disparity");
  // Not const, because the mask below overwrites the truth of pixels it leaves out.
  stereo::DisparityField known = FieldFromArray(truth, "truth");
  // Sizes must match exactly; for example, 640 x 480 against 640 x 481 raises with both sizes
  // named.
  if (known.width != estimate.width || known.height != estimate.height) {
    throw py::value_error("truth is " + Size(known) + ", disparity " + Size(estimate) + ".");
  }
  if (!mask.is_none()) {
    const std::vector<bool> scored = MaskFromArray(mask, "mask", known.width, known.height);
    for (std::size_t k = 0; k < scored.size(); ++k) {
      // An infinite truth makes the pixel count as having no known truth, so ScoreAgainstTruth
      // leaves it out.
      if (!scored[k]) known.values[k] = std::numeric_limits<float>::infinity();
    }
  }
  // The threshold travels with the figures, so Score.threshold and str() report the value actually
  // used.
  return {stereo::ScoreAgainstTruth(estimate, known, threshold), threshold};
}

}  // namespace stereo_python
