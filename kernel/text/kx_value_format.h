// The text of a logic value in a value format: the radixes of the digit
// writers (binary, octal, hexadecimal, decimal, characters) and the numbers
// a vector's bits stand for, which a reader of a data path wants to see as
// such: unsigned and signed (two's complement) decimal, fixed point with a
// number of fraction bits, signed or not, and IEEE 754 half, single and
// double patterns.
//
// The format is the format word of a value text: bits 0-2 the radix, and
// bits 28-30 the number kind, which takes precedence where it is set (its
// radix bits say decimal then, so that what goes by the radix alone, such
// as the base prefix, reads it as a decimal number); bits 21-27 the
// fraction bits of the fixed-point kinds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kelvox {

enum TKxNumberKind : uint32_t {
  kNumberRadix = 0,  // the digits of the radix in bits 0-2
  kNumberUnsigned = 1,
  kNumberSigned = 2,
  kNumberFixed = 3,
  kNumberSignedFixed = 4,
  kNumberFloat16 = 5,
  kNumberFloat32 = 6,
  kNumberFloat64 = 7,
};

inline constexpr uint32_t kFmtNumberShift = 28;
inline constexpr uint32_t kFmtNumberMask = 0x70000000;
inline constexpr uint32_t kFmtFractionShift = 21;
inline constexpr uint32_t kFmtFractionMask = 0x0FE00000;
inline constexpr uint32_t kMaxFractionBits = 127;
// The decimal radix the number kinds carry in bits 0-2.
inline constexpr uint32_t kFmtNumberRadix = 4;

constexpr TKxNumberKind NumberKindOf(uint32_t format) {
  return static_cast<TKxNumberKind>((format & kFmtNumberMask) >> kFmtNumberShift);
}
constexpr uint32_t FractionBitsOf(uint32_t format) {
  return (format & kFmtFractionMask) >> kFmtFractionShift;
}
// The format with a number kind (and fraction bits, at most
// kMaxFractionBits, for the fixed-point kinds) in place of its own; the
// radix bits become decimal. kNumberRadix takes the number kind off.
constexpr uint32_t WithNumberKind(uint32_t format, TKxNumberKind kind, uint32_t fraction_bits = 0) {
  format &= ~(kFmtNumberMask | kFmtFractionMask);
  if (kind == kNumberRadix) return format;
  if (kind != kNumberFixed && kind != kNumberSignedFixed) fraction_bits = 0;
  if (fraction_bits > kMaxFractionBits) fraction_bits = kMaxFractionBits;
  return (format & ~7u) | kFmtNumberRadix | (static_cast<uint32_t>(kind) << kFmtNumberShift) |
         (fraction_bits << kFmtFractionShift);
}

// True for the kinds whose text is a number with a point or an exponent:
// no base prefix, no grouping, no leading zeros to take off.
constexpr bool IsFractionalKind(TKxNumberKind kind) { return kind >= kNumberFixed; }

// The value's text in the format: planes a and b (b may be null) of
// `width` bits, as the digit writers take them (kx_radix_digits.h). The
// radixes write their digit writers' texts (the decimal one in its field
// with blanks, signed when `declared_signed`); the number kinds write the
// number alone. Any x or z bit makes a number kind's text one letter, as
// the decimal writer's: "x" or "z" when every bit is, else "X" or "Z".
// Float patterns read the low 16, 32 or 64 bits (missing bits 0) and show
// the shortest text that reads back as the same value, "NaN", "inf" or
// "-inf". Fixed point is exact, without trailing zeros: Q8.8 of 0x0140 is
// "1.25", of 0xfec0 signed "-1.25".
//
// The buffer form returns the length of the whole text and writes it with
// its terminator only when capacity is larger than that (else an empty
// text when capacity > 0); the string form appends it.
std::size_t ValueFormatText(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format,
                            bool declared_signed, char* out, std::size_t capacity);
void ValueFormatText(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format,
                     bool declared_signed, std::string& out);

// The number the value stands for in the format, as an analog trace draws
// it: the number kinds as their texts read, a radix as unsigned (decimal
// as signed when `declared_signed`); NaN when any bit is x or z. Values
// wider than a double's mantissa keep its precision.
double ValueNumber(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format, bool declared_signed);
// The same for a value of at most 64 bits with its A and B planes in one
// word each (bits above the width not read): for the walks that read runs
// of short vectors.
double ValueNumberLow(uint64_t a, uint64_t b, uint32_t width, uint32_t format, bool declared_signed);

}  // namespace Kelvox
