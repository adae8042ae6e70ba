/*
 * Saturating arithmetic on times: differences stop at 0, sums and quotients at 2^64 - 1, and a
 * zero divisor gives 0. Plus measures its headroom with Minus, and ScalePixels goes through
 * MulDiv.
 */
#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

namespace {

bool FitsIn64(const TKxUInt64& wide) { return wide.Word(2) == 0 && wide.Word(3) == 0; }

}  // namespace

TKxUInt64 Minus(const TKxUInt64& a, const TKxUInt64& b) {
  return b < a ? Defined(a - b) : Time(0);
}

TKxUInt64 Plus(const TKxUInt64& a, const TKxUInt64& b) {
  // The room above a is compared before adding, so the sum cannot wrap: a = 2^64 - 3 leaves room
  // for 2, and b = 3 gives 2^64 - 1.
  return Minus(Time(kMaxTime), a) < b ? Time(kMaxTime) : Defined(Defined(a) + Defined(b));
}

TKxUInt64 MulDiv(const TKxUInt64& a, const TKxUInt64& b, const TKxUInt64& d) {
  if (d == 0u) return Time(0);
  // The division comes before Defined, which keeps 64 bits and would cut the product.
  const TKxUInt64 q = (Defined(a) * Defined(b)) / d;
  return FitsIn64(q) ? Defined(q) : Time(kMaxTime);
}

TKxUInt64 Divide(const TKxUInt64& a, const TKxUInt64& d) {
  if (d == 0u) return Time(0);
  return Defined(Defined(a) / d);
}

int ScalePixels(const TKxUInt64& dt, int pixels, const TKxUInt64& span) {
  if (span == 0u || pixels <= 0) return 0;
  const TKxUInt64 x = MulDiv(dt, Time(static_cast<uint64_t>(pixels)), span);
  return x > static_cast<uint64_t>(kFarPixel) ? kFarPixel : static_cast<int>(x.Value());
}

}  // namespace Kelvox
