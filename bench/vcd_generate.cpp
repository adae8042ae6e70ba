// Writes a synthetic VCD dump. The same arguments give the same file on
// every run.
//
//   vcd_generate <seed> <size in MB> <output path>
// a dump of RTL shape: a few hundred signals of 1 to 128 bits, reals,
// events, many changes per signal.
//
//   vcd_generate --netlist [--nets N] [--scopes S] [--levels L] [--copies K]
//                [--changes C] [--per-step M] <seed> <size in MB> <output path>
// a dump of gate-level shape: N one-bit nets spread over S leaf scopes at
// depth L below the top scope, each net declared in its leaf and as a port
// in the K - 1 scopes above it under one code; every net unknown at time 0,
// then steps of 1 to M changes of random nets, until the file reaches the
// size or C changes are written (a size of 0: by the count only).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/vcd_netlist_synth.h"
#include "tests/support/vcd_synth.h"

namespace {

bool ParseCount(const char* text, uint64_t& out) {
  char* end = nullptr;
  out = std::strtoull(text, &end, 10);
  return *text && !*end;
}

int Usage(const char* program) {
  std::fprintf(stderr,
               "usage: %s <seed> <size in MB> <output.vcd>\n"
               "       %s --netlist [--nets N] [--scopes S] [--levels L] [--copies K] [--changes C]\n"
               "                    [--per-step M] <seed> <size in MB> <output.vcd>\n",
               program, program);
  return 2;
}

int Rtl(uint64_t seed, double megabytes, const char* path) {
  Kelvox::TKxSynthOptions options;
  options.seed = seed;
  options.target_bytes = static_cast<uint64_t>(megabytes * 1024 * 1024);
  options.lanes = 16;
  Kelvox::TKxVcdSynth synth(options);
  Kelvox::TKxSynthDump dump;
  if (!synth.GenerateFile(path, &dump)) {
    std::fprintf(stderr, "vcd_generate: can't write %s\n", path);
    return 1;
  }
  std::printf("%s: %llu bytes, %zu signals, %llu value changes, last time %llu\n", path,
              static_cast<unsigned long long>(dump.bytes), dump.signals.size(),
              static_cast<unsigned long long>(dump.value_changes),
              static_cast<unsigned long long>(dump.last_time));
  return 0;
}

int Netlist(Kelvox::TKxNetlistOptions options, const char* path) {
  Kelvox::TKxNetlistSynth synth(options);
  Kelvox::TKxNetlistDump dump;
  if (!synth.GenerateFile(path, &dump)) {
    std::fprintf(stderr, "vcd_generate: can't write %s\n", path);
    return 1;
  }
  std::printf(
      "%s: %llu bytes, %llu nets, %llu variables, %llu scopes, %llu value changes, last time %llu\n", path,
      static_cast<unsigned long long>(dump.bytes), static_cast<unsigned long long>(options.nets),
      static_cast<unsigned long long>(dump.declared), static_cast<unsigned long long>(dump.scope_count),
      static_cast<unsigned long long>(dump.value_changes), static_cast<unsigned long long>(dump.last_time));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int i = 1;
  const bool netlist = argc > 1 && std::strcmp(argv[1], "--netlist") == 0;
  Kelvox::TKxNetlistOptions options;
  if (netlist) {
    struct TOption {
      const char* name;
      uint64_t* count;
    };
    uint64_t levels = 1, copies = 1, per_step = 16;
    const TOption kOptions[] = {{"--nets", &options.nets},       {"--scopes", &options.scopes},
                                {"--levels", &levels},           {"--copies", &copies},
                                {"--changes", &options.changes}, {"--per-step", &per_step}};
    for (i = 2; i + 1 < argc && argv[i][0] == '-' && argv[i][1] == '-'; i += 2) {
      bool known = false;
      for (const TOption& option : kOptions) {
        if (std::strcmp(argv[i], option.name) != 0) continue;
        known = true;
        if (!ParseCount(argv[i + 1], *option.count)) {
          std::fprintf(stderr, "vcd_generate: %s takes a number: %s\n", argv[i], argv[i + 1]);
          return 2;
        }
      }
      if (!known) return Usage(argv[0]);
    }
    if (levels > 64 || copies > 65 || per_step == 0 || per_step > 1000000) return Usage(argv[0]);
    options.levels = static_cast<int>(levels);
    options.copies = static_cast<int>(copies);
    options.max_changes_per_step = static_cast<int>(per_step);
  }
  if (argc - i != 3) return Usage(argv[0]);
  uint64_t seed = 0;
  if (!ParseCount(argv[i], seed)) {
    std::fprintf(stderr, "vcd_generate: seed is not a number: %s\n", argv[i]);
    return 2;
  }
  char* end = nullptr;
  const double megabytes = std::strtod(argv[i + 1], &end);
  if (*end || !(megabytes >= 0) || megabytes > 1e6 || (!netlist && megabytes == 0)) {
    std::fprintf(stderr, "vcd_generate: size must be a positive number of MB: %s\n", argv[i + 1]);
    return 2;
  }
  if (!netlist) return Rtl(seed, megabytes, argv[i + 2]);
  options.seed = seed;
  options.target_bytes = static_cast<uint64_t>(megabytes * 1024 * 1024);
  if (options.target_bytes == 0 && options.changes == 0) {
    std::fprintf(stderr, "vcd_generate: a netlist dump needs a size or --changes\n");
    return 2;
  }
  return Netlist(options, argv[i + 2]);
}
