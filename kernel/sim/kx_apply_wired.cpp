/*
 * Turns a driver's value and strengths into four planes and stores them in that driver's slot of
 * the net's wired process. The net's own value is not written here: the process goes on the
 * simulator's pending list to be resolved later. It is listed once while pending is set, however
 * many drivers write meanwhile.
 */
#include "kernel/sim/kx_apply_wired.h"

#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/sim/kx_strength.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

TKxDrivenWord DriveWord(uint32_t a, uint32_t b, unsigned strength1, unsigned strength0) {
  const unsigned s1 = strength1 & 15u;
  const unsigned s0 = strength0 & 15u;
  // A z has both planes set. With a low four-bit value of 0101 and no drive for 0, a becomes 1111
  // and b 1010, which reads z1z1.
  if (s0 == kHighZ0) {
    const uint32_t zeros = ~a & ~b;
    a |= zeros;
    b |= zeros;
  } else if (s1 == kHighZ1) {
    const uint32_t ones = a & ~b;
    a |= ones;
    b |= ones;
  }
  // Taken after the step above, so bits just turned into z fall in none of the three masks and get
  // no strength.
  const uint32_t zeros = ~a & ~b;
  const uint32_t ones = a & ~b;
  const uint32_t xs = ~a & b;
  // An x may be either value: it drives with the stronger of the two.
  const unsigned sx = (s0 & 7u) < (s1 & 7u) ? s1 : s0;
  TKxDrivenWord out;
  out.a = a;
  out.b = b;
  out.s0 = (kStrengthTable[s0].s0 & zeros) | (kStrengthTable[s1].s0 & ones) | (kStrengthTable[sx].s0 & xs);
  out.s1 = (kStrengthTable[s0].s1 & zeros) | (kStrengthTable[s1].s1 & ones) | (kStrengthTable[sx].s1 & xs);
  return out;
}

int ApplyWired(TKxVar* net, uint32_t position, uint32_t width, const uint32_t* a, const uint32_t* b,
               TKxProcessBase* driver) {
  auto* wired = net && net->data ? dynamic_cast<TKxProcessWired*>(net->data->WiredProcess()) : nullptr;
  if (!driver || !wired) {
    ReportFault(kFatalWiredAssign, "failed to assigne value to wired-logic net", "abort");
    return 1;
  }
  TKxPlaneSet* slot = wired->DriverSlot(driver);
  if (position >= slot->Width()) return 0;
  if (width > slot->Width() - position) width = slot->Width() - position;
  const TKxDriveStrengths strengths =
      (driver->flags & kProcessOwnStrengths) ? driver->DriveStrengths() : TKxDriveStrengths{};
  const uint32_t words = MwWordCount(width);
  static thread_local std::vector<uint32_t> planes;
  // The four planes lie end to end: at a width of 40 each has 2 words, and S0 starts at index 4.
  planes.resize(4 * static_cast<std::size_t>(words));
  for (uint32_t i = 0; i < words; ++i) {
    const TKxDrivenWord w = DriveWord(a[i], b[i], strengths.one, strengths.zero);
    planes[i] = w.a;
    planes[words + i] = w.b;
    planes[2 * words + i] = w.s0;
    planes[3 * words + i] = w.s1;
  }
  // PlaceBits stops at width, so what DriveWord made of the unused high bits of the last word does
  // not reach neighbouring bits.
  for (int p = 0; p < 4; ++p) PlaceBits(slot->Plane(p), position, &planes[p * words], 0, width);
  if (!wired->pending && gKxSim) {
    wired->pending = 1;
    gKxSim->pending_wired.push_back(wired);
  }
  return 0;
}

}  // namespace Kelvox
