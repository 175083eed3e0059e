// disparity-map: the window's disparity map from the command line.
#include <unistd.h>

#include <iostream>

#include "cli/command_line.h"
#include "cli/disparity_tool.h"
#include "panels/picture_file.h"
#include "stereo/printable.h"

int main(int argc, char** argv) {
  // Messages quote file names and file contents: nothing in them reaches the
  // terminal as a control character.
  const stereo::PrintableStream printable_out(std::cout);
  const stereo::PrintableStream printable_err(std::cerr);
  const cli::CommandLine command = cli::ParseCommandLine(argc, argv, std::cout, std::cerr);
  if (command.exit_code >= 0) return command.exit_code;
  // The pictures of a pair are decoded on two threads.
  panels::SettleQtThread(true);
  return cli::RunDisparityTool(command.options, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
}
