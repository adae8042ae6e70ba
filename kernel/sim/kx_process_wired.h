// TKxProcessWired: the wired-logic process of one wand, wor or tri net. It
// keeps one plane set per driving process and the fixed drivers; resolving
// combines them into the net's value. Created held.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/sim/kx_process.h"

namespace Kelvox {

class TKxVar;
class TKxPlaneSet;

class TKxProcessWired : public TKxProcessBase {
 public:
  explicit TKxProcessWired(TKxVar* net);
  ~TKxProcessWired() override;

  // The driver slot of a process: a plane set of the net's width, all z
  // with weak strength when it is made.
  TKxPlaneSet* DriverSlot(TKxProcessBase* process);
  // Drops every driver slot and the pending mark, then holds the process.
  void Rearm(bool keepStack) override;
  // False when the driver was not in the fixed driver list.
  bool RemoveDriver(TKxProcessBase* driver);

  TKxVar* net = nullptr;
  std::map<TKxProcessBase*, TKxPlaneSet*> driver_slots;
  std::vector<TKxProcessBase*> fixed_drivers;
  TKxPlaneSet* result = nullptr;
  std::vector<TKxProcessBase*> follow_ups;
  uint8_t pending = 0;
};

}  // namespace Kelvox
