/*
 * Checks the Python numbers for a run and converts them to engine settings. Each of the four block
 * settings is turned into text: an int becomes its decimal digits, and a float or float-like
 * object becomes its repr. matching::ConvertSettings then parses those texts with the
 * units-per-pixel factor and applies its own limits. Type errors are raised here. Value errors
 * come from the whole-number range checks here or from the conversion's refusal. bool is refused
 * everywhere, although Python treats it as an int.
 */
#include "python/pixel_settings.h"

#include <algorithm>
#include <thread>

namespace stereo_python {
namespace {

// PyIndex_Check also accepts objects with __index__, such as numpy integers; bool is excluded.
bool IsWholeNumber(const py::handle& value) {
  return PyIndex_Check(value.ptr()) && !PyBool_Check(value.ptr());
}

std::string TypeName(const py::handle& value) {
  return py::str(py::type::handle_of(value).attr("__name__"));
}

// Decimal digits for a whole number, the shortest text that reads back as
// the same double for any other real number.
std::string SettingText(const py::handle& value, const char* name) {
  // Goes through int() first, so a numpy integer 7 also becomes "7".
  if (IsWholeNumber(value)) return py::str(py::int_(py::reinterpret_borrow<py::object>(value)));
  // repr gives the shortest text that reads back as the same double; for example, 0.1 gives "0.1".
  if (!PyBool_Check(value.ptr()) && PyFloat_Check(value.ptr())) return py::repr(value);
  // Any other object with __float__ is first made a Python float, so its text is that float's
  // repr.
  if (!PyBool_Check(value.ptr()) && py::hasattr(value, "__float__")) {
    return py::repr(py::float_(py::reinterpret_borrow<py::object>(value)));
  }
  throw py::type_error(std::string(name) + " takes a number of pixels (int or float); got " +
                       TypeName(value) + ".");
}

// A whole number within [low, high], else TypeError or ValueError naming it.
long long WholeNumberIn(const py::handle& value, const char* name, long long low, long long high,
                        const char* meaning) {
  if (!IsWholeNumber(value)) {
    throw py::type_error(std::string(name) + " takes a whole number (int); got " + TypeName(value) +
                         ".");
  }
  const py::int_ number = py::reinterpret_borrow<py::object>(value);
  // The comparison is done on Python ints, so an out-of-range value like 10**30 is refused before
  // the cast below could overflow.
  const bool within = number >= py::int_(low) && number <= py::int_(high);
  if (!within) {
    throw py::value_error(std::string(name) + " must be from " + std::to_string(low) + " to " +
                          std::to_string(high) + meaning + " (got " +
                          std::string(py::repr(number)) + ").");
  }
  // Cast only after the range check, so the value fits in long long.
  return number.cast<long long>();
}

}  // namespace

int UnitsPerPixel(const py::handle& value) {
  return static_cast<int>(
      WholeNumberIn(value, "units_per_pixel", 1, panels::kMaxTwipsPerPixel, ""));
}

int ThreadCount(const py::handle& value) {
  const auto threads = static_cast<int>(
      WholeNumberIn(value, "threads", 0, matching::kMaxThreads, ", 0 for every core"));
  if (threads > 0) return threads;
  // hardware_concurrency may return 0 when the count is unknown; the clamp lifts that to 1 and
  // caps it at kMaxThreads.
  return static_cast<int>(
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, matching::kMaxThreads));
}

matching::SearchSettings ConvertPixelSettings(const PixelSettings& settings) {
  // All four texts are built before the factor is checked, so a wrong setting type is reported
  // before a bad units_per_pixel.
  const matching::SettingTexts texts = {SettingText(settings.block_width, "block_width"),
                                        SettingText(settings.block_height, "block_height"),
                                        SettingText(settings.h_deviation, "h_deviation"),
                                        SettingText(settings.v_deviation, "v_deviation")};
  const int factor = UnitsPerPixel(settings.units_per_pixel);
  // The same factor is used for both axes.
  const panels::TwipsPerPixel factors{factor, factor};
  const matching::SettingsConversion conversion = matching::ConvertSettings(texts, factors);
  // The conversion's refusal text is passed on unchanged.
  if (!conversion.ok()) throw py::value_error(conversion.refusal);
  return {conversion.parameters, factors};
}

}  // namespace stereo_python
