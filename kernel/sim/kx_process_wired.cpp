/*
 * Resolves a net with several drivers. Each driving process writes its planes into its own slot;
 * Resolve combines the slots and the fixed drivers into the result, and Store copies that into the
 * net and wakes whatever depends on it. A net that belongs to global nets runs those instead, and
 * Recompute with fromGlobal then stores the result they have put in place.
 */
#include "kernel/sim/kx_process_wired.h"

#include <algorithm>

#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_global_net.h"
#include "kernel/sim/kx_wired_logic.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

namespace {

// The pull of a tri0 (pull 0) or tri1 (pull 1) net, or null.
TKxPlaneSet* PullDriver(const TKxData* data) {
  const uint32_t kind = data->Kind();
  if (kind != kKindTri0 && kind != kKindTri1) return nullptr;
  TKxPlaneSet* pull = NewPlaneSet(data->Width());
  const uint32_t words = pull->Words();
  const uint32_t top = MwTopMask(data->Width());
  for (uint32_t i = 0; i < words; ++i) {
    // The last word takes only the bits the mask allows, so a pull does not set bits beyond the
    // net's width.
    const uint32_t all = i + 1 == words ? top : ~0u;
    pull->Plane(0)[i] = kind == kKindTri1 ? all : 0;
    pull->Plane(1)[i] = 0;
    pull->Plane(2)[i] = all;  // strength code 1: pull
    pull->Plane(3)[i] = 0;
  }
  return pull;
}

}  // namespace

TKxProcessWired::TKxProcessWired(TKxVar* wiredNet) : TKxProcessBase(kAttachedWired | kProcessHeld), net(wiredNet) {
  const TKxData* data = net ? net->data : nullptr;
  // Without a net the result is still made, one bit wide, so DriverSlot can always take its width
  // from it.
  result = NewPlaneSet(data ? data->Width() : 1);
  result->SetAllHighZ();
  if (data) {
    if (TKxPlaneSet* pull = PullDriver(data)) fixed_drivers.push_back(pull);
  }
}

TKxProcessWired::~TKxProcessWired() {
  for (auto& [process, slot] : driver_slots) FreePlaneSet(slot);
  for (TKxPlaneSet* fixed : fixed_drivers) FreePlaneSet(fixed);
  FreePlaneSet(result);
  for (TKxProcessGlobalNet* global : global_nets) global->ForgetPart(this);
}

// The slot stays owned here, and the pointer is good until Rearm or the destructor frees it.
TKxPlaneSet* TKxProcessWired::DriverSlot(TKxProcessBase* process) {
  auto it = driver_slots.find(process);
  if (it != driver_slots.end()) return it->second;
  TKxPlaneSet* slot = NewPlaneSet(result->Width());
  slot->SetAllHighZ();
  driver_slots.emplace(process, slot);
  return slot;
}

void TKxProcessWired::Resolve() {
  if (global_nets.empty()) {
    Recompute(false);
    return;
  }
  // Resolving a global net may end with this net leaving it.
  const std::vector<TKxProcessGlobalNet*> nets = global_nets;
  pending = 0;
  for (TKxProcessGlobalNet* global : nets) global->Run();
}

bool TKxProcessWired::CombineDrivers() {
  // Combining accumulates into the result, so it starts from all z; otherwise the previous value
  // would count as one more driver.
  result->SetAllHighZ();
  const TKxWiredKind kind = net && net->data ? WiredKindOf(net->data->type) : TKxWiredKind::kUnknown;
  if (kind == TKxWiredKind::kUnknown) {
    ReportFault(kFatalUnknownWiredType, "unknown wired-logic type", "abort");
    return false;
  }
  CombineInto(*result, kind);
  return true;
}

// Does not clear the target first: what it already holds takes part in the combination.
void TKxProcessWired::CombineInto(TKxPlaneSet& into, TKxWiredKind kind) const {
  for (const auto& [process, slot] : driver_slots) CombineWired(kind, into, *slot);
  for (const TKxPlaneSet* fixed : fixed_drivers) CombineWired(kind, into, *fixed);
}

bool TKxProcessWired::Recompute(bool fromGlobal) {
  pending = 0;
  if (!fromGlobal) CombineDrivers();
  return Store();
}

bool TKxProcessWired::Store() {
  TKxData* data = net ? net->data : nullptr;
  if (!data || !data->IsLogic()) return false;
  const uint32_t words = data->Words();
  // The old value is saved before the copy overwrites it, the A words first and the B words behind
  // them. With two words, A is at 0 and 1 and B at 2 and 3, which is why the readers get data() +
  // words as the old B plane.
  previous_.assign(data->A(), data->A() + words);
  previous_.insert(previous_.end(), data->B(), data->B() + words);
  // An unchanged value stops here, so no reader, follow-up or change mark is touched.
  if (!data->CopyPlanes(*result)) return false;
  WakeValueReaders(data, previous_.data(), previous_.data() + words, this);
  for (TKxProcessBase* p : follow_ups) p->Schedule();
  MarkVariableChanged(net);
  MarkDataChanged(data);
  return true;
}

void TKxProcessWired::Rearm(bool keepStack) {
  // The slots are freed before the map forgets them. The fixed drivers stay, so a tri0 or tri1 net
  // keeps its pull, and DriverSlot makes new slots on demand.
  for (auto& [process, slot] : driver_slots) FreePlaneSet(slot);
  driver_slots.clear();
  pending = 0;
  TKxProcessBase::Rearm(keepStack);
}

bool TKxProcessWired::RemoveDriver(TKxProcessBase* driver) {
  // Takes out the first match only, so a driver registered twice needs two calls.
  auto it = std::find(drivers.begin(), drivers.end(), driver);
  if (it == drivers.end()) return false;
  drivers.erase(it);
  return true;
}

}  // namespace Kelvox
