/*
 * Parses the disparity-map command line with CLI11 into Options. AddOptions binds each option to a
 * field, and app.parse fills them and runs the single-option checks. Refusal then applies the
 * checks that span options, for scene folders or for a LEFT RIGHT pair. It refuses outputs that
 * would replace inputs or each other, and converts the four search settings into parameters; with
 * --dense, DenseBlock then reads the block sides as whole pixels. Help and version leave with
 * CLI11's own exit code, and any other problem is printed to err with kUsageError.
 */
#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <set>
#include <thread>

#include "cli/disparity_tool.h"
#include "cli/outputs.h"
#include "panels/whole_file.h"
#include "stereo/disparity_job.h"
#include "stereo/middlebury.h"

namespace cli {
namespace {

const char* const kDescription =
    "Compares the LEFT and RIGHT pictures of a stereo pair block by block and writes the\n"
    "colour-coded disparity map exactly as the window paints it, and on request the disparities\n"
    "as numbers, in Middlebury's and KITTI's forms, as depth and as a point cloud. With\n"
    "--middlebury it runs over scene folders instead. Exit status: 0 done, 1 a file could not\n"
    "be read or written (or a scene failed), 2 usage error.";

// Usage for both ways of naming the pictures.
class Formatter : public CLI::Formatter {
 public:
  std::string make_usage(const CLI::App*, std::string) const override {
    return "Usage: disparity-map [OPTIONS] LEFT RIGHT\n"
           "       disparity-map [OPTIONS] --middlebury DIR...\n";
  }
};

// Builds a validator that accepts text CLI11 reads as a finite double that fits; what completes
// the message. For example, --focal -3 is refused with "\"-3\" is not a positive number of
// pixels".
CLI::Validator NumberCheck(const char* what, bool (*fits)(double)) {
  return CLI::Validator(
      [what, fits](std::string& value) -> std::string {
        double v = 0;
        return CLI::detail::lexical_cast(value, v) && std::isfinite(v) && fits(v)
                   ? ""
                   : "\"" + value + "\" is not " + what;
      },
      "NUMBER");
}

// The four search settings stay text here, so that ConvertSettings in Refusal can read them the
// window's way. This check only requires that the whole text be one number. The validator is
// static, built once and shared by all four options.
void AddSetting(CLI::App& app, const char* name, std::string& text, const char* what) {
  static const CLI::Validator kNumber(
      [](std::string& value) -> std::string {
        return IsNumberText(value) ? "" : "\"" + value + "\" is not a number";
      },
      "NUMBER");
  app.add_option(name, text, what)->type_name("PIXELS")->check(kNumber)->capture_default_str();
}

void AddSearchOptions(CLI::App& app, Options& o) {
  // The settings are held in a fixed order: 0 width, 1 height, 2 horizontal deviation, 3 vertical
  // deviation. DenseBlock reads indices 0 and 1 as the block sides by that order.
  AddSetting(app, "--block-width", o.settings[0], "Block width in pixels");
  AddSetting(app, "--block-height", o.settings[1], "Block height in pixels");
  AddSetting(app, "--h-deviation", o.settings[2],
             "Horizontal search deviation in pixels (with --middlebury: ndisp\n"
             "of the scene's calib.txt unless given)");
  AddSetting(app, "--v-deviation", o.settings[3], "Vertical search deviation in pixels");
  app.add_option("--units-per-pixel", o.units_per_pixel,
                 "Display factor: logical units (1/1440 inch) per pixel")
      ->check(CLI::Range(1, panels::kMaxTwipsPerPixel))
      ->capture_default_str();
  app.add_option("--threads", o.threads, "Threads sharing the blocks (default: all cores)")
      ->check(CLI::Range(1, matching::kMaxThreads));
  app.add_flag("--no-work-limit", o.no_work_limit,
               "Run even when the settings compare more than " +
                   matching::RoundedCount(stereo::kMaxWork) +
                   " sample pairs\n(blocks x candidates x samples of a block), far more than "
                   "real pairs need");
}

void AddOutputOptions(CLI::App& app, Options& o) {
  app.add_option("-o,--output", o.output, "Colour map; PNG when FILE ends in .png, else BMP")
      ->type_name("FILE");
  app.add_option("--pfm", o.pfm,
                 "Disparity of every pixel in pixels as a PFM: positive for a match to the\n"
                 "left, inf where no candidate was accepted")
      ->type_name("FILE");
  app.add_option("--disp-png", o.disp_png,
                 "Disparities as KITTI's 16-bit PNG, d x 256 rounded. 0 means no estimate,\n"
                 "so a zero disparity, a match to the right, one below 1/512 pixel and\n"
                 "one above 255.99 pixels are written as 0 too; the run says how many")
      ->type_name("FILE.png");
  app.add_option("--blocks", o.blocks,
                 "CSV x,y,disparity of every block in grid order, in logical units")
      ->type_name("FILE");
  app.add_option("--report", o.report,
                 "Settings, threads, times, block count and every score as JSON")
      ->type_name("FILE.json");
  app.add_flag("-q,--quiet", o.quiet, "No progress bar and no notes on stderr");
}

void AddTruthOptions(CLI::App& app, Options& o) {
  // The option is kept so --truth-mask and --bad-threshold can need it; giving either without
  // --truth then fails the parse.
  CLI::Option* truth =
      app.add_option("--truth", o.truth,
                     "Ground truth in pixels, a PFM as --pfm writes (inf where unknown) or\n"
                     "KITTI's 16-bit PNG (0 where unknown): prints the share of bad pixels,\n"
                     "the mean absolute error and the table of scores")
          ->type_name("GT");
  app.add_option("--truth-mask", o.truth_mask,
                 "Middlebury mask of the truth (8-bit PNG: 255 non-occluded, 128\n"
                 "occluded, 0 invalid): adds the scores over non-occluded pixels")
      ->type_name("MASK.png")
      ->needs(truth);
  // 0 is allowed, which makes any nonzero error count as bad.
  app.add_option("--bad-threshold", o.bad_threshold, "A pixel off by more than this counts as bad")
      ->check(NumberCheck("a finite number of pixels, 0 or more", [](double v) { return v >= 0; }))
      ->type_name("PIXELS")
      ->needs(truth)
      ->capture_default_str();
}

void AddMiddleburyOptions(CLI::App& app, Options& o) {
  CLI::Option* scenes =
      app.add_option("--middlebury", o.middlebury,
                     "Scene folders holding im0.png, im1.png and calib.txt, and for scores\n"
                     "disp0GT.pfm and mask0nocc.png: writes disp0NAME.pfm and timeNAME.txt\n"
                     "(search seconds) there and prints a table with a row per scene")
          ->type_name("DIR")
          ->group("Middlebury scenes");
  app.add_option("--name", o.name, "NAME of the result files (letters, digits, _ and -)")
      ->needs(scenes)
      ->group("Middlebury scenes")
      ->capture_default_str();
  app.add_option("--output-dir", o.output_dir,
                 "Write the result files to DIR/<scene folder's name>/ instead")
      ->type_name("DIR")
      ->needs(scenes)
      ->group("Middlebury scenes");
}

void AddViewOptions(CLI::App& app, Options& o) {
  const char* group = "Views, depth and point clouds";
  CLI::Option* color = app.add_option("--color", o.color,
                                      "Disparities through the viridis colour map, black where "
                                      "no estimate,\nwith a scale bar labelled in pixels")
                           ->type_name("FILE.png")
                           ->group(group);
  // A function option, so the MIN:MAX text is split and checked here, and o.color_range is set
  // only when it passes. For example, "10:60" gives low 10 and high 60, while "10", "a:5" or
  // "60:10" throw ValidationError, which the parse reports as a usage problem.
  app.add_option_function<std::string>(
         "--color-range",
         [&o](const std::string& text) {
           const std::size_t colon = text.find(':');
           double low = 0, high = 0;
           // !(low < high) also refuses equal bounds, such as 5:5.
           if (colon == std::string::npos ||
               !CLI::detail::lexical_cast(text.substr(0, colon), low) ||
               !CLI::detail::lexical_cast(text.substr(colon + 1), high) || !std::isfinite(low) ||
               !std::isfinite(high) || !(low < high)) {
             throw CLI::ValidationError("--color-range",
                                        "\"" + text + "\" is not MIN:MAX with MIN below MAX");
           }
           o.color_range = stereo::ColorRange{low, high};
         },
         "Disparities the colours span (default: the data's range); write it\n"
         "as --color-range=MIN:MAX when MIN is negative")
      ->type_name("MIN:MAX")
      ->needs(color)
      ->group(group);
  app.add_flag("--color-truth", o.color_truth,
               "Add the truth and the error (0 to 4 px and more) beside the view")
      ->needs(color)
      ->group(group);
  CLI::Option* focal =
      app.add_option("--focal", o.focal, "Focal length in pixels, for --depth and --ply")
          ->check(NumberCheck("a positive number of pixels", [](double v) { return v > 0; }))
          ->type_name("PX")
          ->group(group);
  CLI::Option* baseline =
      app.add_option("--baseline", o.baseline, "Distance between the cameras in millimetres")
          ->check(NumberCheck("a positive number of millimetres", [](double v) { return v > 0; }))
          ->type_name("MM")
          ->needs(focal)
          ->group(group);
  // --baseline needs --focal and --focal needs --baseline, so the two come together or not at all.
  // This second needs can only be added once both options exist.
  focal->needs(baseline);
  // Any finite offset passes, negative ones included.
  app.add_option("--doffs", o.doffs, "x offset of the principal points in pixels (default 0)")
      ->check(NumberCheck("a finite number of pixels", [](double) { return true; }))
      ->type_name("PX")
      ->needs(focal)
      ->group(group);
  app.add_option("--depth", o.depth,
                 "Depth in millimetres as a PFM: baseline x focal / (d + doffs), inf where\n"
                 "no estimate or the denominator is not positive")
      ->type_name("FILE.pfm")
      ->group(group);
  app.add_option("--ply", o.ply,
                 "Coloured point cloud, binary PLY: x, y, z in millimetres (x right, y down,\n"
                 "z forward from the left camera), red, green, blue; the principal point\n"
                 "from cam0, or the picture's centre")
      ->type_name("FILE.ply")
      ->group(group);
}

void AddDenseOptions(CLI::App& app, Options& o) {
  const char* group = "Dense matching";
  CLI::Option* dense =
      app.add_flag("--dense", o.dense,
                   "A disparity for every pixel: the block (--block-width x --block-height\n"
                   "whole pixels, 9 x 9 when not given) centred on it, compared with the\n"
                   "right picture's blocks on its row at every disparity of the range")
          ->group(group);
  matching::DenseSettings& d = o.dense_settings;
  // Each of these options needs --dense, so giving one without it is a parse error.
  app.add_option("--min-disparity", d.min_disparity, "Smallest disparity searched, in pixels")
      ->needs(dense)
      ->group(group)
      ->capture_default_str();
  app.add_option("--num-disparities", d.num_disparities,
                 "Disparities searched (--middlebury: ndisp unless given)")
      ->needs(dense)
      ->group(group)
      ->capture_default_str();
  app.add_option("--lr-check", d.lr_check,
                 "Keep a pixel only when the right picture's best match points back within\n"
                 "PX pixels")
      ->type_name("PX")
      ->needs(dense)
      ->group(group);
  app.add_option("--uniqueness", d.uniqueness,
                 "Keep a pixel only when its best cost times 1 + PERCENT / 100 stays below\n"
                 "the best cost more than one pixel away")
      ->type_name("PERCENT")
      ->needs(dense)
      ->group(group);
  app.add_flag("--subpixel", d.subpixel,
               "Refine by the parabola through the best cost and its two neighbours")
      ->needs(dense)
      ->group(group);
  app.add_flag("--fill", d.fill,
               "Give a pixel without an estimate the smaller of the nearest estimates\n"
               "left and right of it on its row")
      ->needs(dense)
      ->group(group);
  app.add_option("--median", d.median, "Median of the estimates in an N x N window (odd N)")
      ->type_name("N")
      ->needs(dense)
      ->group(group);
  app.add_option("--confidence", o.confidence,
                 "Confidence of every pixel as a PFM: 1 - best cost / the best cost more\n"
                 "than one pixel away, 0 without an estimate")
      ->type_name("FILE.pfm")
      ->needs(dense)
      ->group(group);
}

// The dense search's block in whole pixels, or why not.
std::string DenseBlock(const CLI::App& app, Options& o) {
  // The block sides arrive as the generic setting texts settings[0] and settings[1]. Only a side
  // given on the command line is read; the other keeps the value dense_settings already holds.
  const std::pair<const char*, std::int32_t*> sides[] = {
      {"--block-width", &o.dense_settings.block_width},
      {"--block-height", &o.dense_settings.block_height}};
  for (std::size_t k = 0; k < 2; ++k) {
    if (app.count(sides[k].first) == 0) continue;
    const std::string& text = o.settings[k];
    std::int32_t value = 0;
    // Reading into a whole number refuses text such as "9.5", which the number check let through.
    if (!CLI::detail::lexical_cast(text, value)) {
      return std::string(sides[k].first) + " \"" + text +
             "\" is not a whole number of pixels, which --dense needs";
    }
    *sides[k].second = value;
  }
  // app.count sees only options given on the command line, so the deviations' defaults do not
  // trigger this refusal.
  if (app.count("--h-deviation") > 0 || app.count("--v-deviation") > 0) {
    return "--dense searches --min-disparity ... --num-disparities, not the deviations";
  }
  // With --dense there is no block grid to write, so the block map outputs are refused.
  if (!o.output.empty() || !o.blocks.empty()) {
    return "-o and --blocks write the block map: leave out --dense, or write --color instead";
  }
  // Last come the dense settings' own limits; an empty answer lets the run go ahead.
  return matching::DenseRefusal(o.dense_settings);
}

void AddOptions(CLI::App& app, Options& o) {
  // Neither positional is required here, because Refusal asks for them only when no --middlebury
  // folder is given.
  app.add_option("LEFT", o.left, "Left picture (BMP, JPEG, GIF or PNG)");
  app.add_option("RIGHT", o.right, "Right picture, matched as if it had the left one's size");
  AddSearchOptions(app, o);
  AddOutputOptions(app, o);
  AddTruthOptions(app, o);
  AddMiddleburyOptions(app, o);
  AddViewOptions(app, o);
  AddDenseOptions(app, o);
  app.set_version_flag("--version", "disparity-map " SDM_VERSION);
}

// A file the run reads or writes, with the option that names it.
struct NamedFile {
  std::string option;
  std::string path;
};

// The outputs the options name, each with its option.
std::vector<NamedFile> NamedOutputs(const Options& o) {
  std::vector<NamedFile> named;
  for (const OutputOption& each : kOutputOptions) {
    // each.path points to a string member of Options, so o.*each.path is that option's file.
    // Options left empty write nothing and are skipped.
    if (!(o.*each.path).empty()) named.push_back({each.option, o.*each.path});
  }
  // --report is added here beside the kOutputOptions paths, so it is checked for clashes too.
  if (!o.report.empty()) named.push_back({"--report", o.report});
  return named;
}

// Why an output would be written over an input or over another output (the
// same file by device and inode, or by its resolved path where it does not
// exist yet), or an empty string.
std::string SameFileRefusal(const std::vector<NamedFile>& outputs,
                            const std::vector<NamedFile>& inputs) {
  // Each output is compared with every input, then with the outputs after it, so each pair of
  // outputs is compared once. The first clash found becomes the message. Inputs with an empty
  // path, meaning not given, are skipped.
  for (std::size_t a = 0; a < outputs.size(); ++a) {
    const NamedFile& out = outputs[a];
    for (const NamedFile& in : inputs) {
      if (!in.path.empty() && panels::SameFile(out.path, in.path)) {
        return out.option + " " + out.path + " is the same file as " + in.option + " " + in.path +
               ", which it would replace";
      }
    }
    for (std::size_t b = a + 1; b < outputs.size(); ++b) {
      if (panels::SameFile(out.path, outputs[b].path)) {
        return out.option + " " + out.path + " and " + outputs[b].option + " " + outputs[b].path +
               " are the same file";
      }
    }
  }
  return {};
}

// Why the scene folders' results or the outputs would replace a scene's own
// files or each other, or an empty string.
std::string SceneFileRefusal(const Options& o) {
  std::vector<NamedFile> outputs = NamedOutputs(o);
  std::vector<NamedFile> inputs;
  // A scene's five files all count as inputs, and its two result files join the outputs. For
  // example, naming the same folder twice gives two equal result paths, refused as the same file.
  for (const std::string& dir : o.middlebury) {
    const stereo::SceneFiles files = stereo::FilesOf(dir);
    for (const std::string* path :
         {&files.left, &files.right, &files.calibration, &files.truth, &files.mask}) {
      inputs.push_back({"--middlebury " + dir + " holds", *path});
    }
    const stereo::SceneResults results = stereo::ResultsOf(dir, o.name, o.output_dir);
    outputs.push_back({"the result", results.disparities});
    outputs.push_back({"the result", results.time});
  }
  return SameFileRefusal(outputs, inputs);
}

std::string MiddleburyRefusal(const Options& o) {
  // Positionals fill in order, so RIGHT can only be present when LEFT is, and checking LEFT alone
  // covers both.
  if (!o.left.empty()) return "LEFT and RIGHT come from the --middlebury folders";
  if (!o.truth.empty()) return "--truth comes from the --middlebury folders";
  if (!o.pfm.empty()) return "the disparities go to disp0NAME.pfm in each --middlebury folder";
  // The name must be 1 to 64 characters from the listed set. For example, "run 1" fails for its
  // space and an empty name fails for its length.
  if (o.name.empty() || o.name.size() > 64 ||
      o.name.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") !=
          std::string::npos) {
    return "--name \"" + o.name + "\" must be 1 to 64 letters, digits, _ or -";
  }
  // disp0GT.pfm is a scene's ground truth (also on a disk that ignores case).
  if (o.name.size() == 2 && std::toupper(static_cast<unsigned char>(o.name[0])) == 'G' &&
      std::toupper(static_cast<unsigned char>(o.name[1])) == 'T') {
    return "--name " + o.name + " would name the results disp0" + o.name +
           ".pfm, which is a scene's ground truth";
  }
  // Each of these options names a single file, which every scene would write in turn, so more than
  // one folder is refused.
  if (o.middlebury.size() > 1) {
    for (const OutputOption& each : kOutputOptions) {
      if (!(o.*each.path).empty()) {
        return std::string(each.option) +
               " names one file: give it with one --middlebury folder only";
      }
    }
  }
  // Only with --output-dir do results meet, in DIR/<scene folder's name>/; without it each scene
  // writes into its own folder. For example, a/Scene and b/Scene share the name Scene.
  if (!o.output_dir.empty()) {
    std::set<std::string> names;
    for (const std::string& dir : o.middlebury) {
      if (!names.insert(stereo::SceneName(dir)).second) {
        return "two --middlebury folders are both named " + stereo::SceneName(dir) +
               ", so their results would meet in --output-dir";
      }
    }
  }
  return SceneFileRefusal(o);
}

// Checks that need more than one option, and the window's own conversion.
std::string Refusal(Options& o) {
  // The checks run in order, and the first problem found is the one reported.
  if (!o.middlebury.empty()) {
    if (std::string problem = MiddleburyRefusal(o); !problem.empty()) return problem;
  } else {
    if (o.left.empty()) return "LEFT is required";
    if (o.right.empty()) return "RIGHT is required";
    const OutputPaths outputs = OutputPathsOf(o);
    const bool writes = std::any_of(outputs.All().begin(), outputs.All().end(),
                                    [](const std::string& path) { return !path.empty(); });
    // --truth alone counts as work, since it prints scores.
    if (!writes && o.report.empty() && o.truth.empty()) {
      return "nothing to do: give -o, --pfm, --blocks, --disp-png, --color, --depth, --ply, "
             "--report or --truth";
    }
    // --focal and --baseline need each other, so testing focal covers both. In --middlebury runs
    // this is not checked here, since calib.txt can supply them.
    if ((!o.depth.empty() || !o.ply.empty()) && !o.focal) {
      return "--depth and --ply need --focal and --baseline (or a --middlebury calib.txt)";
    }
  }
  if (o.color_truth && o.truth.empty() && o.middlebury.empty()) {
    return "--color-truth needs a truth: --truth or --middlebury";
  }
  // Scene runs had this check done in SceneFileRefusal.
  if (o.middlebury.empty()) {
    const std::string problem = SameFileRefusal(NamedOutputs(o), {{"LEFT", o.left},
                                                                  {"RIGHT", o.right},
                                                                  {"--truth", o.truth},
                                                                  {"--truth-mask", o.truth_mask}});
    if (!problem.empty()) return problem;
  }
  // This runs in both modes and comes last, so o.parameters is set only once every earlier check
  // has passed. units_per_pixel is used for both the x and the y factor.
  const matching::SettingsConversion conversion =
      matching::ConvertSettings(o.settings, {o.units_per_pixel, o.units_per_pixel});
  o.parameters = conversion.parameters;
  return conversion.refusal;
}

}  // namespace

// A text counts as a number only when the leading number consumes all of it. length > 0 rules out
// empty text, where 0 would otherwise equal the size.
bool IsNumberText(const std::string& text) {
  const std::size_t length = matching::ReadLeadingNumber(text).length;
  return length > 0 && length == text.size();
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CommandLine result;
  Options& o = result.options;
  // hardware_concurrency may return 0, so the result is held to 1 ... kMaxThreads. It is set
  // before AddOptions, so --threads replaces it only when given.
  o.threads = static_cast<int>(
      std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, matching::kMaxThreads));
  CLI::App app(kDescription, "disparity-map");
  app.formatter(std::make_shared<Formatter>());
  // A wider column keeps long option names and type names such as FILE.png on one line with their
  // help.
  app.get_formatter()->column_width(30);
  AddOptions(app, o);

  std::string problem;
  try {
    app.parse(argc, argv);
    // These are read while app still exists, because the options' defaults cannot show whether
    // they were given. Without them, a scene run takes ndisp from calib.txt.
    o.h_deviation_given = app.count("--h-deviation") > 0;
    o.num_disparities_given = app.count("--num-disparities") > 0;
    problem = Refusal(o);
    // DenseBlock runs only once Refusal has passed.
    if (problem.empty() && o.dense) problem = DenseBlock(app, o);
  } catch (const CLI::ParseError& e) {
    // --help and --version arrive as a ParseError with exit code 0; app.exit prints them to out
    // and returns that code.
    if (e.get_exit_code() == 0) {
      result.exit_code = app.exit(e, out, err);
      return result;
    }
    // Every other parse error becomes the usage message below, including a failed needs and the
    // --color-range ValidationError.
    problem = e.what();
  }
  if (!problem.empty()) {
    err << "disparity-map: " << problem << "\nRun with --help for more information.\n";
    result.exit_code = kUsageError;
  }
  return result;
}

}  // namespace cli
