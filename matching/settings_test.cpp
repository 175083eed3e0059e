/*
 * Checks how setting texts are read as numbers and turned into block parameters. Val gives the
 * value of the number at the start of a text, and ReadLeadingNumber gives how many characters that
 * number took. ConvertSettings takes four texts in the order block width, block height, horizontal
 * deviation and vertical deviation. It scales the first and third by the x factor and the others
 * by the y factor. It then returns the parameters, or refuses with a message that names the field,
 * quotes the text and states the accepted range.
 */
#include "matching/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace matching {
namespace {

TEST(Val, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
  // Leading blanks are skipped, and a sign counts only when a digit or a point follows it at once,
  // so "- 3" gives 0. Reading stops at the first character that cannot continue the number: "12px"
  // and "1 2" give 12 and 1, and "12,5" gives 12. A 'd' marks an exponent as 'e' does, so "2d1" is
  // 20, while an exponent with no digits, as in "1e-", is left out.
  const Case cases[] = {
      {"12", 12},       {"12.7", 12.7},
      {"-12.7", -12.7}, {"+3", 3},
      {"12px", 12},     {"  12", 12},
      {"\t7", 7},       {"abc", 0},
      {"", 0},          {"12,5", 12},
      {".5", 0.5},      {"5.", 5},
      {"-.25", -0.25},  {"1e3", 1000},
      {"1E+2x", 100},   {"2d1", 20},
      {"1e", 1},        {"1e-", 1},
      {"- 3", 0},       {"1 2", 1},
      {"\xd9\xa3", 0},  // an Arabic-Indic digit is not a digit here
      {"1e-400", 0},    {"0.000e999999999999", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Val(c.text), c.value) << '"' << c.text << '"';
  // Overflow gives an infinity with the number's sign rather than a failure, even for ten thousand
  // digits with no exponent; a digit after five hundred zeros underflows to 0.
  EXPECT_EQ(Val("1e400"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Val("-1e99999999999999999999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(Val(std::string(10000, '9')), std::numeric_limits<double>::infinity());
  EXPECT_EQ(Val("0." + std::string(500, '0') + "1"), 0.0);
}

TEST(ReadLeadingNumber, CountsWhatTheNumberTook) {
  struct Case {
    const char* text;
    std::size_t length;
  };
  // The length counts the skipped leading blanks ("  12px" takes 4) and stops before an exponent
  // marker with no digits after it ("1e+" takes 1, "2d-1," takes 4); " -" and "." take nothing.
  const Case cases[] = {{"", 0},    {"abc", 0},    {" -", 0},      {".", 0},
                        {"12", 2},  {"  12px", 4}, {"-1.5e3x", 6}, {"1e", 1},
                        {"1e+", 1}, {"2d-1,", 4},  {"12,5", 2},    {"1e999999", 8}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLeadingNumber(c.text).length, c.length) << '"' << c.text << '"';
  }
}

TEST(ConvertSettings, FloorsThenTakesTheMagnitude) {
  struct Case {
    SettingTexts texts;
    BlockParameters expected;
  };
  // Each text is multiplied by its factor, floored, then made positive: "12.7" at 15 is 190.5,
  // floored to 190, while "-12.7" is -190.5, floored to -191, giving 191; "-0.01" is -0.15,
  // floored to -1, giving 1.
  const Case cases[] = {
      {{"12", "12", "18", "1"}, {180, 180, 270, 15}},
      {{"12.7", "-12.7", "12px", "0"}, {190, 191, 180, 0}},
      {{"0.1", "-0.01", "1", "0"}, {1, 1, 15, 0}},
      {{" 12", "12 px", "-18", "-0"}, {180, 180, 270, 0}},
  };
  for (const Case& c : cases) {
    const SettingsConversion r = ConvertSettings(c.texts, {15, 15});
    ASSERT_TRUE(r.ok()) << r.refusal;
    EXPECT_EQ(r.parameters.bw, c.expected.bw);
    EXPECT_EQ(r.parameters.bh, c.expected.bh);
    EXPECT_EQ(r.parameters.rx, c.expected.rx);
    EXPECT_EQ(r.parameters.ry, c.expected.ry);
  }
  // With factors {12, 8}, width and horizontal deviation scale by 12 (144 and 216), and height and
  // vertical deviation scale by 8 (96 and 8).
  const SettingsConversion r = ConvertSettings({"12", "12", "18", "1"}, {12, 8});
  EXPECT_EQ(r.parameters.bw, 144);
  EXPECT_EQ(r.parameters.bh, 96);
  EXPECT_EQ(r.parameters.rx, 216);
  EXPECT_EQ(r.parameters.ry, 8);
}

TEST(ConvertSettings, RefusesWhatCannotRunNamingTheFieldTheTextAndTheRange) {
  struct Case {
    SettingTexts texts;
    int field;
    std::string refusal;
  };
  // At factor 15 the upper end is 143165576, because 143165576 * 15 = 2147483640 fits 32 bits and
  // the next whole pixel does not. The lower end 0.067 floors to one pixel, since 0.067 * 15 =
  // 1.005. Only the vertical deviation may be 0.
  const std::string range = ". Enter a number of pixels from 0.067 to 143165576.";
  const std::string from_zero = ". Enter a number of pixels from 0 to 143165576.";
  const std::string point =
      ". Enter a number of pixels from 0 to 143165576, with \".\" as the "
      "decimal point.";
  // A text longer than 24 characters is quoted by its first 24 and "...". A decimal comma is
  // reported as a comma, although Val alone would read "12,5" as 12.
  const Case cases[] = {
      {{"abc", "12", "18", "1"}, 0, "Block Width (px): \"abc\" is not a number" + range},
      {{"12", "", "18", "1"}, 1, "Block Height (px): \"\" is not a number" + range},
      {{"12", "12", "18", "abc"}, 3, "V Deviation (px): \"abc\" is not a number" + from_zero},
      {{"12", "12", "18", " "}, 3, "V Deviation (px): \" \" is not a number" + from_zero},
      {{"12", "12", "18", "-"}, 3, "V Deviation (px): \"-\" is not a number" + from_zero},
      {{"\xd9\xa1\xd9\xa2", "12", "18", "1"},  // Arabic-Indic digits
       0,
       "Block Width (px): \"\xd9\xa1\xd9\xa2\" is not a number" + range},
      {{"12", "\xef\xbc\x91\xef\xbc\x92", "18", "1"},  // full-width digits
       1,
       "Block Height (px): \"\xef\xbc\x91\xef\xbc\x92\" is not a number" + range},
      {{"12,5", "12", "18", "1"},
       0,
       "Block Width (px): \"12,5\" has a decimal comma. Enter a number of pixels from 0.067 to "
       "143165576, with \".\" as the decimal point."},
      {{"12", "12", "18", "0,5"}, 3, "V Deviation (px): \"0,5\" has a decimal comma" + point},
      {{"0", "12", "18", "1"}, 0, "Block Width (px): \"0\" is too small" + range},
      {{"12", "-0", "18", "1"}, 1, "Block Height (px): \"-0\" is too small" + range},
      {{"12", "12", "18", "1e400"}, 3, "V Deviation (px): \"1e400\" is too large" + from_zero},
      {{"12", "12", "1e12", "1"}, 2, "H Deviation (px): \"1e12\" is too large" + range},
      {{"12", "12", "0.05", "1"}, 2, "H Deviation (px): \"0.05\" is too small" + range},
      {{"1e12", "12", "18", "1"}, 0, "Block Width (px): \"1e12\" is too large" + range},
      {{"12", "12", "18", "-1e400"}, 3, "V Deviation (px): \"-1e400\" is too large" + from_zero},
      // floor(-143165576.6 * 15) = -2147483649 does not fit 32 bits.
      {{"12", "12", "-143165576.6", "1"},
       2,
       "H Deviation (px): \"-143165576.6\" is too large" + range},
      {{std::string(30, '7'), "12", "18", "1"},
       0,
       "Block Width (px): \"777777777777777777777777...\" is too large" + range},
      {{"12", std::string(10000, '9'), "18", "1"},
       1,
       "Block Height (px): \"999999999999999999999999...\" is too large" + range},
      {{"12", "12", std::string(10000, 'x'), "1"},
       2,
       "H Deviation (px): \"xxxxxxxxxxxxxxxxxxxxxxxx...\" is not a number" + range},
      {{"0." + std::string(10000, '0') + "1", "12", "18", "1"},
       0,
       "Block Width (px): \"0.0000000000000000000000...\" is too small" + range},
  };
  for (const Case& c : cases) {
    const SettingsConversion r = ConvertSettings(c.texts, {15, 15});
    EXPECT_EQ(r.refusal, c.refusal);
    EXPECT_EQ(r.refused_field, c.field) << c.refusal;
  }
  // The largest value that fits is accepted, and so is a long text that
  // starts with a sound number.
  EXPECT_TRUE(ConvertSettings({"12", "12", "143165576.4", "1"}, {15, 15}).ok());
  EXPECT_TRUE(ConvertSettings({"12" + std::string(10000, ' '), "12", "18", "1"}, {15, 15}).ok());
  // An accepted conversion reports field -1, and a refusal reports the field's index counted from
  // 0 in text order.
  EXPECT_EQ(ConvertSettings({"12", "12", "18", "1"}, {15, 15}).refused_field, -1);
  // Each field's range follows its own factor.
  EXPECT_EQ(ConvertSettings({"12", "0", "18", "1"}, {15, 1}).refusal,
            "Block Height (px): \"0\" is too small. Enter a number of pixels from 1 to "
            "2147483647.");
}

// The range a refusal states holds at every factor: both ends are accepted,
// and one step beyond either end is refused.
TEST(ConvertSettings, TheStatedRangeIsTheAcceptedOne) {
  // For each factor, a width of "0" is refused; the range ends are cut from that message, between
  // the last " from ", the following " to " and the final full stop.
  for (int factor = 1; factor <= 3000; ++factor) {
    const std::string refusal = ConvertSettings({"0", "12", "18", "1"}, {factor, 15}).refusal;
    // "... from SMALLEST to LARGEST."
    const std::size_t from = refusal.rfind(" from ");
    const std::size_t to = refusal.find(" to ", from);
    ASSERT_NE(to, std::string::npos) << refusal;
    ASSERT_EQ(refusal.back(), '.') << refusal;
    const std::string smallest = refusal.substr(from + 6, to - from - 6);
    const std::string largest = refusal.substr(to + 4, refusal.size() - 1 - (to + 4));
    const auto bw = [factor](const std::string& text) {
      return ConvertSettings({text, "12", "18", "1"}, {factor, 15});
    };
    EXPECT_TRUE(bw(smallest).ok()) << factor << ": " << smallest;
    EXPECT_TRUE(bw(largest).ok()) << factor << ": " << largest;
    // The upper end is a whole number, so the next integer is the step beyond it; the lower end
    // may have decimals, so the step below it is 0.001.
    EXPECT_FALSE(bw(std::to_string(std::stoll(largest) + 1)).ok()) << factor;
    EXPECT_FALSE(bw(std::to_string(std::stod(smallest) - 0.001)).ok()) << factor;
  }
}

}  // namespace
}  // namespace matching
