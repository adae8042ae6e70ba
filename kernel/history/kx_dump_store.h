// TKxDumpStore: what the histories of one control share: the memory their
// chunks come from and the table of the times they recorded at.
#pragma once

#include <cstdint>

#include "kernel/history/kx_dump_arena.h"
#include "kernel/history/kx_dump_marks.h"

namespace Kelvox {

struct TKxDumpStore {
  // No expectation of the rest: chunks grow as they always do.
  static constexpr uint64_t kNoRest = UINT64_MAX;

  // The histories hold what `done` bytes of input gave, and `left` bytes
  // are still to come (TKxDumpControl::ExpectRest).
  void ExpectRest(uint64_t done, uint64_t left) {
    // Far from the end the chunks' own growth is smaller than the rest: no
    // expectation then, which also keeps the product in the sizing of a
    // chunk far from overflowing.
    constexpr uint64_t kFarFromEnd = 16;
    if (done == 0 || left / done >= kFarFromEnd)
      rest_per_held = kNoRest;
    else
      rest_per_held = static_cast<uint64_t>(static_cast<double>(left) * 65536.0 / static_cast<double>(done));
  }
  void ForgetRest() { rest_per_held = kNoRest; }

  TKxDumpArena arena;
  TKxDumpMarks marks;
  // What is left to record, per byte held, in 1/65536 (kNoRest: not
  // known): a chunk opened near the end of the recording is sized for what
  // its history is expected to take in until then.
  uint64_t rest_per_held = kNoRest;
};

}  // namespace Kelvox
