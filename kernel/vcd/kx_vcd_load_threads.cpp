#include "kernel/vcd/kx_vcd_load_threads.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

namespace {

// The work of a byte of a value section, and what a part costs for every
// identifier code of the dump, measured on a shared 15-core machine: a
// load of one thread reads 1.5 to 6 ns a byte (the most where a change
// is a short line of a single bit), and each further part of the dump of
// 20000 nets cost about 2.7 us a net. A load on T threads then takes about
// work / T + T * codes * cost, least at T = sqrt (work / (codes * cost)).
constexpr double kWorkNsPerByte = 4.0;
constexpr double kPartNsPerCode = 2700.0;

int gLastLoadThreads = 1;

}  // namespace

bool VcdThreadsChosen() {
  return VcdLoadOptions().threads > 0 || VcdParseThreadCount(std::getenv("KELVOX_LOAD_THREADS")) > 0;
}

int VcdDefaultThreads(uint64_t section_bytes, std::size_t codes, int most) {
  const uint64_t by_size = section_bytes / kBytesPerPart;
  const double paid = std::sqrt(static_cast<double>(section_bytes) * kWorkNsPerByte /
                                (static_cast<double>(std::max<std::size_t>(codes, 1)) * kPartNsPerCode));
  const double by_work = std::floor(paid + 0.5);
  int threads = std::min(most, kKneeThreads);
  if (by_size < static_cast<uint64_t>(threads)) threads = static_cast<int>(by_size);
  if (by_work < threads) threads = static_cast<int>(by_work);
  return std::max(threads, 1);
}

int VcdLastLoadThreads() { return gLastLoadThreads; }
void VcdNoteLoadThreads(int threads) { gLastLoadThreads = threads; }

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
