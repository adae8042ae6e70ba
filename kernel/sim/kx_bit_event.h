// TKxProcessBitEvent: the edge detector attached to one value. It watches
// one bit for a rising or falling edge, or a range of bits for any change,
// and schedules its listeners when that happens.
#pragma once

#include <cstdint>
#include <set>

#include "kernel/sim/kx_process.h"

namespace Kelvox {

class TKxData;

class TKxProcessBitEvent : public TKxProcessBase {
 public:
  // flags: process class 2 with the event mask (0x2000 rising, 0x4000
  // falling, 0x8000 range).
  TKxProcessBitEvent(uint32_t eventMask, TKxData* value);

  uint32_t EventMask() const { return flags & 0xE000u; }
  // Tests the watched bit or range against the value's previous planes
  // and schedules every listener when the event happened. A wired net
  // keeps strengths where other values keep their previous planes: without
  // them every change counts.
  void ValueChanged(const TKxData& value) override;
  // The same against previous planes the caller kept (a wired net's value
  // before its resolution).
  void ValueChangedFrom(const TKxData& value, const uint32_t* prevA, const uint32_t* prevB);
  // True when the change from the previous planes is the event.
  bool Fired(const TKxData& value) const;
  bool Fired(const TKxData& value, const uint32_t* prevA, const uint32_t* prevB) const;

  void AddListener(TKxProcessBase* process) { listeners.insert(process); }
  // False when the process was not listening.
  bool RemoveListener(TKxProcessBase* process) { return listeners.erase(process) != 0; }
  std::size_t Waiters() const { return listeners.size(); }

  int high_bit = 0;
  int low_bit = 0;
  TKxData* value = nullptr;
  std::set<TKxProcessBase*> listeners;

 private:
  void WakeListeners();
};

}  // namespace Kelvox
