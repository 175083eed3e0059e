#pragma once

#include <time.h>

#include <algorithm>
#include <chrono>

namespace bench {

// Seconds of one piece of work: on the wall clock, and of processor time
// spent by all the threads of this process (which other work on a shared
// machine disturbs far less).
struct Times {
  double wall = 0;
  double cpu = 0;
};

inline double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The fastest wall time and the fastest processor time of `runs` calls of
// `work`: on a shared machine, the runs other work disturbed least.
template <class Work>
Times FastestTimes(int runs, Work&& work) {
  Times fastest;
  for (int k = 0; k < runs; ++k) {
    const double cpu = ProcessCpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    work();
    const Times t{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  ProcessCpuSeconds() - cpu};
    fastest = k == 0 ? t : Times{std::min(fastest.wall, t.wall), std::min(fastest.cpu, t.cpu)};
  }
  return fastest;
}

}  // namespace bench
