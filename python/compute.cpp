/*
 * Python entry points that run a stereo match. Each one converts and checks both pictures and its
 * settings while holding the interpreter lock, and releases the lock only for the matching itself.
 * It takes the lock back to build the numpy results. ComputeDense also returns a confidence field;
 * Compute returns disparities, block records and the map picture.
 */
#include "python/compute.h"

#include <cstring>

#include "python/arrays.h"
#include "stereo/disparity_job.h"

namespace stereo_python {
namespace {

// One record per block, packed: x, y and disparity as int32, accepted as bool.
py::array BlockArray(const std::vector<matching::BlockResult>& blocks) {
  py::list fields;
  // "=i4" is a 4-byte int in native order. The list form has no padding, so each record is 13
  // bytes, the layout the loop below writes field by field.
  for (const char* name : {"x", "y", "disparity"}) fields.append(py::make_tuple(name, "=i4"));
  fields.append(py::make_tuple("accepted", "?"));
  py::array array(py::dtype::from_args(fields),
                  std::vector<py::ssize_t>{py::ssize_t(blocks.size())});
  char* out = static_cast<char*>(array.mutable_data());
  for (const matching::BlockResult& b : blocks) {
    for (const std::int32_t value : {b.x, b.y, b.disparity}) {
      std::memcpy(out, &value, sizeof value);
      out += sizeof value;
    }
    *out++ = b.accepted ? 1 : 0;
  }
  return array;
}

// True or False, else TypeError naming the argument.
bool Flag(const py::handle& value, const char* name) {
  // Only True and False themselves pass this check, so 1, 0 or None raise TypeError rather than
  // being taken as truth values.
  if (!PyBool_Check(value.ptr())) {
    throw py::type_error(std::string(name) + " takes True or False (bool); got " +
                         std::string(py::str(py::type::handle_of(value).attr("__name__"))) + ".");
  }
  return value.ptr() == Py_True;
}

}  // namespace

Result ComputeDense(const py::handle& left, const py::handle& right,
                    const matching::DenseSettings& settings, const py::handle& threads) {
  const panels::PictureRef left_picture = PictureFromArray(left, "left");
  const panels::PictureRef right_picture = PictureFromArray(right, "right");
  const int thread_count = ThreadCount(threads);
  stereo::DisparityMap map;
  {
    // Released only after every argument has been read and copied into C++ objects. The lock is
    // taken back at the end of the scope, before the results become numpy arrays.
    py::gil_scoped_release unlocked;
    map = stereo::ComputeDenseDisparityMap(*left_picture, *right_picture, settings, thread_count);
  }
  return {ArrayFromField(map.pixels), BlockArray(map.blocks), ArrayFromPicture(map.map),
          ArrayFromField(map.confidence)};
}

Result Compute(const py::handle& left, const py::handle& right, const PixelSettings& settings,
               const py::handle& threads, const py::handle& no_work_limit) {
  const panels::PictureRef left_picture = PictureFromArray(left, "left");
  const panels::PictureRef right_picture = PictureFromArray(right, "right");
  const matching::SearchSettings search = ConvertPixelSettings(settings);
  const int thread_count = ThreadCount(threads);
  const stereo::MapSettings map_settings{search, thread_count,
                                         !Flag(no_work_limit, "no_work_limit")};
  stereo::DisparityMap map;
  {
    // Refused settings raise ValueError (std::invalid_argument) before any work.
    py::gil_scoped_release unlocked;
    map = stereo::ComputeMap(left_picture, right_picture, map_settings,
                             {"the left picture", "no_work_limit=True"});
  }
  return {ArrayFromField(map.pixels), BlockArray(map.blocks), ArrayFromPicture(map.map)};
}

}  // namespace stereo_python
