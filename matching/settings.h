#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "matching/search.h"
#include "panels/panels.h"

namespace matching {

// The number at the start of a text, the way a user types it into a field:
// leading blanks skipped, an optional sign, digits with "." as the decimal
// point in every locale, an optional exponent (e, E, d or D); reading stops
// at the first character that cannot continue the number, and a text that
// does not start with one reads as 0. Magnitudes beyond a double give
// +-infinity or 0.
double Val(std::string_view text);

// The same reading, with the number of characters it took: 0 when the text
// does not start with a number.
struct LeadingNumber {
  double value = 0;
  std::size_t length = 0;
};
LeadingNumber ReadLeadingNumber(std::string_view text);

// Field texts in the order block width, block height, H deviation, V deviation.
using SettingTexts = std::array<std::string, 4>;

// The four settings as the window's labels name them, in the same order.
inline constexpr std::array<std::string_view, 4> kSettingLabels = {
    "Block Width (px):", "Block Height (px):", "H Deviation (px):", "V Deviation (px):"};

struct SettingsConversion {
  BlockParameters parameters;
  std::string refusal;     // empty when the settings can run; otherwise why not
  int refused_field = -1;  // the refused text's place in SettingTexts
  bool ok() const { return refusal.empty(); }
};

// Each text is read with Val, multiplied by its factor (x for widths, y for
// heights) in double precision, floored and then made positive. A run needs a
// number at the start of every text (not followed by a decimal comma), a block
// width, block height and H deviation of at least one unit, and every value
// within 32 bits. The first text that breaks this is refused with a message
// that names the field by its label, quotes the text and gives the accepted
// range in pixels:
//   Block Width (px): "0" is too small. Enter a number of pixels from 0.067 to 143165576.
SettingsConversion ConvertSettings(const SettingTexts& texts, panels::TwipsPerPixel factors);

}  // namespace matching
