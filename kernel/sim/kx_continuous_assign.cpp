#include "kernel/sim/kx_continuous_assign.h"

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_eval.h"
#include "kernel/sim/kx_link.h"

namespace Kelvox {

TKxProcessCa::TKxProcessCa(TKxVar* source, TKxVar* to, uint32_t f, uint16_t s1, uint16_t s0)
    : TKxProcessBase(f | kProcessWireEvents | kProcessOwnStrengths), target(to), strength1(s1), strength0(s0) {
  expression = Persist(source, nullptr);
  BuildSensitivity(this, expression, sub_expressions);
  JoinModule();
}

TKxProcessCa::~TKxProcessCa() {
  for (TKxVar* v : sub_expressions) FreePersisted(v);
  FreePersisted(expression);
}

void TKxProcessCa::Run() {
  if (!expression || !target) return;
  TRunningProcessScope asDriver(this);
  Assign(target, expression);
}

void TKxProcessCa::Initialise() {
  flags &= ~kProcessHeld;
  Schedule();
}

}  // namespace Kelvox
