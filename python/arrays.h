#pragma once

// numpy arrays in and out: pictures as uint8 RGB or grey, disparities as float32.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <string>
#include <vector>

#include "panels/panels.h"
#include "stereo/pfm.h"

namespace stereo_python {

namespace py = pybind11;

// Imports numpy and sets up what pybind11 keeps of it, once, while the
// module's import holds the interpreter: done lazily by the first call
// instead, several threads' first calls could wait on each other for ever.
// ImportError naming this interpreter when numpy cannot be imported.
void PrepareNumpy();

// A uint8 array H x W x 3 (red, green, blue) or H x W (grey: equal red, green
// and blue), any strides, copied. TypeError for another type or dtype,
// ValueError for another shape or a size the picture loader would refuse;
// `name` names the argument in the message.
panels::PictureRef PictureFromArray(const py::handle& array, const std::string& name);

// uint8 H x W x 3, red, green, blue.
py::array_t<std::uint8_t> ArrayFromPicture(const panels::Picture& picture);

// A float32 array H x W, any strides, copied; errors as for pictures.
stereo::DisparityField FieldFromArray(const py::handle& array, const std::string& name);

// float32 H x W, top row first.
py::array_t<float> ArrayFromField(const stereo::DisparityField& field);

// A bool array of `width` x `height`, any strides, row by row.
std::vector<bool> MaskFromArray(const py::handle& array, const std::string& name, int width,
                                int height);

}  // namespace stereo_python
