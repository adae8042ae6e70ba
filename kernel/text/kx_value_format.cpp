/*
 * Turns a logic value held in two planes into text or into a double, as a format word directs.
 * ValueFormatText sends radix formats to the digit writers and number kinds to NumberText, which
 * settles unknown bits as one letter before it picks decimal, fixed-point or float text.
 * ValueNumber and ValueNumberLow meet in LowNumber for up to 64 bits; wider integers and
 * fixed-point values are summed word by word from a magnitude. Scratch is shared per thread, so
 * its words hold good only until the next use on that thread.
 */
#include "kernel/text/kx_value_format.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_digits.h"

namespace Kelvox {

namespace {

// Radixes of the format word's bits 0-2.
constexpr uint32_t kRadixMask = 7;
constexpr uint32_t kRadixChars = 1;
constexpr uint32_t kRadixBinary = 2;
constexpr uint32_t kRadixOctal = 3;
constexpr uint32_t kRadixDecimal = 4;
constexpr uint32_t kRadixLastChar = 6;

// Words of a fraction of up to kMaxFractionBits bits with room for a
// decimal digit above it.
constexpr std::size_t kFractionWords = (kMaxFractionBits + 4) / 32 + 1;

// Words past the end and a null plane read as 0, and the top word loses the bits above the width.
// So word 1 of a 16-bit value may be asked for.
uint32_t WordAt(const uint32_t* p, uint32_t width, std::size_t w) {
  const std::size_t n = MwWordCount(width);
  if (!p || w >= n) return 0;
  return w + 1 == n ? p[w] & MwTopMask(width) : p[w];
}

// The letter of a value with unknown bits, as the decimal writer's: 0 when
// every bit is known.
char UnknownLetter(const uint32_t* a, const uint32_t* b, uint32_t width) {
  if (!b) return 0;
  uint64_t unknown = 0, z = 0;
  // A set b bit marks an unknown bit, and a tells z (1) from x (0). With width 8 and a = b = 0x0F
  // both counts are 4, so the letter is 'Z'; a = 0x07 makes z 3 and the letter 'X'.
  for (std::size_t w = 0; w < MwWordCount(width); ++w) {
    const uint32_t bw = WordAt(b, width, w);
    unknown += static_cast<uint64_t>(std::popcount(bw));
    z += static_cast<uint64_t>(std::popcount(bw & WordAt(a, width, w)));
  }
  if (unknown == 0) return 0;
  if (unknown == width) return z == 0 ? 'x' : z == width ? 'z' : 'X';
  return z == unknown ? 'Z' : 'X';
}

// The low 64 bits of the value.
uint64_t Low64(const uint32_t* a, uint32_t width) {
  return WordAt(a, width, 0) | static_cast<uint64_t>(WordAt(a, width, 1)) << 32;
}

// Scales the mantissa as an integer: exponent 0 counts units of 2^-24, other finite exponents add
// the hidden bit 0x400 first. 0x3C00 has exponent 15 and mantissa 0, so it is 1024 * 2^-10 = 1.
double HalfValue(uint32_t bits) {
  const bool negative = bits & 0x8000;
  const int exponent = static_cast<int>(bits >> 10 & 0x1F);
  const uint32_t mantissa = bits & 0x3FF;
  double v;
  if (exponent == 0x1F) {
    v = mantissa ? std::nan("") : INFINITY;
  } else if (exponent == 0) {
    v = std::ldexp(static_cast<double>(mantissa), -24);
  } else {
    v = std::ldexp(static_cast<double>(mantissa | 0x400), exponent - 25);
  }
  return negative ? -v : v;
}

// The distance between a half value and its neighbours.
double HalfStep(uint32_t bits) {
  const int exponent = static_cast<int>(bits >> 10 & 0x1F);
  // Subnormals are spaced like exponent 1, hence the max: 2^-24 for both. For 1.0 (exponent 15)
  // the step is 2^-10.
  return std::ldexp(1.0, std::max(exponent, 1) - 25);
}

bool SpecialFloat(double v, std::string& out) {
  if (std::isnan(v)) {
    out += "NaN";
  } else if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
  } else {
    return false;
  }
  return true;
}

// A template so that a float gets only the digits a float needs: 0.1f gives "0.1", where the same
// value as a double would take many more. to_chars writes no terminator, so r.ptr marks the end.
template <class T>
void ShortestText(T v, std::string& out) {
  char text[64];
  const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
  out.append(text, r.ptr);
}

void FloatText(TKxNumberKind kind, const uint32_t* a, uint32_t width, std::string& out) {
  const uint64_t bits = Low64(a, width);
  switch (kind) {
    case kNumberFloat16: {
      const uint32_t half = static_cast<uint32_t>(bits & 0xFFFF);
      const double v = HalfValue(half);
      if (SpecialFloat(v, out)) return;
      // Every half from 2048 up is a whole number: written out, not as
      // the fewest digits with an exponent.
      if (std::fabs(v) >= 2048) {
        out += std::to_string(static_cast<long>(v));
        return;
      }
      // The fewest significant digits that fall within half a step of it
      // read back as the same half; five always do.
      char text[32];
      char* end = text;
      // For 0x3555 (0.333251953125) half a step is about 0.000122: 0.333 is off by 0.00025 and
      // fails, 0.3333 is off by 0.00005 and ends the loop at four digits.
      for (int digits = 1; digits <= 5; ++digits) {
        end = std::to_chars(text, text + sizeof text, v, std::chars_format::general, digits).ptr;
        double back = 0;
        std::from_chars(text, end, back);
        if (std::fabs(back - v) < HalfStep(half) / 2) break;
      }
      out.append(text, end);
      return;
    }
    case kNumberFloat32: {
      const float v = std::bit_cast<float>(static_cast<uint32_t>(bits));
      if (!SpecialFloat(v, out)) ShortestText(v, out);
      return;
    }
    default: {
      const double v = std::bit_cast<double>(bits);
      if (!SpecialFloat(v, out)) ShortestText(v, out);
      return;
    }
  }
}

// One buffer per thread that only grows. It can be longer than asked and still hold old words, so
// callers go by their own n, not size(), and write the words before reading them.
std::vector<uint32_t>& Scratch(std::size_t words) {
  thread_local std::vector<uint32_t> scratch;
  if (scratch.size() < words) scratch.resize(words);
  return scratch;
}

void TrimmedDecimal(const uint32_t* a, uint32_t width, std::string& out) {
  const std::size_t at = out.size();
  DecimalDigits2(a, width, 0, out);
  const std::size_t first = out.find_first_not_of(' ', at);
  out.erase(at, (first == std::string::npos ? out.size() : first) - at);
}

// The value's magnitude into v (its n words, as Scratch(n) gives them),
// read as two's complement when is_signed; whether it was negative.
bool Magnitude(const uint32_t* a, uint32_t width, bool is_signed, std::vector<uint32_t>& v) {
  const std::size_t n = MwWordCount(width);
  for (std::size_t w = 0; w < n; ++w) v[w] = WordAt(a, width, w);
  // An 8-bit 0xFF has bit 7 set; negated over the whole word it is 0xFFFFFF01, and the mask leaves
  // 1. The most negative 0x80 stays 0x80, read as an unsigned 128.
  const bool negative = is_signed && (v[(width - 1) / 32] >> ((width - 1) % 32) & 1);
  if (negative) {
    MwNegate(v.data(), n);
    v[n - 1] &= MwTopMask(width);
  }
  return negative;
}

// value / 2^fraction, exactly: the integer part, then the fraction's
// digits, each the carry of one multiplication by ten.
void FixedText(const uint32_t* a, uint32_t width, uint32_t fraction, bool is_signed, std::string& out) {
  const std::size_t n = MwWordCount(width);
  std::vector<uint32_t>& v = Scratch(n);
  const bool negative = Magnitude(a, width, is_signed, v);
  uint32_t part[kFractionWords] = {};
  for (std::size_t w = 0; w < kFractionWords; ++w) part[w] = w < n ? v[w] : 0;
  // The integer part starts in word top at bit shift. With shift 0 the mask below is 0, because
  // the fraction then ends with the word before.
  const uint32_t top = fraction / 32, shift = fraction % 32;
  part[top] &= shift ? (1u << shift) - 1 : 0;
  for (std::size_t w = top + 1; w < kFractionWords; ++w) part[w] = 0;
  const bool has_fraction = !MwIsZero(part, kFractionWords);
  // The sign goes out before the shift drops the low bits: signed Q8.8 0xFF80 has magnitude 0x80
  // and integer part 0, yet must read "-0.5".
  if (negative && (has_fraction || !MwIsZero(v.data(), n))) out += '-';
  MwShiftRight(v.data(), v.data(), n, fraction);
  TrimmedDecimal(v.data(), width, out);
  if (!has_fraction) return;
  out += '.';
  // 0x0140 with 8 fraction bits leaves 0x40: times ten is 0x280, digit 2 and rest 0x80, then
  // 0x500, digit 5 and rest 0. Each product gains a factor of two, so the loop ends after at most
  // `fraction` digits.
  while (!MwIsZero(part, kFractionWords)) {
    MwMulAddSmall(part, kFractionWords, 10, 0);
    // A digit takes 4 bits from shift up, so from shift 29 on it crosses into the next word.
    const uint64_t pair =
        part[top] | (top + 1 < kFractionWords ? static_cast<uint64_t>(part[top + 1]) << 32 : 0);
    out += static_cast<char>('0' + (pair >> shift & 0xF));
    part[top] &= shift ? (1u << shift) - 1 : 0;
    for (std::size_t w = top + 1; w < kFractionWords; ++w) part[w] = 0;
  }
}

void NumberText(TKxNumberKind kind, const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format,
                std::string& out) {
  if (width == 0) return;
  if (const char letter = UnknownLetter(a, b, width)) {
    out += letter;
    return;
  }
  switch (kind) {
    case kNumberUnsigned:
      TrimmedDecimal(a, width, out);
      return;
    case kNumberSigned: {
      // Sign bit 0 means none to the decimal writer: one bit is -1 or 0.
      if (width == 1) {
        out += WordAt(a, width, 0) ? "-1" : "0";
        return;
      }
      const std::size_t at = out.size();
      DecimalDigits2(a, width, width - 1, out);
      out.erase(at, out.find_first_not_of(' ', at) - at);
      return;
    }
    case kNumberFixed:
    case kNumberSignedFixed:
      FixedText(a, width, FractionBitsOf(format), kind == kNumberSignedFixed, out);
      return;
    default:
      FloatText(kind, a, width, out);
      return;
  }
}

}  // namespace

