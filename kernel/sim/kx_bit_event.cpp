#include "kernel/sim/kx_bit_event.h"

#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

TKxProcessBitEvent::TKxProcessBitEvent(uint32_t eventMask, TKxData* watched)
    : TKxProcessBase(kAttachedBitEvent | (eventMask & kEventMaskAll)), value(watched) {}

bool TKxProcessBitEvent::Fired(const TKxData& data) const {
  const uint32_t* a = data.A();
  if (!a) return false;
  // Wired storage keeps strengths where other values keep their previous
  // planes: without a previous value every change counts.
  if (data.HasStrength()) return true;
  const uint32_t* b = data.B();
  const uint32_t* pa = data.S0();
  const uint32_t* pb = data.S1();
  const uint32_t mask = EventMask();
  if (mask & (kEventRising | kEventFalling)) {
    if (low_bit < 0 || static_cast<uint32_t>(low_bit) >= data.Width()) return false;
    const int edge = EdgeTest(a, b, pa, pb, static_cast<uint32_t>(low_bit));
    if (edge == 1 && (mask & kEventRising)) return true;
    if (edge == -1 && (mask & kEventFalling)) return true;
  }
  if (mask & kEventRange) {
    if (low_bit < 0 || high_bit < 0) return false;
    const uint32_t top = data.Width() - 1;
    const uint32_t high = static_cast<uint32_t>(high_bit) > top ? top : static_cast<uint32_t>(high_bit);
    return RangeChanged(a, b, pa, pb, high, static_cast<uint32_t>(low_bit));
  }
  return false;
}

void TKxProcessBitEvent::ValueChanged(const TKxData& data) {
  if (!Fired(data)) return;
  for (TKxProcessBase* listener : listeners) listener->Schedule();
}

}  // namespace Kelvox
