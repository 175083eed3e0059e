/*
 * Fills each output's path from its option through the member pointers in kOutputOptions.
 */
#include "cli/outputs.h"

namespace cli {

OutputPaths OutputPathsOf(const Options& o) {
  OutputPaths paths;
  for (const OutputOption& each : kOutputOptions) paths[each.output] = o.*each.path;
  return paths;
}

}  // namespace cli
