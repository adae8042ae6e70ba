// Looking for a value in one history: the times at which the value becomes
// a given pattern, read straight from the packed records in runs, so that
// a search over millions of records costs a few nanoseconds each.
#pragma once

#include <cstdint>

#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_sweep.h"

namespace Kelvox {

// The first (last: the last) record with a time from..to that matches the
// pattern (its value under the mask equals the pattern's, or with differ
// does not) while the record before it (in record order) does not; its
// time goes to time. False when there is none, for a
// real history, or when the pattern's width is not the history's.
// With the sweep, a pattern of one bit of a wider value (a bit row's next
// or previous change) is looked for only between the first and the last
// record from..to that change the bit, which the sweep's summaries of the
// bit find without reading the chunks that leave it alone.
bool FindValueChange(const TKxDumpBuffer& history, uint64_t from, uint64_t to, const TKxValuePattern& pattern,
                     bool last, uint64_t& time, TKxDumpSweep* sweep = nullptr);

}  // namespace Kelvox
