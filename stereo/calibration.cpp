/*
 * Reads a calibration file of key=value lines into a Calibration. ReadCalibration loads at most
 * kMaxBytes and hands the text to ParseCalibration. That function trims each line, refuses
 * malformed and repeated keys, and parses the keys it knows with the helpers above; other keys are
 * accepted and ignored. Any refusal returns a fresh CalibrationRead whose message names the file
 * and the line, so values parsed before the error are not returned. ndisp is the one key whose
 * absence fails the read.
 */
#include "stereo/calibration.h"

#include <charconv>
#include <cmath>
#include <map>
#include <sstream>
#include <string_view>
#include <vector>

#include "panels/picture_file.h"
#include "stereo/file_io.h"

namespace stereo {
namespace {

// Upper limit on the file size passed to ReadFileWhole.
constexpr std::size_t kMaxBytes = 64 * 1024;

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  // Only spaces, tabs and CR are trimmed; for example, "  ndisp=64\r" becomes "ndisp=64".
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool ParseNumber(const std::string& text, double& value) {
  const char* end = text.data() + text.size();
  // from_chars does not accept a leading '+', so one is skipped: "+3" parses as 3, but "++3" still
  // fails.
  const char* start = text.data() + (text.size() > 0 && text[0] == '+');
  const auto [stop, error] = std::from_chars(start, end, value);
  // The whole text must be consumed and the value finite, so "12px", "inf" and "nan" are refused.
  return error == std::errc() && stop == end && std::isfinite(value);
}

bool ParseWhole(const std::string& text, int& value) {
  double number = 0;
  // Must be whole and from 1 to kMaxPictureSide: "64.0" is accepted as 64, while "64.5" and "0"
  // are refused.
  if (!ParseNumber(text, number) || number != std::floor(number) || number < 1 ||
      number > panels::kMaxPictureSide) {
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

// "[fx 0 cx; 0 fy cy; 0 0 1]": three rows of three numbers.
bool ParseMatrix(const std::string& text, CameraMatrix& m) {
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') return false;
  std::vector<std::vector<double>> rows(1);
  std::istringstream cells(text.substr(1, text.size() - 2));
  std::string cell;
  while (cells >> cell) {
    // The loop runs while start <= size, so a cell ending in ';' still opens a new row. For
    // example, "[1 0 2; 0 3 4; 0 0 1]" gives three rows of three.
    for (std::size_t start = 0; start <= cell.size();) {
      const std::size_t semicolon = std::min(cell.find(';', start), cell.size());
      if (semicolon > start) {
        double v = 0;
        if (!ParseNumber(cell.substr(start, semicolon - start), v)) return false;
        rows.back().push_back(v);
      }
      if (semicolon < cell.size()) rows.emplace_back();
      start = semicolon + 1;
    }
  }
  if (rows.size() != 3) return false;
  for (const auto& row : rows) {
    if (row.size() != 3) return false;
  }
  // Only fx, fy, cx and cy are kept; the other cells must be numbers but are not compared with 0
  // or 1.
  m = {rows[0][0], rows[1][1], rows[0][2], rows[1][2]};
  // m is written even when this returns false; the caller stores it only when it returns true.
  return m.fx > 0 && m.fy > 0;
}

}  // namespace

CalibrationRead ParseCalibration(const std::string& text, const std::string& name) {
  CalibrationRead result;
  Calibration& c = result.calibration;
  const auto failure = [&name](const std::string& reason) {
    return CalibrationRead{{}, "Cannot read " + name + ": " + reason + "."};
  };
  std::map<std::string, int> seen;  // key -> line
  // A UTF-8 byte order mark, which some editors put first, is no part of a key.
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  // A byte order mark is stripped only at the very start of the text.
  std::istringstream lines(text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size())
                                                            : text);
  std::string raw;
  // number counts every raw line, blank ones included, so the line numbers in messages match the
  // file.
  for (int number = 1; std::getline(lines, raw); ++number) {
    const std::string where = "line " + std::to_string(number);
    const std::string line = Trimmed(raw);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    // An '=' in the first position means an empty key.
    if (equals == std::string::npos || equals == 0) {
      return failure(where + " is not key=value");
    }
    const std::string key = Trimmed(line.substr(0, equals));
    const std::string value = Trimmed(line.substr(equals + 1));
    // Repeats are detected on the trimmed key, including keys that are otherwise ignored.
    if (const auto [first, inserted] = seen.emplace(key, number); !inserted) {
      return failure(where + " gives " + key + " again (first on line " +
                     std::to_string(first->second) + ")");
    }
    const auto refuse = [&](const std::string& wanted) {
      return failure(where + ": " + key + " must be " + wanted + ", not \"" + value + "\"");
    };
    const std::string whole = "a whole number from 1 to " + std::to_string(panels::kMaxPictureSide);
    if (key == "ndisp") {
      if (!ParseWhole(value, c.ndisp)) return refuse(whole);
    } else if (key == "width" || key == "height") {
      int side = 0;
      if (!ParseWhole(value, side)) return refuse(whole);
      (key == "width" ? c.width : c.height) = side;
    } else if (key == "cam0") {
      CameraMatrix m;
      if (!ParseMatrix(value, m)) {
        return refuse("a matrix [fx 0 cx; 0 fy cy; 0 0 1] with positive focal lengths");
      }
      c.cam0 = m;
    } else if (key == "baseline") {
      double b = 0;
      if (!ParseNumber(value, b) || b <= 0) return refuse("a positive number of millimetres");
      c.baseline = b;
    } else if (key == "doffs") {
      // doffs can be any finite number, including zero and negative values.
      if (!ParseNumber(value, c.doffs)) return refuse("a number of pixels");
    }
  }
  // ParseWhole stores only values of 1 or more, so a zero here is the value the Calibration was
  // built with, taken to mean no ndisp line.
  if (c.ndisp == 0) return failure("it gives no ndisp (the number of disparities)");
  return result;
}

CalibrationRead ReadCalibration(const std::string& path) {
  const FileRead file = ReadFileWhole(path, kMaxBytes);
  // A read failure returns ReadFileWhole's message unchanged.
  if (!file.error.empty()) return {{}, file.error};
  // The path also serves as the name quoted in parse messages.
  return ParseCalibration(file.bytes, path);
}

}  // namespace stereo
