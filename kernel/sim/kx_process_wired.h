// TKxProcessWired: the wired-logic process of one wand, wor or tri net. It
// keeps one plane set per driving process and the fixed drivers; resolving
// combines them by the net's rule into the net's value. Created held: the
// run loop resolves it, it never runs from a scheduler set.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_wired_logic.h"

namespace Kelvox {

class TKxVar;
class TKxPlaneSet;
class TKxProcessGlobalNet;

class TKxProcessWired : public TKxProcessBase {
 public:
  // A tri0 or tri1 net gets its pull as a fixed driver.
  explicit TKxProcessWired(TKxVar* net);
  ~TKxProcessWired() override;

  // The driver slot of a process: a plane set of the net's width, all z
  // with weak strength when it is made.
  TKxPlaneSet* DriverSlot(TKxProcessBase* process);
  // A net that is part of global nets resolves those; any other resolves
  // itself.
  void Resolve();
  void Run() override { Resolve(); }
  // From the drivers (unless fromGlobal: a global net has put its value
  // into the result) into the net's value. True when the value changed.
  bool Recompute(bool fromGlobal);
  // Every driver slot and fixed driver combined into the result, which is
  // not stored into the net. False (the result all z) for a net whose kind
  // has no combining rule.
  bool CombineDrivers();
  // Every driver slot and fixed driver combined into `into` by `kind`.
  void CombineInto(TKxPlaneSet& into, TKxWiredKind kind) const;
  // Drops every driver slot and the pending mark, then holds the process.
  void Rearm(bool keepStack) override;
  // False when the driver was not in the list of registered drivers.
  bool RemoveDriver(TKxProcessBase* driver);

  TKxVar* net = nullptr;
  std::map<TKxProcessBase*, TKxPlaneSet*> driver_slots;
  std::vector<TKxPlaneSet*> fixed_drivers;  // owned: constant contributions (pulls)
  TKxPlaneSet* result = nullptr;
  std::vector<TKxProcessBase*> follow_ups;        // scheduled after the net changed
  std::vector<TKxProcessGlobalNet*> global_nets;  // global nets the net drives a part of
  // Processes registered as drivers of the net (AddDriver); their values
  // reach the net through their slots.
  std::vector<TKxProcessBase*> drivers;
  uint8_t pending = 0;

 private:
  bool Store();
  std::vector<uint32_t> previous_;  // the net's A and B planes before a store
};

}  // namespace Kelvox
