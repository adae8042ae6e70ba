// The wired-net branch of applying an update: a driver's value goes into
// the driver's slot of the net's wired process, with the driver's
// strengths; the net changes when the run loop resolves it.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxProcessBase;
class TKxVar;

// Puts `width` bits of (a, b) into driver's slot of the net's wired
// process at bit `position` of the net's storage. A driver that is null or
// a net without a wired process reports 0xA2001015 and gives 1; else 0.
int ApplyWired(TKxVar* net, uint32_t position, uint32_t width, const uint32_t* a, const uint32_t* b,
               TKxProcessBase* driver);

// The S0 and S1 words of one word of driven value under the strengths for
// 1 and 0 values (bits that do not drive turned into z first).
struct TKxDrivenWord {
  uint32_t a, b, s0, s1;
};
TKxDrivenWord DriveWord(uint32_t a, uint32_t b, unsigned strength1, unsigned strength0);

}  // namespace Kelvox
