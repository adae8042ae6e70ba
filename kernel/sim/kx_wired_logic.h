// The resolution of wired nets: how the value of one driver combines with
// what the other drivers made, bit by bit with strengths. The stronger
// driver wins; at equal strength the kind decides (tri: differing values
// give x; wand: a 0 wins; wor: a 1 wins); every value beats z.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxPlaneSet;

enum class TKxWiredKind { kTri, kWand, kWor, kUnknown };

// The combining rule of a value's type word (kind bits 0x70000).
TKxWiredKind WiredKindOf(uint32_t typeWord);

// One word of the result (a, b value planes, e, f strength planes) combined
// with one word of a driver (c, d, g, h), all 32 bits at once.
struct TKxWiredWord {
  uint32_t a, b, s0, s1;
};
TKxWiredWord CombineWiredWord(TKxWiredKind kind, TKxWiredWord result, TKxWiredWord driver);

// result := result combined with driver, over the words of result.
void CombineWired(TKxWiredKind kind, TKxPlaneSet& result, const TKxPlaneSet& driver);

}  // namespace Kelvox
