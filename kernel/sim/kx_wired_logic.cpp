/*
 * Resolves several drivers of one wired net, 32 bits at a time. CombineWired folds one driver into
 * the running result, and CombineWiredWord decides each bit by strength first and by the net's
 * kind only on a tie.
 */
#include "kernel/sim/kx_wired_logic.h"

#include <algorithm>

#include "kernel/values/kx_data.h"

namespace Kelvox {

TKxWiredKind WiredKindOf(uint32_t typeWord) {
  switch (typeWord & kDataWiredMask) {
    case kKindTri:
      return TKxWiredKind::kTri;
    case kKindWand:
      return TKxWiredKind::kWand;
    case kKindWor:
      return TKxWiredKind::kWor;
    default:
      return TKxWiredKind::kUnknown;
  }
}

// Value bits (a, b) are 0 = (0,0), 1 = (1,0), x = (0,1), z = (1,1). For each bit exactly one of
// equal, rStronger and dStronger is set: strong 1 (code 2) against pull 0 (code 1) sets rStronger,
// giving strong 1.
TKxWiredWord CombineWiredWord(TKxWiredKind kind, TKxWiredWord r, TKxWiredWord d) {
  const uint32_t a = r.a, b = r.b, c = d.a, dd = d.b;
  // Strengths of z bits do not count.
  const uint32_t rz = a & b, dz = c & dd;
  const uint32_t e = r.s0 & ~rz, g = d.s0 & ~dz;
  const uint32_t l = r.s1 & ~rz, m = d.s1 & ~dz;
  const uint32_t equal = ~((l & ~m) | (m & ~l) | (g & ~e) | (e & ~g));
  const uint32_t rStronger = (e & r.s1 & ~g) | (l & ~m) | (~m & ~g & e);
  const uint32_t dStronger = (g & d.s1 & ~e) | (m & ~l) | (~l & ~e & g);
  TKxWiredWord out;
  out.s0 = (e & (rStronger | equal)) | (g & dStronger);
  out.s1 = (l & (rStronger | equal)) | (m & dStronger);
  const uint32_t fromR = rStronger, fromD = dStronger;
  // At equal strength, 0 against 1 gives 1 for wor, 0 for wand and x otherwise; z yields to the
  // other value in every kind. An unknown kind resolves like tri.
  switch (kind) {
    case TKxWiredKind::kWor:
      out.a = (equal & ((a & c) | (a & ~b) | (c & ~dd))) | (a & fromR) | (c & fromD);
      out.b = (equal & ((b & ~a & ~c) | (b & dd) | (dd & ~c & ~a))) | (b & fromR) | (dd & fromD);
      break;
    case TKxWiredKind::kWand:
      out.a = (a & c & equal) | (a & fromR) | (c & fromD);
      out.b = (equal & ((b & dd) | (b & ~a & c) | (dd & ~c & a))) | (b & fromR) | (dd & fromD);
      break;
    default:
      out.a = (a & c & equal) | (a & fromR) | (c & fromD);
      out.b = (equal & ((b & ~(a & ~dd)) | (~b & (c ^ (a | dd))))) | (b & fromR) | (dd & fromD);
      break;
  }
  return out;
}

// The result is updated in place, so it must already hold a valid value and strength. Words beyond
// the shorter operand keep their old contents.
void CombineWired(TKxWiredKind kind, TKxPlaneSet& result, const TKxPlaneSet& driver) {
  const uint32_t words = std::min(result.Words(), driver.Words());
  uint32_t* ra = result.Plane(0);
  uint32_t* rb = result.Plane(1);
  uint32_t* re = result.Plane(2);
  uint32_t* rf = result.Plane(3);
  const uint32_t* da = driver.Plane(0);
  const uint32_t* db = driver.Plane(1);
  const uint32_t* dg = driver.Plane(2);
  const uint32_t* dh = driver.Plane(3);
  for (uint32_t i = 0; i < words; ++i) {
    const TKxWiredWord w = CombineWiredWord(kind, {ra[i], rb[i], re[i], rf[i]}, {da[i], db[i], dg[i], dh[i]});
    ra[i] = w.a;
    rb[i] = w.b;
    re[i] = w.s0;
    rf[i] = w.s1;
  }
}

}  // namespace Kelvox
