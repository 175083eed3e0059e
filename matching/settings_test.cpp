#include "matching/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace matching {
namespace {

TEST(Val, ReadsTheNumberAtTheStart) {
  struct Case {
    const char* text;
    double value;
  };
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
  const SettingsConversion r = ConvertSettings({"12", "12", "18", "1"}, {12, 8});
  EXPECT_EQ(r.parameters.bw, 144);
  EXPECT_EQ(r.parameters.bh, 96);
  EXPECT_EQ(r.parameters.rx, 216);
  EXPECT_EQ(r.parameters.ry, 8);
}

TEST(ConvertSettings, RefusesWhatCannotRun) {
  struct Case {
    SettingTexts texts;
    const char* refusal;
  };
  const Case cases[] = {
      {{"abc", "12", "18", "1"}, "Block width needs a number (got \"abc\")."},
      {{"12", "", "18", "1"}, "Block height needs a number (got \"\")."},
      {{"12", "12", "18", "abc"}, "V deviation needs a number (got \"abc\")."},
      {{"12", "12", "18", " "}, "V deviation needs a number (got \" \")."},
      {{"12", "12", "18", "-"}, "V deviation needs a number (got \"-\")."},
      {{"\xd9\xa1\xd9\xa2", "12", "18", "1"},  // Arabic-Indic digits
       "Block width needs a number (got \"\xd9\xa1\xd9\xa2\")."},
      {{"12", "\xef\xbc\x91\xef\xbc\x92", "18", "1"},  // full-width digits
       "Block height needs a number (got \"\xef\xbc\x91\xef\xbc\x92\")."},
      {{"12,5", "12", "18", "1"}, "Block width takes \".\" as the decimal point (got \"12,5\")."},
      {{"12", "12", "18", "0,5"}, "V deviation takes \".\" as the decimal point (got \"0,5\")."},
      {{"0", "12", "18", "1"}, "Block width must be at least 1/15 pixel (got \"0\")."},
      {{"12", "-0", "18", "1"}, "Block height must be at least 1/15 pixel (got \"-0\")."},
      {{"12", "12", "18", "1e400"}, "V deviation is too large (got \"1e400\")."},
      {{"12", "12", "1e12", "1"}, "H deviation is too large (got \"1e12\")."},
      {{"12", "12", "0.05", "1"}, "H deviation must be at least 1/15 pixel (got \"0.05\")."},
      {{"1e12", "12", "18", "1"}, "Block width is too large (got \"1e12\")."},
      {{"12", "12", "18", "-1e400"}, "V deviation is too large (got \"-1e400\")."},
      // floor(-143165576.6 * 15) = -2147483649 does not fit 32 bits.
      {{"12", "12", "-143165576.6", "1"}, "H deviation is too large (got \"-143165576.6\")."},
      {{std::string(30, '7'), "12", "18", "1"},
       "Block width is too large (got \"777777777777777777777777...\")."},
      {{"12", std::string(10000, '9'), "18", "1"},
       "Block height is too large (got \"999999999999999999999999...\")."},
      {{"12", "12", std::string(10000, 'x'), "1"},
       "H deviation needs a number (got \"xxxxxxxxxxxxxxxxxxxxxxxx...\")."},
      {{"0." + std::string(10000, '0') + "1", "12", "18", "1"},
       "Block width must be at least 1/15 pixel (got \"0.0000000000000000000000...\")."},
  };
  for (const Case& c : cases) {
    const SettingsConversion r = ConvertSettings(c.texts, {15, 15});
    EXPECT_EQ(r.refusal, c.refusal);
  }
  // The largest value that fits is accepted, and so is a long text that
  // starts with a sound number.
  EXPECT_TRUE(ConvertSettings({"12", "12", "143165576.4", "1"}, {15, 15}).ok());
  EXPECT_TRUE(ConvertSettings({"12" + std::string(10000, ' '), "12", "18", "1"}, {15, 15}).ok());
}

}  // namespace
}  // namespace matching
