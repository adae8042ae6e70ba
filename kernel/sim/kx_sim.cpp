#include "kernel/sim/kx_sim.h"

namespace Kelvox {

TKxSim* gKxSim = nullptr;

TKxSim::TKxSim() = default;

TKxSim::~TKxSim() = default;

void TKxSim::FileProcess(TKxProcessBase* /*process*/) {}

// Until the run loop exists a run serves any request by clearing it.
bool TKxSim::Simulate() {
  external_request = kRequestNone;
  if (run_state == kStateResetCheck) run_state = kStateNoDesign;
  return true;
}

}  // namespace Kelvox
