// What is left of the input that histories are recorded from, as a reader
// that knows it tells it (TKxDumpControl::ExpectRest): a chunk opened near
// the end of the recording is sized for what its history is expected to
// take in until then (TKxDumpBuffer::NextSizeClass).
//
// It is said for the recording on the calling thread: each run of a load
// in parts records on a thread of its own, and a history records on the
// thread of the run that feeds it. It is kept beside the thread rather
// than in the histories' store, whose size the recording's fast path was
// measured to be sensitive to (8 more bytes there made a load of the
// Icarus dump on two threads 10% slower).
#pragma once

#include <cstdint>

namespace Kelvox {

// No expectation of the rest: chunks grow as they always do.
inline constexpr uint64_t kDumpNoRest = UINT64_MAX;

// What is left to record on this thread, per byte held, in 1/65536.
inline thread_local uint64_t tDumpRestPerHeld = kDumpNoRest;

// The histories hold what `done` bytes of input gave, and `left` bytes
// are still to come.
inline void DumpExpectRest(uint64_t done, uint64_t left) {
  // Far from the end the chunks' own growth is smaller than the rest: no
  // expectation then, which also keeps the product in the sizing of a
  // chunk far from overflowing.
  constexpr uint64_t kFarFromEnd = 16;
  if (done == 0 || left / done >= kFarFromEnd)
    tDumpRestPerHeld = kDumpNoRest;
  else
    tDumpRestPerHeld = static_cast<uint64_t>(static_cast<double>(left) * 65536.0 / static_cast<double>(done));
}
inline void DumpForgetRest() { tDumpRestPerHeld = kDumpNoRest; }

}  // namespace Kelvox
