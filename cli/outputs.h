#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "cli/command_line.h"

namespace cli {

// The files one pair's run writes, in the order it writes them.
enum class Output { kMap, kPfm, kBlocks, kDispPng, kColor, kDepth, kPly, kConfidence };
inline constexpr std::size_t kOutputCount = 8;

// Each output with the option that names it and the option's place in Options.
struct OutputOption {
  Output output;
  const char* option;
  std::string Options::*path;
};
inline constexpr std::array<OutputOption, kOutputCount> kOutputOptions = {{
    {Output::kMap, "-o", &Options::output},
    {Output::kPfm, "--pfm", &Options::pfm},
    {Output::kBlocks, "--blocks", &Options::blocks},
    {Output::kDispPng, "--disp-png", &Options::disp_png},
    {Output::kColor, "--color", &Options::color},
    {Output::kDepth, "--depth", &Options::depth},
    {Output::kPly, "--ply", &Options::ply},
    {Output::kConfidence, "--confidence", &Options::confidence},
}};

// A path for each output; an empty one is not written.
class OutputPaths {
 public:
  std::string& operator[](Output o) { return paths_[static_cast<std::size_t>(o)]; }
  const std::string& operator[](Output o) const { return paths_[static_cast<std::size_t>(o)]; }
  const std::array<std::string, kOutputCount>& All() const { return paths_; }

 private:
  std::array<std::string, kOutputCount> paths_;
};

// The paths the options give.
OutputPaths OutputPathsOf(const Options& o);

}  // namespace cli
