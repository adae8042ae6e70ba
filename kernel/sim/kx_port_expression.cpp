#include "kernel/sim/kx_port_expression.h"

#include "kernel/design/kx_assign.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_planes.h"

namespace Kelvox {

namespace {

// Wire events, always, internal (and bit 3, which port expressions carry).
inline constexpr uint32_t kPortExpressionFlags = 0x1000409;

// True for a value that is known and not zero; a logic value with any x or
// z bit is not.
bool KnownTrue(TKxVar* expression) {
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  TKxVar* value = Evaluate(expression);
  TKxData* d = value->data;
  bool truth;
  if (d->IsReal()) {
    truth = d->TemporaryReal() != 0.0L;
  } else {
    const uint32_t words = d->Words();
    truth = !AnyUnknown(d->B(), words) && AnyOne(d->A(), d->B(), words);
  }
  pool.ReleaseEvaluationsTo(mark);
  return truth;
}

}  // namespace

TKxProcessExpr::TKxProcessExpr(TKxVar* source, TKxVar* to, uint8_t m)
    : TKxProcessBase(kPortExpressionFlags), watched(this, source), target(to), mode(m) {
  JoinModule();
}

void TKxProcessExpr::Schedule() {
  if (!watched.expression || !target) return;
  if (mode == 0) {
    Assign(target, watched.expression);
  } else if (KnownTrue(watched.expression)) {
    target->Trigger();
  }
}

void TKxProcessExpr::Disable() { watched.Unlink(this); }

void TKxProcessExpr::Initialise() {
  if (mode == 0) Schedule();
}

}  // namespace Kelvox