std::size_t ValueFormatText(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format,
                            bool declared_signed, char* out, std::size_t capacity) {
  const TKxNumberKind kind = NumberKindOf(format);
  if (kind == kNumberRadix) {
    switch (format & kRadixMask) {
      case kRadixChars:
        return CharDigits(a, width, false, out, capacity);
      case kRadixLastChar: {
        const uint32_t low = a[0] & 0xFF;
        return CharDigits(&low, std::min<uint32_t>(width, 8), false, out, capacity);
      }
      case kRadixBinary:
        return BinaryDigits(a, b, width, out, capacity);
      case kRadixOctal:
        return OctalDigits(a, b, width, out, capacity);
      case kRadixDecimal:
        // The test on width keeps width - 1 from wrapping at width 0; a sign bit of 0 asks for
        // unsigned digits.
        return DecimalDigits(a, b, width, declared_signed && width > 0 ? width - 1 : 0, out, capacity);
      default:
        return HexDigits(a, b, width, out, capacity);
    }
  }
  thread_local std::string text;
  text.clear();
  NumberText(kind, a, b, width, format, text);
  if (capacity > text.size()) {
    std::memcpy(out, text.c_str(), text.size() + 1);
  } else if (capacity > 0) {
    out[0] = '\0';
  }
  return text.size();
}

