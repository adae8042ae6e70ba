// How many threads a VCD load may use, and when it uses more than one: a
// value section of a regular file big enough is read in parts at once
// (kx_vcd_parts.h); a small one, or one from a pipe, on the loading thread.
#pragma once

#include <cstddef>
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
  // Reading on seals the chunks opened since the last seal once this many
  // bytes of the file were read since (TKxDumpControl::SealNew): each seal
  // opens a new chunk for every history it touched, whose first records
  // take the general path and whose entry the chunk list keeps, so sealing
  // after every read of a megabyte cost 8% more per megabyte; 8 MB leave
  // a few megabytes of chunks' room at most. Tests seal after a few bytes.
  uint64_t seal_new_bytes = uint64_t{8} << 20;
  // And after at least this many bytes per history (a dump of many
  // signals): each seal ends the open chunk of every history it touched,
  // whose successor costs an entry in the chunk list and a first record
  // coded in full.
  uint64_t seal_bytes_per_history = 1024;
  // When not 0, the histories of each part read apart map at most this many
  // bytes: tests give a part too little memory.
  uint64_t part_map_limit = 0;
};

inline constexpr int kMaxDefaultThreads = 16;
// The most threads a load takes, however many it is given.
inline constexpr int kMaxLoadThreads = 64;

// The options of the process's loads.
TKxVcdLoadOptions& VcdLoadOptions();
// The thread count of the next load as the options or the environment
// give it, else the machine's hardware threads (at most
// kMaxDefaultThreads), which a load by default takes fewer of
// (VcdDefaultThreads).
int VcdLoadThreads();
// Whether the options or the environment give the thread count.
bool VcdThreadsChosen();
// The threads a load takes by default for a value section of
// section_bytes in a dump of `codes` identifier codes, at most `most`: a
// thread for every kBytesPerPart of the section, no more than the knee
// beyond which more threads were measured slower (the joining of the
// parts on one thread, the memory's bandwidth), and no more than the
// section's work per byte pays for against what each part costs for
// every code (its histories, joined and visited once per part).
int VcdDefaultThreads(uint64_t section_bytes, std::size_t codes, int most);
// The threads the last load read its value section on (1 on one thread).
int VcdLastLoadThreads();
void VcdNoteLoadThreads(int threads);

inline constexpr uint64_t kBytesPerPart = uint64_t{16} << 20;
inline constexpr int kKneeThreads = 8;
// A thread count as the command line or the environment gives it: 1 to
// kMaxLoadThreads; 0 for anything else.
int VcdParseThreadCount(const char* text);

}  // namespace Kelvox
