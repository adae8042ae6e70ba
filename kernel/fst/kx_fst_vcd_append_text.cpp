// Reading on in an FST dump that its writer flushed again: the library
// skips the blocks that end before the time asked for, so only the new
// blocks are decoded. The first of them begins with the values at its
// start, which were read before, as were its changes up to the last time
// read: those are left out, and the text goes on from there as one
// Write of the whole dump would have.
#include <cstdint>
#include <limits>

#include "fstapi.h"
#include "kernel/fst/kx_fst_vcd_text.h"

namespace Kelvox {

int TKxFstVcdText::WriteAfter(const char* path, uint64_t after) {
  AllowStall();
  ctx_ = fstReaderOpen(path);
  if (!ctx_) return kFstDecodeUnreadable;
  // The codes and kinds by handle, as the load made them.
  discard_ = true;
  const bool defined = WriteDefinitions();
  discard_ = false;
  int code = kFstDecodeOk;
  if (!defined)
    code = kFstDecodeNoHierarchy;
  else if (fstReaderGetNumberDumpActivityChanges(ctx_) != 0)
    code = kFstDecodeReadWhole;
  if (code == kFstDecodeOk) {
    // `after` is a time as shown, moved by the time zero; the file counts
    // from its own.
    after -= static_cast<uint64_t>(shift_);
    appending_ = true;
    after_ = after;
    // The text read so far ends with this time: no $dumpvars again.
    have_time_ = true;
    time_ = after;
    fstReaderSetLimitTimeRange(ctx_, after + 1, std::numeric_limits<uint64_t>::max());
    WriteChanges();
  }
  fstReaderClose(ctx_);
  ctx_ = nullptr;
  return code;
}

}  // namespace Kelvox
