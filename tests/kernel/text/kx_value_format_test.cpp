/*
 * Checks how a four-state value (0, 1, x, z) of up to 128 bits turns into display text and into a
 * double. Rows of hexadecimal digits are read into two bit planes, and those planes go with a
 * width, a format word and a declared signedness to ValueFormatText or ValueNumber. The format
 * word carries a radix in its low bits and, above them, an optional number kind with a fraction
 * length. The last two tests cover the form that writes into a caller's buffer and the packing of
 * the format word itself.
 */
#include "kernel/text/kx_value_format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_read.h"

namespace Kelvox {
namespace {

// Bare radix codes with no number kind added, so these rows go through the plain digit writers.
constexpr uint32_t kBin = 2, kOct = 3, kDec = 4, kHex = 5, kChars = 1;

// The hexadecimal radix stays in the word underneath, yet a kind overrides it: 7 bits of 7f read
// as unsigned give "127", not "7f".
uint32_t Kind(TKxNumberKind kind, uint32_t fraction = 0) { return WithNumberKind(kHex, kind, fraction); }

struct TCase {
  uint32_t width;
  uint32_t format;
  const char* hex;  // the value's hexadecimal digits, x and z allowed
  // Compared character for character, padding included.
  const char* text;
  // Matters only for the plain decimal radix: ff gives "255" or "  -1" there, the latter padded to
  // the four characters of "-128". An explicit kind ignores it, as does the binary radix.
  bool declared_signed = false;
};

std::string Text(const TCase& c) {
  // Both planes need the full word count of the width; 65 bits take three 32-bit words.
  std::vector<uint32_t> a(MwWordCount(c.width)), b(MwWordCount(c.width));
  ReadHex(c.hex, c.width, a.data(), b.data());
  std::string out;
  ValueFormatText(a.data(), b.data(), c.width, c.format, c.declared_signed, out);
  return out;
}

TEST(ValueFormatTest, TextOfEveryFormat) {
  const uint32_t u = Kind(kNumberUnsigned), s = Kind(kNumberSigned);
  const uint32_t f16 = Kind(kNumberFloat16), f32 = Kind(kNumberFloat32), f64 = Kind(kNumberFloat64);
  // Fixed point divides the integer by two to the fraction length: fec0 signed is -320, and -320 /
  // 256 = -1.25. The fraction may exceed the width, as in 255 / 1024. Float kinds read the low
  // bits, so bit 64 of a 65-bit value is ignored, and a narrower value is extended with zeros: 7f
  // as a 32-bit float is 127 times the smallest denormal, 1.78e-43. A lowercase x or z means that
  // all bits are so, a capital that only some are.
  const TCase cases[] = {
      // The radixes: the digit writers' texts.
      {1, kBin, "1", "1"},
      {1, kBin, "x", "x"},
      {7, kBin, "5a", "1011010"},
      {7, kOct, "7f", "177"},
      {65, kHex, "1ffffffffffffffff", "1ffffffffffffffff"},
      {8, kHex, "zf", "zf"},
      {8, kDec, "ff", "255"},
      {8, kDec, "ff", "  -1", true},
      {16, kChars, "4142", "AB"},
      // Unsigned and signed decimal, whatever the declaration.
      {1, u, "1", "1"},
      {1, s, "1", "-1"},
      {7, u, "7f", "127"},
      {7, s, "40", "-64"},
      {7, s, "3f", "63"},
      {8, s, "ff", "-1"},
      {8, u, "ff", "255", true},
      {64, u, "ffffffffffffffff", "18446744073709551615"},
      {64, s, "8000000000000000", "-9223372036854775808"},
      {65, u, "1ffffffffffffffff", "36893488147419103231"},
      {65, s, "10000000000000000", "-18446744073709551616"},
      {128, u, "ffffffffffffffffffffffffffffffff", "340282366920938463463374607431768211455"},
      {128, s, "ffffffffffffffffffffffffffffffff", "-1"},
      {128, s, "80000000000000000000000000000000", "-170141183460469231731687303715884105728"},
      // Unknown bits: one letter.
      {8, s, "xx", "x"},
      {8, u, "zz", "z"},
      {8, s, "1x", "X"},
      {8, u, "1z", "Z"},
      {16, Kind(kNumberSignedFixed, 8), "0x00", "X"},
      {32, f32, "zzzzzzzz", "z"},
      // Fixed point, exact.
      {16, Kind(kNumberFixed, 8), "0140", "1.25"},
      {16, Kind(kNumberSignedFixed, 8), "0140", "1.25"},
      {16, Kind(kNumberSignedFixed, 8), "fec0", "-1.25"},
      {16, Kind(kNumberSignedFixed, 8), "8000", "-128"},
      {16, Kind(kNumberFixed, 8), "ffff", "255.99609375"},
      {16, Kind(kNumberFixed, 8), "0100", "1"},
      {16, Kind(kNumberFixed, 8), "0000", "0"},
      {1, Kind(kNumberSignedFixed, 1), "1", "-0.5"},
      {7, Kind(kNumberSignedFixed, 3), "7f", "-0.125"},
      {8, Kind(kNumberFixed, 10), "ff", "0.2490234375"},
      {8, Kind(kNumberSignedFixed, 0), "ff", "-1"},
      {64, Kind(kNumberSignedFixed, 32), "ffffffff00000000", "-1"},
      {64, Kind(kNumberSignedFixed, 32), "fffffffe80000000", "-1.5"},
      {65, Kind(kNumberFixed, 64), "10000000000000001",
       "1.0000000000000000000542101086242752217003726400434970855712890625"},
      {128, Kind(kNumberFixed, 127), "80000000000000000000000000000000", "1"},
      {128, Kind(kNumberSignedFixed, 127), "c0000000000000000000000000000000", "-0.5"},
      {128, Kind(kNumberSignedFixed, 96), "ffffffff800000000000000000000000", "-0.5"},
      // IEEE patterns: the shortest text that reads back the same.
      {16, f16, "3c00", "1"},
      {16, f16, "c000", "-2"},
      {16, f16, "3555", "0.3333"},
      {16, f16, "0001", "6e-08"},
      {16, f16, "7bff", "65504"},
      {16, f16, "7c00", "inf"},
      {16, f16, "fc00", "-inf"},
      {16, f16, "7e00", "NaN"},
      {32, f32, "3f800000", "1"},
      {32, f32, "40490fdb", "3.1415927"},
      {32, f32, "c2f6e979", "-123.456"},
      {32, f32, "7f800000", "inf"},
      {32, f32, "ff800000", "-inf"},
      {32, f32, "7fc00000", "NaN"},
      {7, f32, "7f", "1.78e-43"},
      {64, f64, "3ff0000000000000", "1"},
      {64, f64, "400921fb54442d18", "3.141592653589793"},
      {64, f64, "7ff0000000000000", "inf"},
      {64, f64, "fff8000000000000", "NaN"},
      {65, f64, "13ff0000000000000", "1"},
      {128, f64, "ffffffffffffffffc000000000000000", "-2"},
      {1, f64, "1", "5e-324"},
  };
  for (const TCase& c : cases) {
    // The width is printed before std::hex takes effect, so it stays decimal while the format is
    // hexadecimal.
    EXPECT_EQ(Text(c), c.text) << "width " << c.width << " format 0x" << std::hex << c.format << " value "
                               << c.hex;
  }
}

// The numbers an analog trace draws: as the texts read, x and z as NaN.
TEST(ValueFormatTest, NumbersOfEveryFormat) {
  const struct {
    uint32_t width;
    uint32_t format;
    const char* hex;
    // The nearest double, which can differ from the exact text: 64 one bits give 2^64, since 2^64
    // - 1 needs more than 53 significant bits.
    double number;
    bool declared_signed = false;
  } cases[] = {
      {8, kHex, "ff", 255},
      {8, kDec, "ff", -1, true},
      {8, kBin, "ff", 255, true},
      {1, Kind(kNumberSigned), "1", -1},
      {7, Kind(kNumberSigned), "40", -64},
      {32, Kind(kNumberSigned), "80000000", -2147483648.0},
      {64, Kind(kNumberSigned), "8000000000000000", -0x1p63},
      {64, Kind(kNumberUnsigned), "ffffffffffffffff", 0x1p64},
      {65, Kind(kNumberSigned), "10000000000000000", -0x1p64},
      {128, Kind(kNumberSigned), "ffffffffffffffffffffffffffffffff", -1},
      {128, Kind(kNumberUnsigned), "80000000000000000000000000000000", 0x1p127},
      {16, Kind(kNumberSignedFixed, 8), "fec0", -1.25},
      {16, Kind(kNumberFixed, 8), "0140", 1.25},
      {8, Kind(kNumberFixed, 10), "ff", 255.0 / 1024},
      {16, Kind(kNumberFloat16), "c000", -2},
      {32, Kind(kNumberFloat32), "40490fdb", 3.14159274101257324},
      {64, Kind(kNumberFloat64), "400921fb54442d18", 3.141592653589793},
      {65, Kind(kNumberFloat64), "1c000000000000000", -2},
  };
  for (const auto& c : cases) {
    std::vector<uint32_t> a(MwWordCount(c.width)), b(MwWordCount(c.width));
    ReadHex(c.hex, c.width, a.data(), b.data());
    // Exact equality, with no tolerance. NaN never equals itself, so it cannot be a table row and
    // is checked below.
    EXPECT_EQ(ValueNumber(a.data(), b.data(), c.width, c.format, c.declared_signed), c.number)
        << "width " << c.width << " value " << c.hex;
  }
  std::vector<uint32_t> a(1), b(1);
  // One unknown digit is enough to make the whole number NaN.
  ReadHex("7x", 8, a.data(), b.data());
  EXPECT_TRUE(std::isnan(ValueNumber(a.data(), b.data(), 8, kHex, false)));
  // The same planes are reused, so this read must also clear the x bits left in b, or the result
  // would be NaN instead of infinity.
  ReadHex("7c00", 16, a.data(), b.data());
  EXPECT_TRUE(std::isinf(ValueNumber(a.data(), b.data(), 16, Kind(kNumberFloat16), false)));
}

// The returned length is that of the whole text, whether or not it fitted, so a caller can tell
// that the buffer was too small.
TEST(ValueFormatTest, BufferFormWritesWholeTextsOnly) {
  const uint32_t a[] = {0x0140};
  const uint32_t format = WithNumberKind(kHex, kNumberFixed, 8);
  // Filled beforehand, so that the empty string below proves a terminator was written.
  char out[8] = "garbage";
  // "1.25" needs five bytes with its terminator; with four, nothing of it is written. A null b
  // plane stands for a value without unknown bits.
  EXPECT_EQ(ValueFormatText(a, nullptr, 16, format, false, out, 4), 4u);
  EXPECT_STREQ(out, "");
  EXPECT_EQ(ValueFormatText(a, nullptr, 16, format, false, out, 5), 4u);
  EXPECT_STREQ(out, "1.25");
}

TEST(ValueFormatTest, FormatWordKeepsKindAndFractionApart) {
  // Both parts lie in bits 0 to 20, since 21 fits in the five bits from 16 up; the mask 0x1FFFFF
  // below covers just these.
  const uint32_t base = 0x384 | (21u << 16);  // grouped decimal with real digits
  const uint32_t fixed = WithNumberKind(base, kNumberSignedFixed, 200);
  EXPECT_EQ(NumberKindOf(fixed), kNumberSignedFixed);
  // A fraction of 200 is clamped to the maximum rather than spilling into neighbouring bits.
  EXPECT_EQ(FractionBitsOf(fixed), kMaxFractionBits);
  EXPECT_EQ(fixed & 0x1FFFFF, base);
  // Going back to the plain radix must clear the fraction as well as the kind, or the word would
  // not equal base.
  EXPECT_EQ(WithNumberKind(fixed, kNumberRadix), base);
  // A float kind has no fraction length: the 5 passed here is dropped, and so is the one already
  // stored in the word.
  EXPECT_EQ(FractionBitsOf(WithNumberKind(fixed, kNumberFloat32, 5)), 0u);
}

}  // namespace
}  // namespace Kelvox
