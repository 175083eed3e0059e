#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace cli {

constexpr int kFileError = 1;

// Most blocks one run takes (the grid, the map and the block table grow with
// them); finer settings on a large picture are a usage error.
constexpr long long kMaxBlocks = 1LL << 24;

// Reads the pictures (and the ground truth), runs the grid and writes what
// the options ask for. The score goes to `out`; progress, notes and errors go
// to `err`, progress only when `err_is_terminal`. Returns the exit status.
int RunDisparityTool(const Options& options, std::ostream& out, std::ostream& err,
                     bool err_is_terminal);

}  // namespace cli
