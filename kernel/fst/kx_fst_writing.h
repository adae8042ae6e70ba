// Whether an FST dump is finished or its writer is still at it, told by
// its blocks, so that a dump a simulation is writing is said to be one
// rather than called damaged.
//
// The FST library's writer puts the header into the file when it creates
// it and a block of value changes at each flush; the hierarchy, the
// geometry and the blackouts only when it closes the file, and only then
// does the header count the blocks. Until then the hierarchy lies in a
// file of its own beside the dump (its name with ".hier"), which the
// library's reader reads in its place: the blocks flushed so far can be
// read. The block the writer is filling is tagged to be skipped, with no
// length yet; it gets its real tag once it is complete.
#pragma once

#include <cstdint>

namespace Kelvox {

// The header block, type byte included, which the writer rewrites when
// it closes the file; the blocks follow it.
inline constexpr uint64_t kFstHeaderBlockBytes = 1 + 329;

enum class TKxFstWriting : uint8_t {
  kClosed,      // its writer closed it, or it is no writer's unfinished file: read as it is
  kFlushed,     // still being written; the blocks flushed so far can be read
  kNothingYet,  // still being written; nothing can be read before its writer flushes or closes it
};

struct TKxFstWriteState {
  TKxFstWriting writing = TKxFstWriting::kClosed;
  uint64_t blocks = 0;  // complete value-change blocks
  // The offset after the last of them (after the header without one).
  uint64_t blocks_end = 0;
};

TKxFstWriteState FstWriteState(const char* path);

}  // namespace Kelvox
