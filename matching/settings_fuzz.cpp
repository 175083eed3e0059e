// Feeds arbitrary texts to the setting conversion. Whatever is typed, the
// four parameters come out either refused with a reason or whole,
// non-negative and within 32 bits, with the rules of a run met.
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "matching/settings.h"

namespace {

// Splits the input into the four field texts at '\n'; the first byte picks
// the display factors.
matching::SettingTexts Fields(std::string_view input) {
  matching::SettingTexts texts;
  for (std::string& text : texts) {
    const std::size_t end = input.find('\n');
    text = std::string(input.substr(0, end));
    input = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);
  }
  return texts;
}

// A plain decimal number and nothing else: sign, digits, point, exponent.
bool PlainDecimal(const std::string& text) {
  std::size_t i = 0, digits = 0;
  auto digit_run = [&] {
    std::size_t n = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++n;
    return n;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  digits += digit_run();
  if (i < text.size() && text[i] == '.') ++i, digits += digit_run();
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (digit_run() == 0) return false;
  }
  return i == text.size();
}

// On a plain decimal number Val must agree with the C library's reading,
// except below the normal range, where Val gives 0.
void CheckAgainstStrtod(const std::string& text, double value) {
  if (!PlainDecimal(text)) return;
  const double expected = std::strtod(text.c_str(), nullptr);
  if (std::fabs(expected) < DBL_MIN && value == 0) return;
  if (value != expected) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_ALL, "C");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const int factor = 1 + data[0] % 30;
  const matching::SettingTexts texts = Fields(input.substr(1));

  for (const std::string& text : texts) {
    const double v = matching::Val(text);
    if (std::isnan(v)) std::abort();
    CheckAgainstStrtod(text, v);
  }
  const matching::SettingsConversion r = matching::ConvertSettings(texts, {factor, factor});
  if (!r.ok()) return 0;
  for (const std::string& text : texts) {
    if (matching::ReadLeadingNumber(text).length == 0) std::abort();
  }
  const matching::BlockParameters& p = r.parameters;
  if (p.bw < 1 || p.bh < 1 || p.rx < 1 || p.ry < 0) std::abort();
  return 0;
}
