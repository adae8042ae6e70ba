/*
 * Carries out a continuous assignment: Initialise lifts the hold and schedules the process, and
 * Run assigns the watched expression to the target.
 */
#include "kernel/sim/kx_continuous_assign.h"

#include "kernel/design/kx_assign.h"

namespace Kelvox {

TKxProcessCa::TKxProcessCa(TKxVar* source, TKxVar* to, uint32_t f, uint16_t s1, uint16_t s0)
    : TKxProcessBase(f | kProcessWireEvents | kProcessOwnStrengths),
      watched(this, source),
      target(to),
      strength1(s1),
      strength0(s0) {
  JoinModule();
}

void TKxProcessCa::Run() {
  if (!watched.expression || !target) return;
  // Assign gets no driver argument, so this process has to be the running one during the call.
  TRunningProcessScope asDriver(this);
  Assign(target, watched.expression);
}

void TKxProcessCa::Initialise() {
  flags &= ~kProcessHeld;
  Schedule();
}

}  // namespace Kelvox
