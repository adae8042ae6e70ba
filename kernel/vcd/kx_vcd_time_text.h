// The decimal time of a VCD time mark ("#1234") as the reader reads it:
// an unsigned 64-bit number of time-precision steps. Shared with the tools
// that take a time from the user in the same form (the export's window).
// And the time scale of a dump, which may give any multiplier.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace Kelvox {

// Eight decimal digits at p, the first most significant; false when one is
// not a digit. Every byte must have the high nibble 3 before and after
// adding 6 (so '0' to '9'); the digits are then summed in pairs, quads and
// the whole eight, each step one multiply of the packed lanes.
inline bool VcdEightDigits(const char* p, uint64_t& value) {
  uint64_t x;
  std::memcpy(&x, p, sizeof x);
  const uint64_t high = x & 0xF0F0F0F0F0F0F0F0ull;
  const uint64_t high_after = (x + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull;
  if ((high | high_after >> 4) != 0x3333333333333333ull) return false;
  x -= 0x3030303030303030ull;
  x = x * 10 + (x >> 8);
  x = ((x & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
       ((x >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
      32;
  value = x;
  return true;
}

// Time marks are unsigned 64-bit decimal numbers. Up to 19 digits cannot
// overflow, and go eight at a time; longer ones (leading zeros, or too
// large) digit by digit with the overflow check.
inline bool ParseVcdTime(std::string_view digits, uint64_t& time) {
  time = 0;
  if (digits.empty()) return false;
  if (digits.size() <= 19) {
    const char* p = digits.data();
    const char* const end = p + digits.size();
    uint64_t value = 0;
    for (uint64_t eight; end - p >= 8; p += 8) {
      if (!VcdEightDigits(p, eight)) return false;
      value = value * 100000000 + eight;
    }
    for (; p < end; ++p) {
      if (*p < '0' || *p > '9') return false;
      value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    time = value;
    return true;
  }
  for (char c : digits) {
    if (c < '0' || c > '9' || time > (UINT64_MAX - static_cast<uint64_t>(c - '0')) / 10) return false;
    time = time * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

// Multiplies a time mark by the dump's time-scale factor; false when the
// product does not fit 64 bits.
inline bool ScaleVcdTime(uint64_t& time, uint64_t factor) {
  return factor == 1 || !__builtin_mul_overflow(time, factor, &time);
}

// The text of a $timescale section: a positive integer, a unit ("ns",
// "us", ... as ParseUnit takes them), blanks around. The precision stays a
// power of ten: `exponent` takes the unit and the multiplier's trailing
// zeros (as far as the largest unit allows), `factor` what is left of the
// multiplier, by which every time mark is multiplied: "10 ns" gives -8 and
// 1, "244 ns" -9 and 244, "250 ns" -8 and 25. False when the text is none
// of these.
bool ParseVcdTimescale(std::string_view text, int& exponent, uint64_t& factor);

}  // namespace Kelvox
