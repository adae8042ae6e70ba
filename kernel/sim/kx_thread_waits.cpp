// The waits of a thread process: each files the process where the
// scheduler will find it again, then switches back to the scheduler.
#include <cmath>

#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_link.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/sim/kx_user_process.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// The delay a variable holds, in time steps; false when it is not known.
bool DelaySteps(TKxVar* amount, uint64_t& steps) {
  TKxVarPool& pool = VarPool();
  const std::size_t mark = pool.EvaluationMark();
  TKxVar* value = EvaluateLogic(amount);
  TKxData* d = value->data;
  bool known = true;
  if (d->IsReal()) {
    const long double r = d->TemporaryReal();
    known = std::isfinite(r);
    steps = known && r > 0 ? static_cast<uint64_t>(std::llround(r)) : 0;
  } else {
    const uint32_t words = d->Words();
    for (uint32_t i = 0; i < words; ++i) known = known && d->B()[i] == 0;
    steps = d->A()[0] | (words > 1 ? static_cast<uint64_t>(d->A()[1]) << 32 : 0);
  }
  pool.ReleaseEvaluationsTo(mark);
  return known;
}

}  // namespace

void TKxProcess::Delay(uint64_t steps) {
  if (!(flags & kProcessThread)) {
    ReportFault(kWarnDelayInNonThread, "kx_delay() in nonthread", "ignored");
    return;
  }
  if (!OnOwnStack() || !gKxSim) {
    ReportFault(kFatalBlockingDelay, "internal error: blocking delay kx_delay()", "abort");
    return;
  }
  const uint64_t until = gKxSim->Now() + steps;
  flags |= kProcessTimeDelay | kProcessScheduled;
  gKxSim->ScheduleAfter(this, steps);
  // Woken before its time (something scheduled it meanwhile), the thread
  // is still in the block of its time and waits on.
  do {
    ext->stack.SwitchOut();
  } while (gKxSim->Now() < until);
  flags &= ~kProcessTimeDelay;
}

void TKxProcess::DelayBy(TKxVar* amount) {
  uint64_t steps = 0;
  if (!amount || !DelaySteps(amount, steps)) {
    ReportFault(kFatalDelayUnknown, "argument to kx_delay() is unknown", "abort");
    return;
  }
  Delay(steps);
}

void TKxProcess::WaitOn(std::initializer_list<TKxVar*> eventList) {
  if (!OnOwnStack()) {
    ReportFault(kFatalBlockEvent, "internal error: block event kx_at()", "abort");
    return;
  }
  bool linked = false;
  for (TKxVar* v : eventList) {
    if (!v) continue;
    AddEventVariable(v);
    if (Link(this, v)) linked = true;
  }
  // Nothing to wake the thread: waiting would never end.
  if (linked) ext->stack.SwitchOut();
  DropEvents();
}

void TKxProcess::DropEvents() {
  for (TKxVar* v : events) Unlink(this, v);
  events.clear();
  if (sensitivity.empty()) flags &= ~kProcessWireEvents;
}

void TKxProcess::WaitForChildren() {
  while (!children.empty() && OnOwnStack()) ext->stack.SwitchOut();
}

}  // namespace Kelvox
