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
// Memory ran out during the load: the load is given up like a cancelled
// one, and the code is the one of the error reported (0xA200E000, can't
// allocate memory).
inline constexpr int kLoadOutOfMemory = static_cast<int>(kFatalCantAllocate);

}  // namespace Kelvox
