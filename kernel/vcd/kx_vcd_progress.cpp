/*
 * Hands all callers one shared load record.
 */
#include "kernel/vcd/kx_vcd_progress.h"

namespace Kelvox {

TKxLoadProgress& VcdLoadProgress() {
  // Static, so the returned reference outlives the call.
  static TKxLoadProgress progress;
  return progress;
}

}  // namespace Kelvox
