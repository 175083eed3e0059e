/*
 * Reads the number at the start of a typed text and turns the four setting texts into block
 * parameters in logical units. ReadLeadingNumber scans sign, digits, point and exponent by hand
 * and rebuilds them into a string for std::from_chars; OutOfRange settles results that do not fit
 * a double. ConvertSettings scales each reading by its axis factor, floors it, keeps its magnitude
 * and stops at the first refused text, quoting the pixel range from SmallestPixels and
 * LargestPixels.
 */
#include "matching/settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace matching {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Overflow or underflow of the conversion: decide which from the position of
// the first significant digit and the exponent.
double OutOfRange(std::string_view mantissa, long long exponent, bool negative) {
  long long point = static_cast<long long>(mantissa.find('.'));
  if (point < 0) point = static_cast<long long>(mantissa.size());
  // Index of the first non-zero digit.
  long long first = 0;
  while (first < static_cast<long long>(mantissa.size()) &&
         (mantissa[first] == '0' || mantissa[first] == '.')) {
    ++first;
  }
  // Zeros after the point lower the position: "0.0012e-400" gives 1 - 4 + 1 - 400 = -402, so zero;
  // "12e400" gives 2 + 400, so infinity.
  const long long magnitude = (first < point ? point - first : point - first + 1) + exponent;
  const double value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  return negative ? -value : value;
}

}  // namespace

LeadingNumber ReadLeadingNumber(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  // The sign is applied at the end, so from_chars never sees one.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  const std::size_t mantissa_start = i;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return {};
  std::string number(text.substr(mantissa_start, i - mantissa_start));
  const std::string mantissa = number;

  long long exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    std::size_t j = i + 1;
    bool exponent_negative = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) exponent_negative = text[j++] == '-';
    // A mark without digits after it is not taken: "5e" reads as 5 with length 1.
    if (j < text.size() && IsDigit(text[j])) {
      // Any mark becomes "e", the only one from_chars knows.
      number += 'e';
      if (exponent_negative) number += '-';
      for (; j < text.size() && IsDigit(text[j]); ++j) {
        number += text[j];
        // Capped so the sum cannot overflow; an exponent that large is past any double's range
        // anyway.
        if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[j] - '0');
      }
      if (exponent_negative) exponent = -exponent;
      i = j;
    }
  }

  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  (void)end;
  // from_chars leaves value untouched on this error.
  if (error == std::errc::result_out_of_range) return {OutOfRange(mantissa, exponent, negative), i};
  return {negative ? -value : value, i};
}

double Val(std::string_view text) { return ReadLeadingNumber(text).value; }

namespace {

constexpr std::int64_t kUnitsBeyondRange =
    std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;

std::string Quoted(const std::string& text) {
  constexpr std::size_t kShown = 24;
  return "\"" + (text.size() > kShown ? text.substr(0, kShown) + "..." : text) + "\"";
}

// The smallest number of pixels with at most three decimals that gives one
// unit at `factor`: "0.067" at 15, "1" at 1.
std::string SmallestPixels(int factor) {
  // Thousandths of a pixel, rounded up: at 2 this is 500, printed as "0.5".
  const std::int64_t thousandths = (1000 + std::int64_t{factor} - 1) / factor;
  if (thousandths % 1000 == 0) return std::to_string(thousandths / 1000);
  std::string digits = std::to_string(1000 + thousandths).substr(1);
  while (digits.back() == '0') digits.pop_back();
  return "0." + digits;
}

// The largest whole number of pixels whose units fit 32 bits at `factor`.
std::string LargestPixels(int factor) {
  // At 15: 2147483662 / 15 = 143165577, less one, whose 2147483640 units fit.
  return std::to_string((kUnitsBeyondRange + factor - 1) / factor - 1);
}

}  // namespace

SettingsConversion ConvertSettings(const SettingTexts& texts, panels::TwipsPerPixel factors) {
  SettingsConversion result;
  std::int32_t* const targets[4] = {&result.parameters.bw, &result.parameters.bh,
                                    &result.parameters.rx, &result.parameters.ry};
  const int field_factors[4] = {factors.x, factors.y, factors.x, factors.y};
  for (int k = 0; k < 4; ++k) {
    const bool zero_allowed = k == 3;  // no vertical search is a search
    // Returns a copy, so fields before the refused one keep their converted values.
    const auto refuse = [&](const std::string& problem, const std::string& hint = "") {
      result.refusal = std::string(kSettingLabels[k]) + " " + Quoted(texts[k]) + " " + problem +
                       ". Enter a number of pixels from " +
                       (zero_allowed ? "0" : SmallestPixels(field_factors[k])) + " to " +
                       LargestPixels(field_factors[k]) + hint + ".";
      result.refused_field = k;
      return result;
    };
    const std::string_view text = texts[k];
    const LeadingNumber number = ReadLeadingNumber(text);
    // "abc" or "" reads as 0, but whoever typed it did not mean 0; nor did
    // whoever typed "12,5" mean 12.
    if (number.length == 0) return refuse("is not a number");
    // "12,5" stops at the comma with a digit after it; "12," alone reads as 12.
    if (number.length + 1 < text.size() && text[number.length] == ',' &&
        IsDigit(text[number.length + 1])) {
      return refuse("has a decimal comma", ", with \".\" as the decimal point");
    }
    // Floored before the sign is dropped: "2.5" at 15 gives 37.5, then 37.
    const double units = std::floor(number.value * field_factors[k]);
    const double magnitude = std::fabs(units);
    // Negated so that an infinite reading such as "1e999" is refused too.
    if (!(magnitude <= std::numeric_limits<std::int32_t>::max())) return refuse("is too large");
    *targets[k] = static_cast<std::int32_t>(magnitude);
    // A fraction of a unit floors to 0: "0.05" at 15 gives 0.75, then 0.
    if (*targets[k] == 0 && !zero_allowed) return refuse("is too small");
  }
  return result;
}

}  // namespace matching
