#include "kernel/sim/kx_port_link.h"

#include "kernel/design/kx_var.h"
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
    if ((v->flags & kVarDumped) && !(v->flags & kVarDumpChanged)) {
      gKxSim->changed_variables.push_back(v);
      v->flags |= kVarDumpChanged;
    }
    TKxData* d = v->data;
    if (d && (d->type & kDataHistory) && !(d->type & kDataChangedMark)) {
      d->type |= kDataChangedMark;
      gKxSim->changed_data.push_back(d);
    }
  }
}

}  // namespace Kelvox
