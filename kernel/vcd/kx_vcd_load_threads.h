// How many threads a VCD load may use, and when it uses more than one: a
// value section of a regular file big enough is read in parts at once
// (kx_vcd_parts.h); a small one, or one from a pipe, on the loading thread.
#pragma once

#include <cstdint>

namespace Kelvox {

struct TKxVcdLoadOptions {
  // Loads use at most this many threads when it is not 0 (1: one thread,
  // as a load always did); 0 takes KELVOX_LOAD_THREADS when it is set,
  // else the machine's hardware threads, at most kMaxDefaultThreads.
  int threads = 0;
  // A value section smaller than this is read on one thread: threads cost
  // more than they win there.
  uint64_t min_parallel_bytes = uint64_t{4} << 20;
  // When not 0, the value section is cut every this many bytes instead of
  // into one part per thread: tests place cuts next to everything a dump
  // holds.
  uint64_t part_bytes = 0;
  // Loads keep what they need to read on in a dump that is still being
  // written (TKxVcdParser::Append): the reader's tables of codes, which a
  // load otherwise gives back at its end.
  bool keep_for_append = false;
};

inline constexpr int kMaxDefaultThreads = 16;
// The most threads a load takes, however many it is given.
inline constexpr int kMaxLoadThreads = 64;

// The options of the process's loads.
TKxVcdLoadOptions& VcdLoadOptions();
// The thread count of the next load, from the options, the environment and
// the machine.
int VcdLoadThreads();
// A thread count as the command line or the environment gives it: 1 to
// kMaxLoadThreads; 0 for anything else.
int VcdParseThreadCount(const char* text);

}  // namespace Kelvox
