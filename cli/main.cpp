// disparity-map: the window's disparity map from the command line.
#include <unistd.h>

#include <iostream>

#include "cli/command_line.h"
#include "cli/disparity_tool.h"

int main(int argc, char** argv) {
  const cli::CommandLine command = cli::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (command.exit_code >= 0) return command.exit_code;
  return cli::RunDisparityTool(command.options, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
