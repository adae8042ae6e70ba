/*
 * Settles a load's thread count: a positive option wins, then a valid environment value, then the
 * hardware count, each held to its limit.
 */
#include "kernel/vcd/kx_vcd_load_threads.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace Kelvox {

TKxVcdLoadOptions& VcdLoadOptions() {
  static TKxVcdLoadOptions options;
  return options;
}

int VcdParseThreadCount(const char* text) {
  if (!text) return 0;
  const char* end = text + std::strlen(text);
  int count = 0;
  const auto [rest, error] = std::from_chars(text, end, count);
  // The whole text must be the number: "8" gives 8, while "8x", "0" and "65" give 0.
  if (error != std::errc{} || rest != end || count < 1 || count > kMaxLoadThreads) return 0;
  return count;
}

int VcdLoadThreads() {
  const int chosen = VcdLoadOptions().threads;
  if (chosen > 0) return std::min(chosen, kMaxLoadThreads);
  if (const int from_environment = VcdParseThreadCount(std::getenv("KELVOX_LOAD_THREADS")))
    return from_environment;
  const unsigned hardware = std::thread::hardware_concurrency();
  // The hardware count may be 0 when unknown; the clamp makes it 1.
  return std::clamp(static_cast<int>(hardware), 1, kMaxDefaultThreads);
}

}  // namespace Kelvox
