#include "kernel/sim/kx_process.h"

#include "kernel/sim/kx_sim.h"

namespace Kelvox {

TKxProcessBase* gRunningProcess = nullptr;

void TKxProcessBase::Schedule() {
  if (flags & (kProcessHeld | kProcessScheduled)) return;
  flags |= kProcessScheduled;
  if (gKxSim) gKxSim->FileProcess(this);
}

bool TKxProcessBase::Activate() {
  if (gKxSim && (flags & kProcessKindMask) != kProcessWireEvents) gKxSim->FileProcess(this);
  flags &= ~kProcessHeld;
  return true;
}

}  // namespace Kelvox
