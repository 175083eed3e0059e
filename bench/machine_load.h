#pragma once

#include <string>

namespace bench {

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg
// gives them; all -1 where it cannot be read.
struct MachineLoad {
  double one = -1, five = -1, fifteen = -1;
};

MachineLoad ReadMachineLoad();

// Whether figures taken at `load` come from a busy machine: a 1-minute load
// above three quarters of its `threads` hardware threads (1.5 on 2 cores).
bool Busy(const MachineLoad& load, unsigned threads);

// The processor's pace: steps of a chain of dependent additions per
// nanosecond on one thread, over about 50 ms; it follows the clock rate.
// On a virtual machine it also falls when other tenants of the host share
// its cores, which the load average does not show.
double ProcessorPace();

// Prints the load with `when` ("at start", "at end"), and at the end says
// whether the figures were taken on a busy machine.
void PrintMachineLoad(const char* when, const MachineLoad& load);
void PrintBusyVerdict(const MachineLoad& start, const MachineLoad& end);

// Prints the pace with `when`, and at the end says whether it held steady
// (within 15%) over the run.
void PrintPace(const char* when, double pace);
void PrintPaceVerdict(double start, double end);

}  // namespace bench
