#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// Median wall time of `runs` calls of `work`, in seconds.
template <class Work>
double MedianSeconds(int runs, Work&& work) {
  std::vector<double> times;
  for (int k = 0; k < runs; ++k) {
    const auto start = std::chrono::steady_clock::now();
    work();
    times.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

}  // namespace bench
