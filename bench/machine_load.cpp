#include "bench/machine_load.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

namespace bench {

MachineLoad ReadMachineLoad() {
  std::ifstream in("/proc/loadavg");
  MachineLoad load;
  if (!(in >> load.one >> load.five >> load.fifteen)) return {};
  return load;
}

bool Busy(const MachineLoad& load, unsigned threads) {
  return load.one > 0.75 * std::max(1u, threads);
}

void PrintMachineLoad(const char* when, const MachineLoad& load) {
  if (load.one < 0) {
    std::printf("machine load %s: unknown (no /proc/loadavg)\n", when);
    return;
  }
  std::printf("machine load %s: %.2f %.2f %.2f (1, 5, 15 minutes; %u hardware threads)\n", when,
              load.one, load.five, load.fifteen, std::thread::hardware_concurrency());
}

void PrintBusyVerdict(const MachineLoad& start, const MachineLoad& end) {
  const unsigned threads = std::thread::hardware_concurrency();
  if (Busy(start, threads) || Busy(end, threads)) {
    std::printf(
        "BUSY MACHINE: the 1-minute load was %.2f at start and %.2f at end, above %.2f for %u "
        "hardware threads; other work shared the processors, so the wall-clock figures above "
        "are high and the ratios uncertain: take them again on an idle machine\n",
        start.one, end.one, 0.75 * std::max(1u, threads), threads);
  } else if (start.one >= 0 && end.one >= 0) {
    std::printf("idle machine: the 1-minute load stayed at or below %.2f\n",
                0.75 * std::max(1u, threads));
  }
}

}  // namespace bench
