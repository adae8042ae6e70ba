// Exact time arithmetic of the waveform page. Times are TKxUInt64 counts of
// precision steps up to 2^64 - 1; every product goes through 128 bits, so a
// mapping such as (t - start) * width / span never overflows, and the
// results stay defined (no underflow or carry flag travels on).
#pragma once

#include <cstdint>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

inline constexpr uint64_t kMaxTime = ~uint64_t{0};
// Far outside any screen, yet safe to add pixel offsets to.
inline constexpr int kFarPixel = 1 << 28;

// A time with a clear flag.
inline TKxUInt64 Time(uint64_t t) { return TKxUInt64(t); }
inline TKxUInt64 Defined(const TKxUInt64& t) { return TKxUInt64(t.Value()); }

// a - b, or 0 when b is not below a.
TKxUInt64 Minus(const TKxUInt64& a, const TKxUInt64& b);
// a + b, or 2^64 - 1 when the sum does not fit.
TKxUInt64 Plus(const TKxUInt64& a, const TKxUInt64& b);
// round(a * b / d) on 128 bits, rounding to nearest with an exact half
// down (the division of TKxUInt64); 2^64 - 1 when the quotient does not
// fit; 0 for d = 0.
TKxUInt64 MulDiv(const TKxUInt64& a, const TKxUInt64& b, const TKxUInt64& d);
// round(a / d) as TKxUInt64 divides; 0 for d = 0.
TKxUInt64 Divide(const TKxUInt64& a, const TKxUInt64& d);
// round(dt * pixels / span) as a pixel count, at most kFarPixel; 0 for a
// span of 0 or a negative pixel count.
int ScalePixels(const TKxUInt64& dt, int pixels, const TKxUInt64& span);

inline const TKxUInt64& Earlier(const TKxUInt64& a, const TKxUInt64& b) { return b < a ? b : a; }
inline const TKxUInt64& Later(const TKxUInt64& a, const TKxUInt64& b) { return a < b ? b : a; }

}  // namespace Kelvox
