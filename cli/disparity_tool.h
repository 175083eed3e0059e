#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace cli {

constexpr int kFileError = 1;

// Reads the pictures (and the ground truth), runs the grid and writes what
// the options ask for. The score goes to `out`; progress, notes and errors go
// to `err`, progress only when `err_is_terminal`. Returns the exit status.
int RunDisparityTool(const Options& options, std::ostream& out, std::ostream& err,
                     bool err_is_terminal);

}  // namespace cli