void ValueFormatText(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format,
                     bool declared_signed, std::string& out) {
  const TKxNumberKind kind = NumberKindOf(format);
  if (kind != kNumberRadix) {
    NumberText(kind, a, b, width, format, out);
    return;
  }
  // The first call only measures, with no buffer; the second needs one byte more for the
  // terminator, which the last resize drops again.
  const std::size_t length = ValueFormatText(a, b, width, format, declared_signed, nullptr, 0);
  const std::size_t at = out.size();
  out.resize(at + length + 1);
  ValueFormatText(a, b, width, format, declared_signed, out.data() + at, length + 1);
  out.resize(at + length);
}

namespace {

TKxNumberKind NumberKindFor(uint32_t format, bool declared_signed) {
  const TKxNumberKind kind = NumberKindOf(format);
  if (kind != kNumberRadix) return kind;
  // Among the radixes only decimal honours the declared sign: 8 bits of 0xFF are -1 there, but 255
  // in hexadecimal.
  return (format & kRadixMask) == kRadixDecimal && declared_signed ? kNumberSigned : kNumberUnsigned;
}

// The number of a value of at most 64 bits, all of them known, in `kind`:
// `bits` holds the value and zeros above it.
double LowNumber(uint64_t bits, uint32_t width, uint32_t format, TKxNumberKind kind) {
  switch (kind) {
    case kNumberFloat16:
      return HalfValue(static_cast<uint32_t>(bits & 0xFFFF));
    case kNumberFloat32:
      return std::bit_cast<float>(static_cast<uint32_t>(bits));
    case kNumberFloat64:
      return std::bit_cast<double>(bits);
    default:
      break;
  }
  const bool is_signed = kind == kNumberSigned || kind == kNumberSignedFixed;
  const bool negative = is_signed && (bits >> (width - 1) & 1);
  // Two's complement over the width: the bits less 2^width.
  double value = negative ? -static_cast<double>((~bits + 1) & (width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1))
                          : static_cast<double>(bits);
  if (kind == kNumberFixed || kind == kNumberSignedFixed) value = std::ldexp(value, -static_cast<int>(FractionBitsOf(format)));
  return value;
}

}  // namespace

