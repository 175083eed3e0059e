#include "cli/command_line.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <thread>

namespace cli {
namespace {

const char* const kDescription =
    "Compares the LEFT and RIGHT pictures of a stereo pair block by block and writes the\n"
    "colour-coded disparity map exactly as the window paints it, and on request the disparities\n"
    "as numbers. Exit status: 0 done, 1 a file could not be read or written, 2 usage error.";

void AddSetting(CLI::App& app, const char* name, std::string& text, const char* what) {
  static const CLI::Validator kNumber(
      [](std::string& value) -> std::string {
        return IsNumberText(value) ? "" : "\"" + value + "\" is not a number";
      },
      "NUMBER");
  app.add_option(name, text, what)->type_name("PIXELS")->check(kNumber)->capture_default_str();
}

void AddOptions(CLI::App& app, Options& o) {
  app.add_option("LEFT", o.left, "Left picture (BMP, JPEG, GIF or PNG)")->required();
  app.add_option("RIGHT", o.right, "Right picture, matched as if it had the left one's size")
      ->required();
  AddSetting(app, "--block-width", o.settings[0], "Block width in pixels");
  AddSetting(app, "--block-height", o.settings[1], "Block height in pixels");
  AddSetting(app, "--h-deviation", o.settings[2], "Horizontal search deviation in pixels");
  AddSetting(app, "--v-deviation", o.settings[3], "Vertical search deviation in pixels");
  app.add_option("--units-per-pixel", o.units_per_pixel,
                 "Display factor: logical units (1/1440 inch) per pixel")
      ->check(CLI::Range(1, 1440))
      ->capture_default_str();
  app.add_option("-o,--output", o.output, "Colour map; PNG when FILE ends in .png, else BMP")
      ->type_name("FILE");
  app.add_option("--pfm", o.pfm,
                 "Disparity of every pixel in pixels as a PFM: positive for a match to the\n"
                 "left, inf where no candidate was accepted")
      ->type_name("FILE");
  app.add_option("--blocks", o.blocks,
                 "CSV x,y,disparity of every block in grid order, in logical units")
      ->type_name("FILE");
  CLI::Option* truth =
      app.add_option("--truth", o.truth,
                     "Ground truth in pixels (PFM as --pfm writes, inf where unknown): prints\n"
                     "the share of bad pixels and the mean absolute error")
          ->type_name("GT.pfm");
  app.add_option("--bad-threshold", o.bad_threshold, "A pixel off by more than this counts as bad")
      ->check(CLI::Validator(
          [](std::string& value) -> std::string {
            double v = 0;
            return CLI::detail::lexical_cast(value, v) && std::isfinite(v) && v >= 0
                       ? ""
                       : "\"" + value + "\" is not a finite number of pixels, 0 or more";
          },
          "PIXELS"))
      ->needs(truth)
      ->capture_default_str();
  app.add_option("--threads", o.threads, "Threads sharing the blocks (default: all cores)")
      ->check(CLI::Range(1, 256));
  app.add_flag("-q,--quiet", o.quiet, "No progress bar and no notes on stderr");
  app.set_version_flag("--version", "disparity-map " SDM_VERSION);
}

// Checks that need more than one option, and the window's own conversion.
std::string Refusal(Options& o) {
  const std::string outputs[] = {o.output, o.pfm, o.blocks};
  if (o.output.empty() && o.pfm.empty() && o.blocks.empty() && o.truth.empty()) {
    return "nothing to do: give -o, --pfm, --blocks or --truth";
  }
  for (int a = 0; a < 3; ++a) {
    for (int b = a + 1; b < 3; ++b) {
      if (!outputs[a].empty() && outputs[a] == outputs[b]) {
        return "two outputs are both written to " + outputs[a];
      }
    }
  }
  const matching::SettingsConversion conversion =
      matching::ConvertSettings(o.settings, {o.units_per_pixel, o.units_per_pixel});
  o.parameters = conversion.parameters;
  return conversion.refusal;
}

}  // namespace

bool IsNumberText(const std::string& text) {
  const std::size_t length = matching::ReadLeadingNumber(text).length;
  return length > 0 && length == text.size();
}

CommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                             std::ostream& err) {
  CommandLine result;
  Options& o = result.options;
  o.threads = static_cast<int>(std::max(1u, std::min(256u, std::thread::hardware_concurrency())));
  CLI::App app(kDescription, "disparity-map");
  app.get_formatter()->column_width(30);
  AddOptions(app, o);

  std::string problem;
  try {
    app.parse(argc, argv);
    problem = Refusal(o);
  } catch (const CLI::ParseError& e) {
    if (e.get_exit_code() == 0) {
      result.exit_code = app.exit(e, out, err);
      return result;
    }
    problem = e.what();
  }
  if (!problem.empty()) {
    err << "disparity-map: " << problem << "\nRun with --help for more information.\n";
    result.exit_code = kUsageError;
  }
  return result;
}

}  // namespace cli
