// TKxLoadProgress: how far the running VCD load has read, and a request to
// stop it. The reader writes the counts and reads the request once per
// block; a front-end on another thread reads the counts and may set the
// request. Plain atomics: nothing here knows of any window toolkit.
#pragma once

#include <atomic>
#include <cstdint>

namespace Kelvox {

struct TKxLoadProgress {
  std::atomic<uint64_t> bytes_read{0};
  // The file's size when it is a regular file, else 0 (a pipe).
  std::atomic<uint64_t> total_bytes{0};
  // Set by the front-end; the reader stops at its next block, reports the
  // load as cancelled and leaves no design behind. The front-end clears it
  // before it starts the next load.
  std::atomic<bool> cancel{false};
  // True between the start and the end of a load.
  std::atomic<bool> running{false};
};

// The one progress record of the process's VCD loads.
TKxLoadProgress& VcdLoadProgress();

}  // namespace Kelvox