double ValueNumber(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t format, bool declared_signed) {
  if (width == 0) return 0.0;
  if (width <= 64) return ValueNumberLow(Low64(a, width), b ? Low64(b, width) : 0, width, format, declared_signed);
  const std::size_t n = MwWordCount(width);
  if (b) {
    for (std::size_t w = 0; w < n; ++w)
      if (WordAt(b, width, w)) return std::nan("");
  }
  const TKxNumberKind kind = NumberKindFor(format, declared_signed);
  switch (kind) {
    case kNumberFloat16:
    case kNumberFloat32:
    case kNumberFloat64:
      return LowNumber(Low64(a, 64), 64, format, kind);
    default:
      break;
  }
  const bool is_signed = kind == kNumberSigned || kind == kNumberSignedFixed;
  // A negative value's magnitude first, so that -1 stays -1 however wide.
  std::vector<uint32_t>& v = Scratch(n);
  const bool negative = Magnitude(a, width, is_signed, v);
  double value = 0.0;
  // From the top word down: v = {0, 0, 1} gives 1, then 2^32, then 2^64.
  for (std::size_t w = n; w-- > 0;) value = value * 0x1p32 + v[w];
  if (negative) value = -value;
  if (kind == kNumberFixed || kind == kNumberSignedFixed) value = std::ldexp(value, -static_cast<int>(FractionBitsOf(format)));
  return value;
}

double ValueNumberLow(uint64_t a, uint64_t b, uint32_t width, uint32_t format, bool declared_signed) {
  if (width == 0) return 0.0;
  // LowNumber needs zeros above the width and a width of 1 to 64, which this mask and the min
  // below provide.
  const uint64_t valid = width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
  if (b & valid) return std::nan("");
  return LowNumber(a & valid, std::min<uint32_t>(width, 64), format, NumberKindFor(format, declared_signed));
}

}  // namespace Kelvox
