// TKxUInt64: a 64-bit unsigned time with a validity flag and a working
// extension, so the viewer can scale times (cursor times, visible range,
// time-to-pixel) exactly and without floating point.
//
// Words 0 and 1 hold the value. A product leaves its high half in words 2
// and 3, so a division that follows divides the whole 128-bit product; an
// addition leaves its carry in word 2. The flag marks a value that is
// undefined, that came from a subtraction that did not stay above zero, or
// from an addition that carried out of 64 bits; it is what `a < 0` tests.
#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <type_traits>

namespace Kelvox {

class TKxUInt64 {
 public:
  // Value 0, undefined.
  TKxUInt64() = default;
  // The 32-bit pattern as value (an int -1 becomes 4294967295), defined.
  TKxUInt64(uint32_t v) : flag_(false), w_{v, 0, 0, 0, 0} {}
  TKxUInt64(int v) : TKxUInt64(static_cast<uint32_t>(v)) {}
  // A 64-bit value, defined.
  TKxUInt64(uint64_t v)
      : flag_(false), w_{static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32), 0, 0, 0} {}
  // A stored time as its (low, high) words, defined.
  TKxUInt64(uint32_t low, uint32_t high) : flag_(false), w_{low, high, 0, 0, 0} {}

  // a's words 0-2 plus b's value; flagged (besides a's flag) when word 2 is
  // not zero afterwards.
  friend TKxUInt64 operator+(const TKxUInt64& a, const TKxUInt64& b);
  // Value 0 and flagged when a <= b; otherwise the difference, a's flag.
  friend TKxUInt64 operator-(const TKxUInt64& a, const TKxUInt64& b);
  // Full 128-bit product in words 0-3; a's flag.
  friend TKxUInt64 operator*(const TKxUInt64& a, const TKxUInt64& b);
  // a's 128-bit words 0-3 divided by b's value, rounded to nearest (raised
  // by one when the remainder exceeds b >> 1, so an exact half rounds
  // down); the quotient fills words 0-3, flag clear. A zero divisor gives
  // value 0, flagged.
  friend TKxUInt64 operator/(const TKxUInt64& a, const TKxUInt64& b);
  // Remainder of the truncating division of a's words 0-3 by b's value,
  // flag clear; a zero divisor gives value 0, flagged.
  friend TKxUInt64 operator%(const TKxUInt64& a, const TKxUInt64& b);
  // Words 0-1 shifted right by n bits (n >= 64 gives 0); flag and
  // extension kept.
  friend TKxUInt64 operator>>(const TKxUInt64& a, int n);

  TKxUInt64& operator+=(const TKxUInt64& b) { return *this = *this + b; }
  TKxUInt64& operator-=(const TKxUInt64& b) { return *this = *this - b; }
  TKxUInt64& operator*=(const TKxUInt64& b) { return *this = *this * b; }
  TKxUInt64& operator/=(const TKxUInt64& b) { return *this = *this / b; }
  TKxUInt64& operator%=(const TKxUInt64& b) { return *this = *this % b; }
  TKxUInt64& operator>>=(int n) { return *this = *this >> n; }

  // Unsigned comparisons of the 64-bit values; flags and extension words
  // play no part.
  friend bool operator==(const TKxUInt64& a, const TKxUInt64& b) { return a.Value() == b.Value(); }
  friend bool operator!=(const TKxUInt64& a, const TKxUInt64& b) { return a.Value() != b.Value(); }
  friend bool operator<(const TKxUInt64& a, const TKxUInt64& b) { return a.Value() < b.Value(); }
  friend bool operator<=(const TKxUInt64& a, const TKxUInt64& b) { return a.Value() <= b.Value(); }
  friend bool operator>(const TKxUInt64& a, const TKxUInt64& b) { return a.Value() > b.Value(); }
  friend bool operator>=(const TKxUInt64& a, const TKxUInt64& b) { return a.Value() >= b.Value(); }

  // Comparisons with an integer constant. `a < 0` is the flag and `a >= 0`
  // its negation; every other comparison takes n as unsigned (an int as its
  // 32-bit pattern) and compares the value.
  template <std::integral T>
  friend bool operator<(const TKxUInt64& a, T n) {
    if constexpr (std::is_same_v<T, int>)
      if (n == 0) return a.flag_;
    return a.Value() < Unsigned(n);
  }
  template <std::integral T>
  friend bool operator>=(const TKxUInt64& a, T n) {
    if constexpr (std::is_same_v<T, int>)
      if (n == 0) return !a.flag_;
    return a.Value() >= Unsigned(n);
  }
  template <std::integral T>
  friend bool operator<=(const TKxUInt64& a, T n) {
    return a.Value() <= Unsigned(n);
  }
  template <std::integral T>
  friend bool operator>(const TKxUInt64& a, T n) {
    return a.Value() > Unsigned(n);
  }
  template <std::integral T>
  friend bool operator==(const TKxUInt64& a, T n) {
    return a.Value() == Unsigned(n);
  }
  template <std::integral T>
  friend bool operator!=(const TKxUInt64& a, T n) {
    return a.Value() != Unsigned(n);
  }

  // The flag: undefined, or an underflow or overflow happened on the way.
  bool IsNegative() const { return flag_; }
  // Word i for i in 0..4, else 0.
  uint32_t Word(int i) const { return i >= 0 && i < 5 ? w_[i] : 0u; }
  // The 64-bit value (words 0-1).
  uint64_t Value() const { return (static_cast<uint64_t>(w_[1]) << 32) | w_[0]; }

 private:
  template <std::integral T>
  static uint64_t Unsigned(T n) {
    if constexpr (std::is_same_v<T, int>) return static_cast<uint32_t>(n);
    return static_cast<uint64_t>(n);
  }
  unsigned __int128 Low128() const;
  void SetLow128(unsigned __int128 v);

  bool flag_ = true;
  uint32_t w_[5] = {0, 0, 0, 0, 0};
};

// The value scaled by 10^-shift with exactly `decimals` fractional digits:
// decimal text, TrimNumber, ShiftPoint (shift), SetDecimals (decimals).
// 1234567 with shift 3 and 1 decimal is "1234.6". `out` is overwritten and
// keeps its capacity.
void TimeText(const TKxUInt64& a, int shift, int decimals, std::string& out);
std::string TimeText(const TKxUInt64& a, int shift, int decimals);

}  // namespace Kelvox
