/*
 * Implements the arithmetic behind scaled times and turns the result into decimal text. A product
 * fills the 128-bit extension, so a division directly after it works on the full product. Each
 * operator decides for itself whether the flag is inherited, set or cleared, so the order of
 * operations matters.
 */
#include "kernel/text/kx_uint64.h"

#include "kernel/text/kx_decimal_text.h"

namespace Kelvox {

unsigned __int128 TKxUInt64::Low128() const {
  unsigned __int128 v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 32) | w_[i];
  return v;
}

void TKxUInt64::SetLow128(unsigned __int128 v) {
  for (int i = 0; i < 4; ++i) {
    w_[i] = static_cast<uint32_t>(v);
    v >>= 32;
  }
}

TKxUInt64 operator+(const TKxUInt64& a, const TKxUInt64& b) {
  TKxUInt64 r = a;
  // Word sums run in 64 bits so the carry survives. 2^64 - 1 plus 1 leaves words 0 and 1 zero and
  // word 2 one, which sets the flag.
  uint64_t carry = static_cast<uint64_t>(a.w_[0]) + b.w_[0];
  r.w_[0] = static_cast<uint32_t>(carry);
  carry = (carry >> 32) + a.w_[1] + b.w_[1];
  r.w_[1] = static_cast<uint32_t>(carry);
  r.w_[2] = static_cast<uint32_t>(a.w_[2] + (carry >> 32));
  if (r.w_[2] != 0) r.flag_ = true;
  return r;
}

TKxUInt64 operator-(const TKxUInt64& a, const TKxUInt64& b) {
  TKxUInt64 r;
  // Equality counts as underflow too: 5 - 5 is a flagged 0.
  if (a.Value() <= b.Value()) return r;  // 0, flagged
  r = TKxUInt64(a.Value() - b.Value());
  r.flag_ = a.flag_;
  return r;
}

TKxUInt64 operator*(const TKxUInt64& a, const TKxUInt64& b) {
  TKxUInt64 r;
  r.SetLow128(static_cast<unsigned __int128>(a.Value()) * b.Value());
  r.flag_ = a.flag_;
  return r;
}

TKxUInt64 operator/(const TKxUInt64& a, const TKxUInt64& b) {
  const uint64_t d = b.Value();
  TKxUInt64 r;
  if (d == 0) return r;  // 0, flagged: nothing relies on it
  const unsigned __int128 n = a.Low128();
  unsigned __int128 q = n / d;
  const uint64_t rem = static_cast<uint64_t>(n % d);
  // Round to nearest; an exact half (rem == d / 2 for even d) rounds down.
  if (rem > (d >> 1)) ++q;
  r.SetLow128(q);
  r.flag_ = false;
  return r;
}

TKxUInt64 operator%(const TKxUInt64& a, const TKxUInt64& b) {
  const uint64_t d = b.Value();
  if (d == 0) return TKxUInt64();
  return TKxUInt64(static_cast<uint64_t>(a.Low128() % d));
}

TKxUInt64 operator>>(const TKxUInt64& a, int n) {
  TKxUInt64 r = a;
  if (n <= 0) return r;
  // C++ leaves a 64-bit shift by 64 or more undefined, hence the separate case.
  const uint64_t v = n >= 64 ? 0 : a.Value() >> n;
  r.w_[0] = static_cast<uint32_t>(v);
  r.w_[1] = static_cast<uint32_t>(v >> 32);
  return r;
}

void TimeText(const TKxUInt64& a, int shift, int decimals, std::string& out) {
  char digits[24];
  char* p = digits + sizeof digits;
  uint64_t v = a.Value();
  // Digits are written backwards from the buffer's end; do-while makes 0 print as "0". A 64-bit
  // value has at most 20 digits.
  do {
    *--p = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  out.assign(p, digits + sizeof digits);
  ShiftPoint(out, shift);
  SetDecimals(out, decimals);
}

std::string TimeText(const TKxUInt64& a, int shift, int decimals) {
  std::string out;
  TimeText(a, shift, decimals, out);
  return out;
}

}  // namespace Kelvox
