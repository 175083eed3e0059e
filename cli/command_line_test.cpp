/*
 * Tests ParseCommandLine and IsNumberText by feeding it argument lists, with the program name put
 * in front, and checking the Options it fills, the exit code and the text written to the output
 * and error streams. A run that should go on leaves exit_code at -1. A usage error gives
 * kUsageError, one reason on the error stream and nothing on the output. Help and version give 0.
 * The same-file cases use a FolderTest fixture, so hard links, symbolic links, dangling links and
 * roundabout paths are built in a real folder and checked against real files.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <utility>
#include <vector>

#include "cli/disparity_tool.h"
#include "stereo/disparity_job.h"
#include "stereo/test_folder.h"

namespace cli {
namespace {

struct Parsed {
  CommandLine line;
  std::string out, err;
};

// Puts "disparity-map" in front as argv[0], so every argument in a case is a real option or
// operand; both streams are fresh for each call and are copied out as text after parsing.
Parsed Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "disparity-map");
  std::ostringstream out, err;
  Parsed p{ParseCommandLine(static_cast<int>(args.size()), args.data(), out, err), {}, {}};
  p.out = out.str();
  p.err = err.str();
  return p;
}

TEST(IsNumberText, TakesWholeDecimalNumbersOnly) {
  // Blanks are taken before the number but not after it, so " 12" passes while "12 " fails; a bare
  // sign, point or exponent is not a number.
  for (const char* yes : {"12", "-12.7", "+3", ".5", "5.", "1e3", "2.5E-2", "-0", " 12", "2d1"}) {
    EXPECT_TRUE(IsNumberText(yes)) << yes;
  }
  // Hexadecimal, inf and nan are refused, as are a comma for the point and a doubled sign.
  for (const char* no :
       {"", "abc", "12px", "12 ", "1e", "1e+", ".", "-", "1,5", "0x10", "inf", "nan", "--1"}) {
    EXPECT_FALSE(IsNumberText(no)) << no;
  }
}

TEST(ParseCommandLine, ConvertsTheSettingsAsTheWindowDoes) {
  // With no settings typed, the 12, 12, 18, 1 defaults are multiplied by 15 units per pixel: 12 x
  // 15 = 180, 18 x 15 = 270, 1 x 15 = 15.
  const Parsed defaults = Parse({"l.png", "r.png", "-o", "m.bmp"});
  ASSERT_EQ(defaults.line.exit_code, -1) << defaults.err;
  const Options& d = defaults.line.options;
  EXPECT_EQ(d.left, "l.png");
  EXPECT_EQ(d.right, "r.png");
  EXPECT_EQ(d.output, "m.bmp");
  EXPECT_EQ(d.units_per_pixel, 15);
  EXPECT_EQ(d.bad_threshold, 2.0);
  // Only a lower bound is asked for, so the default thread count is not pinned by this test.
  EXPECT_GE(d.threads, 1);
  EXPECT_FALSE(d.quiet);
  EXPECT_EQ(d.parameters.bw, 180);
  EXPECT_EQ(d.parameters.bh, 180);
  EXPECT_EQ(d.parameters.rx, 270);
  EXPECT_EQ(d.parameters.ry, 15);

  // Both --opt=value and --opt value are read, and options may come before the operands.
  const Parsed typed = Parse({"--block-width=-12.7", "--block-height", "12.7", "--h-deviation",
                              "-18", "--v-deviation=0", "--units-per-pixel", "12", "--threads", "3",
                              "--quiet", "--pfm", "m.pfm", "l.png", "r.png"});
  ASSERT_EQ(typed.line.exit_code, -1) << typed.err;
  const Options& t = typed.line.options;
  EXPECT_EQ(t.parameters.bw, 153);  // floor(-152.4) made positive
  // Each value is floored after multiplying, and a negative result is made positive: 12.7 x 12 =
  // 152.4 gives 152, -18 x 12 = -216 gives 216, and a deviation of 0 stays 0.
  EXPECT_EQ(t.parameters.bh, 152);
  EXPECT_EQ(t.parameters.rx, 216);
  EXPECT_EQ(t.parameters.ry, 0);
  EXPECT_EQ(t.threads, 3);
  EXPECT_TRUE(t.quiet);
  EXPECT_EQ(t.pfm, "m.pfm");
  // A parse that succeeds writes nothing to the error stream.
  EXPECT_EQ(typed.err, "");
}

// Each case must end with kUsageError and an empty output stream. The error text must start with
// the program name and hold both the reason and the pointer to --help.
TEST(ParseCommandLine, RefusesUsageErrorsWithTheirReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  };
  // Reasons are matched as substrings, so a case gives only the part it pins down. "GT" and "gT"
  // are both refused, so case does not matter for the ground-truth name. The folders "x/a" and
  // "y/a/" count as the same name, so a trailing slash is ignored.
  const Case cases[] = {
      {{"l.png", "-o", "m.bmp"}, "RIGHT is required"},
      {{"l.png", "r.png"},
       "nothing to do: give -o, --pfm, --blocks, --disp-png, --color, --depth, --ply, --report "
       "or --truth"},
      {{"l.png", "r.png", "x.png", "-o", "m.bmp"}, "not expected: x.png"},
      {{"--colour", "l.png", "r.png", "-o", "m.bmp"}, "not expected: --colour"},
      {{"--block-width=12px", "l.png", "r.png", "-o", "m.bmp"}, "\"12px\" is not a number"},
      {{"--v-deviation", "abc", "l.png", "r.png", "-o", "m.bmp"}, "\"abc\" is not a number"},
      {{"--block-width=0.05", "l.png", "r.png", "-o", "m.bmp"},
       "Block Width (px): \"0.05\" is too small. Enter a number of pixels from 0.067 to "
       "143165576."},
      {{"--h-deviation=0", "l.png", "r.png", "-o", "m.bmp"},
       "H Deviation (px): \"0\" is too small"},
      {{"--block-height=1e9", "l.png", "r.png", "-o", "m.bmp"},
       "Block Height (px): \"1e9\" is too large"},
      {{"--units-per-pixel=0", "l.png", "r.png", "-o", "m.bmp"}, "--units-per-pixel"},
      {{"--units-per-pixel=1.5", "l.png", "r.png", "-o", "m.bmp"}, "--units-per-pixel"},
      {{"--threads=0", "l.png", "r.png", "-o", "m.bmp"}, "--threads"},
      {{"--bad-threshold=1", "l.png", "r.png", "-o", "m.bmp"}, "--bad-threshold requires --truth"},
      {{"--bad-threshold=-1", "--truth=t.pfm", "l.png", "r.png"},
       "\"-1\" is not a finite number of pixels, 0 or more"},
      {{"--bad-threshold=inf", "--truth=t.pfm", "l.png", "r.png"}, "not a finite number"},
      {{"-o", "m.bmp", "--blocks", "m.bmp", "l.png", "r.png"},
       "-o m.bmp and --blocks m.bmp are the same file"},
      {{"-o", "m.bmp", "--ply", "m.bmp", "--focal=1", "--baseline=1", "l.png", "r.png"},
       "-o m.bmp and --ply m.bmp are the same file"},
      {{"--name", "GT", "--middlebury", "a"},
       "--name GT would name the results disp0GT.pfm, which is a scene's ground truth"},
      {{"--name", "gT", "--middlebury", "a"}, "--name gT would name the results disp0gT.pfm"},
      {{"l.png", "r.png", "--middlebury", "a"},
       "LEFT and RIGHT come from the --middlebury folders"},
      {{"--truth", "t.pfm", "--middlebury", "a"}, "--truth comes from the --middlebury folders"},
      {{"--pfm", "x.pfm", "--middlebury", "a"},
       "the disparities go to disp0NAME.pfm in each --middlebury folder"},
      {{"--color", "c.png", "--middlebury", "a", "b"},
       "--color names one file: give it with one --middlebury folder only"},
      {{"--name", "x/y", "--middlebury", "a"},
       "--name \"x/y\" must be 1 to 64 letters, digits, _ or -"},
      {{"--output-dir", "o", "--middlebury", "x/a", "y/a/"},
       "two --middlebury folders are both named a, so their results would meet in --output-dir"},
      {{"--name", "N", "l.png", "r.png", "-o", "m.bmp"}, "--name requires --middlebury"},
      {{"--output-dir", "o", "l.png", "r.png", "-o", "m.bmp"},
       "--output-dir requires --middlebury"},
      {{"--truth-mask", "m.png", "l.png", "r.png", "-o", "m.bmp"}, "--truth-mask requires --truth"},
      {{"--color-range=5:1", "--color", "c.png", "l.png", "r.png"},
       "\"5:1\" is not MIN:MAX with MIN below MAX"},
      {{"--color-range=1", "--color", "c.png", "l.png", "r.png"}, "is not MIN:MAX"},
      {{"--color-range=1:2", "l.png", "r.png", "-o", "m.bmp"}, "--color-range requires --color"},
      {{"--color-truth", "--color", "c.png", "l.png", "r.png"},
       "--color-truth needs a truth: --truth or --middlebury"},
      {{"--focal", "500", "--depth", "z.pfm", "l.png", "r.png"}, "--focal requires --baseline"},
      {{"--focal=-5", "--baseline=1", "--depth", "z.pfm", "l.png", "r.png"},
       "\"-5\" is not a positive number of pixels"},
      {{"--focal=5", "--baseline=inf", "--depth", "z.pfm", "l.png", "r.png"},
       "is not a positive number of millimetres"},
      {{"--depth", "z.pfm", "l.png", "r.png"},
       "--depth and --ply need --focal and --baseline (or a --middlebury calib.txt)"},
      {{"--ply", "p.ply", "l.png", "r.png"}, "--depth and --ply need --focal and --baseline"},
  };
  for (const Case& c : cases) {
    const Parsed p = Parse(c.args);
    EXPECT_EQ(p.line.exit_code, kUsageError) << c.reason;
    // rfind with position 0 matches only at the start, so this checks that the text begins with
    // the prefix.
    EXPECT_EQ(p.err.rfind("disparity-map: ", 0), 0u) << p.err;
    EXPECT_NE(p.err.find(c.reason), std::string::npos) << p.err;
    EXPECT_NE(p.err.find("Run with --help"), std::string::npos) << p.err;
    EXPECT_EQ(p.out, "");
  }
}

using SameFileTest = stereo::FolderTest;

// Sameness is judged by the file, not by how its path is spelled. A hard link, a ./ path, a
// symbolic link, a path through .. and a dangling link all count as the file they lead to.
TEST_F(SameFileTest, RefusesAnOutputThatIsAnInputATruthOrAnotherOutput) {
  namespace fs = std::filesystem;
  for (const char* name : {"left.jpg", "right.jpg", "truth.pfm", "mask.png", "a.pfm"}) {
    Write(name, "x");
  }
  // A scene folder with its usual files, so that an output naming one of them is caught as a file
  // the --middlebury folder holds.
  fs::create_directories(Path("scene"));
  for (const char* name : {"im0.png", "im1.png", "calib.txt", "disp0GT.pfm"}) {
    Write(std::string("scene/") + name, "x");
  }
  fs::create_hard_link(Path("left.jpg"), Path("hard.jpg"));
  fs::create_symlink(Path("truth.pfm"), Path("soft.pfm"));
  // later.pfm is never made, so the check must match a dangling link with the path it names even
  // though no file exists there.
  fs::create_symlink(Path("later.pfm"), Path("dangling.pfm"));
  const std::string l = Path("left.jpg"), r = Path("right.jpg"), t = Path("truth.pfm");
  struct Case {
    std::vector<std::string> args;
    std::string reason;
  };
  const Case cases[] = {
      {{"--pfm", t, "--truth", t, l, r},
       "--pfm " + t + " is the same file as --truth " + t + ", which it would replace"},
      {{"-o", l, l, r}, "-o " + l + " is the same file as LEFT " + l},
      {{"-o", Path("hard.jpg"), l, r}, "-o " + Path("hard.jpg") + " is the same file as LEFT"},
      {{"--color", Path("./right.jpg"), l, r}, "is the same file as RIGHT " + r},
      {{"--pfm", Path("soft.pfm"), "--truth", t, l, r}, "is the same file as --truth"},
      {{"--blocks", Path("mask.png"), "--truth", t, "--truth-mask", Path("mask.png"), l, r},
       "is the same file as --truth-mask"},
      {{"--pfm", Path("a.pfm"), "--depth",
        dir + "/../" + fs::path(dir).filename().string() + "/a.pfm", "--focal=1", "--baseline=1", l,
        r},
       "are the same file"},
      {{"--pfm", Path("later.pfm"), "--report", Path("dangling.pfm"), l, r}, "are the same file"},
      {{"-o", Path("scene/im1.png"), "--middlebury", Path("scene")},
       "-o " + Path("scene/im1.png") + " is the same file as --middlebury " + Path("scene") +
           " holds " + Path("scene/im1.png")},
  };
  // The c_str pointers come from strings in the case, which outlive each pass of the loop and so
  // cover the call to Parse.
  for (const Case& c : cases) {
    std::vector<const char*> args;
    for (const std::string& a : c.args) args.push_back(a.c_str());
    const Parsed p = Parse(args);
    EXPECT_EQ(p.line.exit_code, kUsageError) << c.reason;
    EXPECT_NE(p.err.find(c.reason), std::string::npos) << p.err;
  }
  // Different files, existing or not, are fine.
  const Parsed fine = Parse({"--pfm", Path("out.pfm").c_str(), "-o", Path("out.png").c_str(),
                             "--truth", t.c_str(), l.c_str(), r.c_str()});
  EXPECT_EQ(fine.line.exit_code, -1) << fine.err;
}

// --middlebury takes the folders that follow it, up to the next option, and leaves LEFT empty.
// h_deviation_given records only whether --h-deviation was typed, and the name defaults to SDM.
TEST(ParseCommandLine, TakesMiddleburyFoldersAndTheViewOptions) {
  const Parsed scenes = Parse(
      {"--middlebury", "a", "b/", "--name", "BM_2", "--output-dir", "o", "--report", "r.json"});
  ASSERT_EQ(scenes.line.exit_code, -1) << scenes.err;
  const Options& s = scenes.line.options;
  EXPECT_EQ(s.middlebury, (std::vector<std::string>{"a", "b/"}));
  EXPECT_EQ(s.name, "BM_2");
  EXPECT_EQ(s.output_dir, "o");
  EXPECT_FALSE(s.h_deviation_given);
  EXPECT_TRUE(s.left.empty());
  EXPECT_TRUE(Parse({"--middlebury", "a", "--h-deviation", "18"}).line.options.h_deviation_given);
  EXPECT_EQ(Parse({"--middlebury", "a"}).line.options.name, "SDM");

  // --color-range takes a negative or fractional bound in MIN:MAX, and --doffs may be negative.
  const Parsed view = Parse({"--color",       "c.png",      "--color-range=-5:10.5",
                             "--color-truth", "--truth",    "gt.png",
                             "--truth-mask",  "m.png",      "--focal",
                             "700",           "--baseline", "120",
                             "--doffs",       "-3",         "--depth",
                             "z.pfm",         "--ply",      "p.ply",
                             "--disp-png",    "d.png",      "l.png",
                             "r.png"});
  ASSERT_EQ(view.line.exit_code, -1) << view.err;
  const Options& v = view.line.options;
  ASSERT_TRUE(v.color_range.has_value());
  EXPECT_EQ(v.color_range->min, -5);
  EXPECT_EQ(v.color_range->max, 10.5);
  EXPECT_TRUE(v.color_truth);
  EXPECT_EQ(v.truth_mask, "m.png");
  EXPECT_EQ(v.focal, 700);
  EXPECT_EQ(v.baseline, 120);
  EXPECT_EQ(v.doffs, -3);
  EXPECT_EQ(v.depth, "z.pfm");
  EXPECT_EQ(v.ply, "p.ply");
  EXPECT_EQ(v.disp_png, "d.png");
}

// no_work_limit stays false unless --no-work-limit is typed, both for a pair and for --middlebury.
TEST(ParseCommandLine, TakesTheWorkLimitOffOnlyWhenTold) {
  const std::pair<std::vector<const char*>, bool> cases[] = {
      {{"l.png", "r.png", "-o", "m.bmp"}, false},
      {{"--no-work-limit", "l.png", "r.png", "-o", "m.bmp"}, true},
      {{"--middlebury", "a", "--no-work-limit"}, true},
  };
  for (const auto& [args, off] : cases) {
    const Parsed p = Parse(args);
    ASSERT_EQ(p.line.exit_code, -1) << p.err;
    EXPECT_EQ(p.line.options.no_work_limit, off) << args[0];
  }
  // The help states the limit the run applies.
  const Parsed help = Parse({"--help"});
  // The figure in the help comes from stereo::kMaxWork through RoundedCount, so the help text
  // follows the limit the run applies.
  EXPECT_NE(
      help.out.find("more than " + matching::RoundedCount(stereo::kMaxWork) + " sample pairs"),
      std::string::npos)
      << help.out;
  // Pins the rounded text to 2e12, the figure the refusal messages in the tool tests quote.
  EXPECT_EQ(matching::RoundedCount(stereo::kMaxWork), "2e12");
}

TEST(ParseCommandLine, HelpAndVersionEndAtOnceWithSuccess) {
  const Parsed help = Parse({"--help"});
  EXPECT_EQ(help.line.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: disparity-map [OPTIONS] LEFT RIGHT"), std::string::npos);
  // Every option must be named somewhere in the help, the --middlebury DIR... form included.
  for (const char* option : {"--block-width",
                             "--block-height",
                             "--h-deviation",
                             "--v-deviation",
                             "--units-per-pixel",
                             "--output",
                             "--pfm",
                             "--blocks",
                             "--truth",
                             "--bad-threshold",
                             "--threads",
                             "--quiet",
                             "--version",
                             "--disp-png",
                             "--truth-mask",
                             "--middlebury",
                             "--name",
                             "--output-dir",
                             "--report",
                             "--color",
                             "--color-range",
                             "--color-truth",
                             "--focal",
                             "--baseline",
                             "--doffs",
                             "--depth",
                             "--ply",
                             "--no-work-limit",
                             "--middlebury DIR..."}) {
    EXPECT_NE(help.out.find(option), std::string::npos) << option;
  }
  const Parsed version = Parse({"--version"});
  EXPECT_EQ(version.line.exit_code, 0);
  // --version writes the program name and a space first, on the output stream.
  EXPECT_EQ(version.out.rfind("disparity-map ", 0), 0u);
  EXPECT_EQ(version.err, "");
}

}  // namespace
}  // namespace cli
