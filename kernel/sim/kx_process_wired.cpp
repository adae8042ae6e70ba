#include "kernel/sim/kx_process_wired.h"

#include <algorithm>

#include "kernel/design/kx_var.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

TKxProcessWired::TKxProcessWired(TKxVar* wiredNet) : TKxProcessBase(kAttachedWired | kProcessHeld), net(wiredNet) {
  result = NewPlaneSet(net && net->data ? net->data->Width() : 1);
  result->SetAllHighZ();
}

TKxProcessWired::~TKxProcessWired() {
  for (auto& [process, slot] : driver_slots) FreePlaneSet(slot);
  FreePlaneSet(result);
}

TKxPlaneSet* TKxProcessWired::DriverSlot(TKxProcessBase* process) {
  auto it = driver_slots.find(process);
  if (it != driver_slots.end()) return it->second;
  TKxPlaneSet* slot = NewPlaneSet(result->Width());
  slot->SetAllHighZ();
  driver_slots.emplace(process, slot);
  return slot;
}

void TKxProcessWired::Rearm(bool keepStack) {
  for (auto& [process, slot] : driver_slots) FreePlaneSet(slot);
  driver_slots.clear();
  pending = 0;
  TKxProcessBase::Rearm(keepStack);
}

bool TKxProcessWired::RemoveDriver(TKxProcessBase* driver) {
  auto it = std::find(fixed_drivers.begin(), fixed_drivers.end(), driver);
  if (it == fixed_drivers.end()) return false;
  fixed_drivers.erase(it);
  return true;
}

}  // namespace Kelvox
