// Writes a synthetic VCD dump: vcd_generate <seed> <size in MB> <output path>.
// The same seed and size give the same file on every run.
#include <cstdio>
#include <cstdlib>

#include "tests/support/vcd_synth.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s <seed> <size in MB> <output.vcd>\n", argv[0]);
    return 2;
  }
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(argv[1], &end, 10);
  if (*end) {
    std::fprintf(stderr, "vcd_generate: seed is not a number: %s\n", argv[1]);
    return 2;
  }
  const double megabytes = std::strtod(argv[2], &end);
  if (*end || !(megabytes > 0) || megabytes > 1e6) {
    std::fprintf(stderr, "vcd_generate: size must be a positive number of MB: %s\n", argv[2]);
    return 2;
  }
  Kelvox::TKxSynthOptions options;
  options.seed = seed;
  options.target_bytes = static_cast<uint64_t>(megabytes * 1024 * 1024);
  options.lanes = 16;
  Kelvox::TKxVcdSynth synth(options);
  Kelvox::TKxSynthDump dump;
  if (!synth.GenerateFile(argv[3], &dump)) {
    std::fprintf(stderr, "vcd_generate: can't write %s\n", argv[3]);
    return 1;
  }
  std::printf("%s: %llu bytes, %zu signals, %llu value changes, last time %llu\n", argv[3],
              static_cast<unsigned long long>(dump.bytes), dump.signals.size(),
              static_cast<unsigned long long>(dump.value_changes), static_cast<unsigned long long>(dump.last_time));
  return 0;
}
