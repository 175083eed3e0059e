/*
 * Converts between numpy arrays and the program's pictures, disparity fields and masks. Every
 * incoming array first passes Checked, which raises TypeError or ValueError naming the argument.
 * It is then copied element by element through Element, so any strides are read correctly.
 * Outgoing arrays are newly allocated in C order and filled row by row.
 */
#include "python/arrays.h"

#include <cstring>

#include "panels/picture_file.h"

namespace stereo_python {
namespace {

// The Python type name of the object, such as "list", for error messages.
std::string Described(const py::handle& object) {
  return py::str(py::type::handle_of(object).attr("__name__"));
}

// What an argument has to be: a dtype and H x W, or with colour_allowed also
// H x W x 3.
struct Expected {
  py::dtype dtype;
  bool colour_allowed;

  std::string Type() const {
    return "a numpy " + dtype.attr("name").cast<std::string>() + " array";
  }
  std::string Shape() const { return colour_allowed ? "H x W x 3 (RGB) or H x W (grey)" : "H x W"; }
};

// The array behind `object` once its type, dtype and number of dimensions
// are the expected ones, and its size one the program takes.
py::array Checked(const py::handle& object, const std::string& name, const Expected& expected) {
  // Checks run from type to dtype to shape to size. A non-array is therefore told so before its
  // dtype or shape is read.
  if (!py::isinstance<py::array>(object)) {
    throw py::type_error(name + " must be " + expected.Type() + ", " + expected.Shape() + "; got " +
                         Described(object) + ".");
  }
  const auto array = py::reinterpret_borrow<py::array>(object);
  // The dtype must match exactly, so int64 or float64 input is refused rather than converted.
  if (!array.dtype().equal(expected.dtype)) {
    throw py::type_error(name + " must be " + expected.Type() + "; got dtype " +
                         std::string(py::str(array.dtype())) + ".");
  }
  // A 3-D array passes only where colour is allowed and the last axis is exactly 3, so H x W x 4
  // is refused.
  const bool shape_ok =
      array.ndim() == 2 || (expected.colour_allowed && array.ndim() == 3 && array.shape(2) == 3);
  if (!shape_ok) {
    throw py::value_error(name + " must be " + expected.Shape() + "; got shape " +
                          std::string(py::str(array.attr("shape"))) + ".");
  }
  const py::ssize_t height = array.shape(0);
  const py::ssize_t width = array.shape(1);
  if (width < 1 || height < 1) {
    throw py::value_error(name + " is empty (shape " + std::string(py::str(array.attr("shape"))) +
                          ").");
  }
  // Bounded here, before the converters cast both sides to int.
  if (width > panels::kMaxPictureSide || height > panels::kMaxPictureSide ||
      width * height > panels::kMaxPicturePixels) {
    throw py::value_error(name + " is " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels, larger than this program takes.");
  }
  return array;
}

// Reads element (y, x[, c]) of any strides; memcpy, since a view may leave an
// element unaligned.
template <typename T>
T Element(const py::array& array, py::ssize_t y, py::ssize_t x, py::ssize_t c = 0) {
  // Strides are in bytes and can be negative or zero for reversed or broadcast views, so each
  // element's address is computed from them. c is ignored for 2-D arrays.
  const char* at = static_cast<const char*>(array.data()) + y * array.strides(0) +
                   x * array.strides(1) + (array.ndim() == 3 ? c * array.strides(2) : 0);
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

void PrepareNumpy() {
  try {
    py::module_::import("numpy");
  } catch (py::error_already_set& e) {
    // Only ImportError is reworded; any other Python error from the import propagates unchanged.
    if (!e.matches(PyExc_ImportError)) throw;
    const std::string python = py::str(py::module_::import("sys").attr("executable"));
    throw py::import_error(
        "stereo_disparity needs numpy, which " + python +
        " cannot import (the module was built for Python " PY_VERSION "): " + e.what());
  }
  // Loads pybind11's numpy API table now, while the import holds the interpreter lock.
  py::detail::npy_api::get();
}

panels::PictureRef PictureFromArray(const py::handle& object, const std::string& name) {
  const py::array array = Checked(object, name, {py::dtype::of<std::uint8_t>(), true});
  const int height = static_cast<int>(array.shape(0));
  const int width = static_cast<int>(array.shape(1));
  // A grey array is read at c = 0 only, and that value is repeated into all three channels.
  const bool grey = array.ndim() == 2;
  auto picture = std::make_shared<panels::Picture>(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t red = Element<std::uint8_t>(array, y, x, 0);
      picture->At(x, y) = grey ? panels::Rgb(red, red, red)
                               : panels::Rgb(red, Element<std::uint8_t>(array, y, x, 1),
                                             Element<std::uint8_t>(array, y, x, 2));
    }
  }
  return picture;
}

py::array_t<std::uint8_t> ArrayFromPicture(const panels::Picture& picture) {
  py::array_t<std::uint8_t> array(
      {py::ssize_t{picture.height}, py::ssize_t{picture.width}, py::ssize_t{3}});
  std::uint8_t* out = array.mutable_data();
  // Red comes from the low byte, green from the next and blue from bits 16 to 23, three bytes per
  // pixel in the order of pixels.
  for (const panels::Colour c : picture.pixels) {
    *out++ = static_cast<std::uint8_t>(c & 0xFF);
    *out++ = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    *out++ = static_cast<std::uint8_t>((c >> 16) & 0xFF);
  }
  return array;
}

stereo::DisparityField FieldFromArray(const py::handle& object, const std::string& name) {
  const py::array array = Checked(object, name, {py::dtype::of<float>(), false});
  stereo::DisparityField field;
  field.height = static_cast<int>(array.shape(0));
  field.width = static_cast<int>(array.shape(1));
  field.values.resize(std::size_t(field.width) * field.height);
  for (int y = 0; y < field.height; ++y) {
    for (int x = 0; x < field.width; ++x) field.At(x, y) = Element<float>(array, y, x);
  }
  return field;
}

py::array_t<float> ArrayFromField(const stereo::DisparityField& field) {
  py::array_t<float> array({py::ssize_t{field.height}, py::ssize_t{field.width}});
  // A bulk copy, since values are width x height floats row by row, matching the new array's C
  // order.
  std::memcpy(array.mutable_data(), field.values.data(), field.values.size() * sizeof(float));
  return array;
}

std::vector<bool> MaskFromArray(const py::handle& object, const std::string& name, int width,
                                int height) {
  const py::array array = Checked(object, name, {py::dtype::of<bool>(), false});
  // Rows are compared with height and columns with width, the shape the disparity field has.
  if (array.shape(0) != height || array.shape(1) != width) {
    throw py::value_error(name + " must be " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels like the disparities; got shape " +
                          std::string(py::str(array.attr("shape"))) + ".");
  }
  std::vector<bool> mask;
  mask.reserve(std::size_t(array.shape(0)) * array.shape(1));
  for (py::ssize_t y = 0; y < array.shape(0); ++y) {
    for (py::ssize_t x = 0; x < array.shape(1); ++x)
      mask.push_back(Element<std::uint8_t>(array, y, x) != 0);
  }
  return mask;
}

}  // namespace stereo_python
