#pragma once

#include <ostream>

#include "cli/command_line.h"
#include "cli/report_json.h"

namespace cli {

// Runs every --middlebury scene folder in turn: reads its calib.txt, searches
// ndisp pixels unless --h-deviation was given, writes disp0NAME.pfm and
// timeNAME.txt and the other outputs asked for, and scores against the
// folder's truth and mask when present. A scene that fails is named on
// `err` with its reason and the others go on. The table of scores (a row per
// scene and their mean) goes to `out`; `report` gets every scene. Returns
// the exit status: 0 when every scene ran.
int RunMiddlebury(const Options& options, std::ostream& out, std::ostream& err,
                  bool err_is_terminal, RunReport& report);

}  // namespace cli
