/*
 * Decides whether a change of the watched value is the event its listeners wait for, and schedules
 * them if so. ValueChanged and ValueChangedFrom share one test and differ in where the previous
 * planes come from: the value itself or the caller.
 */
#include "kernel/sim/kx_bit_event.h"

#include <vector>

#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

// Both bit positions start at 0, so the creator must set them to watch another bit or a range.
TKxProcessBitEvent::TKxProcessBitEvent(uint32_t eventMask, TKxData* watched)
    : TKxProcessBase(kAttachedBitEvent | (eventMask & kEventMaskAll)), value(watched) {}

bool TKxProcessBitEvent::Fired(const TKxData& data) const {
  if (!data.A()) return false;
  if (data.HasStrength()) return true;
  return Fired(data, data.S0(), data.S1());
}

bool TKxProcessBitEvent::Fired(const TKxData& data, const uint32_t* pa, const uint32_t* pb) const {
  const uint32_t* a = data.A();
  const uint32_t* b = data.B();
  if (!a || !pa || !pb) return false;
  const uint32_t mask = EventMask();
  if (mask & (kEventRising | kEventFalling)) {
    // A bit outside the value ends the test, even if the mask also asks for a range. An edge in
    // the unwanted direction goes on to the range test.
    if (low_bit < 0 || static_cast<uint32_t>(low_bit) >= data.Width()) return false;
    const int edge = EdgeTest(a, b, pa, pb, static_cast<uint32_t>(low_bit));
    if (edge == 1 && (mask & kEventRising)) return true;
    if (edge == -1 && (mask & kEventFalling)) return true;
  }
  if (mask & kEventRange) {
    if (low_bit < 0 || high_bit < 0) return false;
    const uint32_t top = data.Width() - 1;
    // A high bit past the value is pulled back to its top bit: 15 on an 8-bit value becomes 7.
    const uint32_t high = static_cast<uint32_t>(high_bit) > top ? top : static_cast<uint32_t>(high_bit);
    return RangeChanged(a, b, pa, pb, high, static_cast<uint32_t>(low_bit));
  }
  return false;
}

void TKxProcessBitEvent::ValueChanged(const TKxData& data) {
  if (!Fired(data)) return;
  WakeListeners();
}

void TKxProcessBitEvent::ValueChangedFrom(const TKxData& data, const uint32_t* prevA, const uint32_t* prevB) {
  if (Fired(data, prevA, prevB)) WakeListeners();
}

void TKxProcessBitEvent::WakeListeners() {
  // Scheduling may make a listener let go of this event (a monitor that
  // runs at once); walk a copy.
  const std::vector<TKxProcessBase*> woken(listeners.begin(), listeners.end());
  for (TKxProcessBase* listener : woken) listener->Schedule();
}

}  // namespace Kelvox
