/*
 * Reads the load averages from /proc/loadavg and times one thread's chain of dependent additions,
 * so that a run can take both at its start and its end. The Print functions report each reading,
 * and the two verdicts compare the start and end readings: PrintBusyVerdict uses Busy's threshold
 * and PrintPaceVerdict the relative change of pace.
 */
#include "bench/machine_load.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <thread>

namespace bench {

MachineLoad ReadMachineLoad() {
  std::ifstream in("/proc/loadavg");
  MachineLoad load;
  // If any of the three numbers fails to read, the default with all three at -1 comes back, which
  // PrintMachineLoad treats as unknown.
  if (!(in >> load.one >> load.five >> load.fifteen)) return {};
  return load;
}

bool Busy(const MachineLoad& load, unsigned threads) {
  // max(1u, threads) keeps the threshold at 0.75 when hardware_concurrency reports 0; with 8
  // threads a 1-minute load above 6 counts as busy.
  return load.one > 0.75 * std::max(1u, threads);
}

double ProcessorPace() {
  constexpr std::int64_t kSteps = 200'000'000;
  std::uint64_t x = 1;
  const auto start = std::chrono::steady_clock::now();
  for (std::int64_t i = 0; i < kSteps; ++i) {
    x += 1;
    // The compiler must assume x is read and changed here, so it can neither fold the loop into
    // one addition nor vectorise it.
    asm volatile("" : "+r"(x));  // each step waits for the one before
  }
  const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
  // 200 million steps in 50 ms (5e7 ns) give a pace of 4 steps per ns.
  return static_cast<double>(kSteps) / took.count();
}

void PrintPace(const char* when, double pace) {
  std::printf("processor pace %s: %.2f dependent additions per ns\n", when, pace);
}

void PrintPaceVerdict(double start, double end) {
  // The change is relative to the start: from 4.0 to 3.3 is a 17.5% drop, above 0.15, so unsteady.
  if (std::abs(end / start - 1) > 0.15) {
    std::printf(
        "UNSTEADY PROCESSOR: its pace went from %.2f to %.2f over the run; the host or the power "
        "management changed its speed, so the figures above mix two speeds: take them again\n",
        start, end);
  } else {
    std::printf("steady processor: its pace held within 15%% over the run\n");
  }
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
    // Reached only when both readings exist; an unknown load of -1 is never busy, so with one
    // missing neither verdict is printed.
    std::printf("idle machine: the 1-minute load stayed at or below %.2f\n",
                0.75 * std::max(1u, threads));
  }
}

}  // namespace bench
