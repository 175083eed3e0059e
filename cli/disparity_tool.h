#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace cli {

constexpr int kFileError = 1;

// Most blocks one run takes (the grid, the map and the block table grow with
// them); finer settings on a large picture are a usage error.
constexpr long long kMaxBlocks = 1LL << 24;

// Most sample pairs one run compares (matching::WorkOf: blocks x candidates x
// samples of a block) unless told to go on. A 4000 x 3000 pair in blocks of
// 12 x 12 pixels with deviations of 500 and 10 pixels compares 2.5e11, an
// 8K pair at those settings 7e11; a deviation of thousands of pixels, or a
// block as large as the picture searched as far, passes it many times over
// and keeps a run busy for minutes or hours.
constexpr long double kMaxWork = 2e12L;

// Reads the pictures (and the ground truth), runs the grid and writes what
// the options ask for. The score goes to `out`; progress, notes and errors go
// to `err`, progress only when `err_is_terminal`. Returns the exit status.
int RunDisparityTool(const Options& options, std::ostream& out, std::ostream& err,
                     bool err_is_terminal);

}  // namespace cli
