/*
 * Marks the linked variables as changed, and their storage where they have any; without a
 * simulator it does nothing, and a null first variable leaves the list empty.
 */
#include "kernel/sim/kx_port_link.h"

#include "kernel/design/kx_var.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

TKxProcessLPorts::TKxProcessLPorts(TKxVar* first) : TKxProcessBase(kAttachedPortLink) {
  if (first) variables.push_back(first);
}

void TKxProcessLPorts::Run() {
  if (!gKxSim) return;
  for (TKxVar* v : variables) {
    MarkVariableChanged(v);
    if (v->data) MarkDataChanged(v->data);
  }
}

}  // namespace Kelvox
