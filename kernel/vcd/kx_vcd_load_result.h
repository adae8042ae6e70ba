// What a VCD load answers besides 0 (loaded) and -1 (the file cannot be
// opened; other negative codes come from the definition reader, and the
// design is then incomplete). A front-end that only starts loads and shows
// their outcome needs these and the progress record (kx_vcd_progress.h),
// not the reader itself.
#pragma once

#include "kernel/kx_codes.h"

namespace Kelvox {

// The definitions were read and the value changes broke off (a damaged
// line, a file cut short, a read error): everything read before the break
// is kept, the design and its histories up to there, and the current time
// stands at the last time mark read.
inline constexpr int kLoadBrokenOff = 1;
// The load was cancelled through TKxLoadProgress.
inline constexpr int kLoadCancelled = 2;
// An FST dump whose writer has not yet flushed or closed it: nothing of it
// can be read yet, and the kernel is left without a design. It loads once
// the writer has written it (kx_fst_writing.h).
inline constexpr int kLoadNotWrittenYet = 3;
// Memory ran out during the load: the load is given up like a cancelled
// one, and the code is the one of the error reported (0xA200E000, can't
// allocate memory).
inline constexpr int kLoadOutOfMemory = static_cast<int>(kFatalCantAllocate);

// What reading on in a dump that is still being written did (AppendVcd).
inline constexpr int kAppendNothingNew = 0;  // no new complete line since the last read
inline constexpr int kAppendRead = 1;        // the new lines were read and their changes appended
// The file cannot be read on from where the last read stopped: it was
// rewritten (its bytes before that place changed, or it is shorter), it is
// gone, or the last load did not end at the file's end. Load it whole.
inline constexpr int kAppendReload = 2;

}  // namespace Kelvox
