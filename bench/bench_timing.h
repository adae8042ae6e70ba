// Timing helper shared by the benchmark programs.
#pragma once

#include <chrono>

namespace KelvoxBench {

// Average nanoseconds of one call of f(i) over `calls` calls.
template <class F>
double NanosPerCall(long calls, F f) {
  const auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) f(i);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

}  // namespace KelvoxBench
