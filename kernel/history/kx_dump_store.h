// TKxDumpStore: what the histories of one control share: the memory their
// chunks come from and the table of the times they recorded at.
#pragma once

#include "kernel/history/kx_dump_arena.h"
#include "kernel/history/kx_dump_marks.h"

namespace Kelvox {

struct TKxDumpStore {
  TKxDumpArena arena;
  TKxDumpMarks marks;
};

}  // namespace Kelvox
