#pragma once

#include <chrono>

namespace bench {

// Wall time of the fastest of `runs` calls of `work`, in seconds: on a
// machine shared with other work, the run that other work disturbed least.
template <class Work>
double FastestSeconds(int runs, Work&& work) {
  double fastest = 0;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    work();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (k == 0 || seconds < fastest) fastest = seconds;
  }
  return fastest;
}

}  // namespace bench
