/*
 * Checks the scanner that sorts a text into a binary, octal, decimal, hex, real or string literal
 * and gives its width, digits and flags. Tables fix the result for chosen texts, and a random run
 * checks rules that hold between the fields. That run also hands the digits to the radix readers,
 * the step that follows scanning, and the same texts to the list parsers. Tests that can cause
 * reports create a kernel on the capture sink first and clear the exception counts, which outlast
 * a single test.
 */
#include "kernel/text/kx_literal.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/text/kx_lists.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_read.h"
#include "tests/support/capture_sink.h"

namespace Kelvox {
namespace {

struct Case {
  const char* text;
  int kind;
  uint32_t width;
  const char* digits;
  uint32_t flags;
};

TEST(TextLiteralTest, KindsWidthsAndFlags) {
  // In these rows the flags add up: 0x01 goes with a base, 0x02 with a written size, 0x04 with a
  // sign, 0x08 with a minus, 0x10 with an x digit, 0x20 with z or ?, and 0x80 with the s. So
  // "-4'sd3" has 0x8F. Text that is no complete number becomes a string of the whole text at 8
  // bits a character: "12." is 24 wide. A size of 102400 is still accepted, while 102401 turns the
  // 9 characters into a string of 72 bits.
  const Case cases[] = {
      {"8'hFF", kKxLiteralHex, 8, "FF", 0x03},
      {"'b1x0z", kKxLiteralBinary, 32, "1x0z", 0x31},
      {"-12", kKxLiteralDecimal, 32, "-12", 0x0C},
      {"+ 7", kKxLiteralDecimal, 32, "+7", 0x04},
      {"1_000", kKxLiteralDecimal, 32, "1000", 0},
      {"3.5e2", kKxLiteralReal, 32, "3.5e2", 0},
      {"-1.25E-3", kKxLiteralReal, 32, "-1.25E-3", 0x0C},
      {"2e10", kKxLiteralReal, 32, "2e10", 0},
      {"abc", kKxLiteralString, 24, "abc", 0},
      {"", kKxLiteralString, 0, "", 0},
      {"-", kKxLiteralString, 8, "-", 0},
      {"12.", kKxLiteralString, 24, "12.", 0},
      {"1e", kKxLiteralString, 16, "1e", 0},
      {"1.5 x", kKxLiteralString, 40, "1.5 x", 0},
      {"-4'sd3", kKxLiteralDecimal, 4, "-3", 0x8F},
      {" 12 'o 7_7 ", kKxLiteralOctal, 12, "77", 0x03},
      {"4'b_1", kKxLiteralString, 40, "4'b_1", 0},
      {"4'b12", kKxLiteralString, 40, "4'b12", 0},
      {"4'q1", kKxLiteralString, 32, "4'q1", 0},
      {"4 5", kKxLiteralString, 24, "4 5", 0},
      {"16'h?F", kKxLiteralHex, 16, "?F", 0x23},
      {"'dx", kKxLiteralDecimal, 32, "x", 0x11},
      {"'dZ_", kKxLiteralDecimal, 32, "Z", 0x21},
      {"'dx1", kKxLiteralString, 32, "'dx1", 0},
      {"'d", kKxLiteralString, 16, "'d", 0},
      {"8'aAB", kKxLiteralString, 8, "AB", 0x03},
      {"'aAB", kKxLiteralString, 16, "AB", 0x01},
      {"16'saABCD", kKxLiteralString, 16, "AB", 0x83},
      {"102400'h1", kKxLiteralHex, 102400, "1", 0x03},
      {"102401'h1", kKxLiteralString, 72, "102401'h1", 0},
      {"99999999999999999999999999999'h1", kKxLiteralString, 8 * 32, "99999999999999999999999999999'h1", 0},
      {"0'h1", kKxLiteralString, 32, "0'h1", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TKxLiteral lit = ScanLiteral(c.text);
    EXPECT_EQ(lit.kind, c.kind);
    EXPECT_EQ(lit.width, c.width);
    EXPECT_EQ(lit.digits, c.digits);
    EXPECT_EQ(lit.flags, c.flags);
  }
}

// An unsized based literal keeps the bits its digits need beyond 32, so a
// value change of a 64- or 128-bit signal arrives whole.
TEST(TextLiteralTest, UnsizedWideDigitsKeepTheirWidth) {
  // The width counts whole digits, not significant bits: nine hex digits give 36 although the
  // first is 1, and eleven octal digits give 33. Ten octal digits need 30 and stay at 32. Decimal
  // digits do not widen the literal.
  const Case cases[] = {
      {"'b1", kKxLiteralBinary, 32, "1", 0x01},
      {"'b11111111111111111111111111111111", kKxLiteralBinary, 32, nullptr, 0x01},
      {"'b111111111111111111111111111111111", kKxLiteralBinary, 33, nullptr, 0x01},
      {"'hFFFFFFFF", kKxLiteralHex, 32, "FFFFFFFF", 0x01},
      {"'h1FFFFFFFF", kKxLiteralHex, 36, "1FFFFFFFF", 0x01},
      {"'o7777777777", kKxLiteralOctal, 32, "7777777777", 0x01},
      {"'o37777777777", kKxLiteralOctal, 33, "37777777777", 0x01},
      {"'d123456789012345678901234567890", kKxLiteralDecimal, 32, "123456789012345678901234567890", 0x01},
      {"4'b10101", kKxLiteralBinary, 4, "10101", 0x03},  // sized: the size stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const TKxLiteral lit = ScanLiteral(c.text);
    EXPECT_EQ(lit.kind, c.kind);
    EXPECT_EQ(lit.width, c.width);
    // A null in the table means that the digits are not compared.
    if (c.digits) {
      EXPECT_EQ(lit.digits, c.digits);
    }
    EXPECT_EQ(lit.flags, c.flags);
  }
  const std::string b128 = "'b" + std::string(128, '1');
  EXPECT_EQ(ScanLiteral(b128).width, 128u);
  // 100000 hex digits would need 400000 bits. The width stops at the limit but the digits are kept
  // in full, so whoever reads them has to cut them to the width.
  const std::string huge = "'h" + std::string(100000, 'f');
  const TKxLiteral lit = ScanLiteral(huge);
  EXPECT_EQ(lit.kind, kKxLiteralHex);
  EXPECT_EQ(lit.width, kKxMaxWidth);
  EXPECT_EQ(lit.digits.size(), 100000u);
}

TEST(TextLiteralTest, DecimalWithUnknownDigitReportsAndBecomesString) {
  TKelvox kernel{KelvoxTest::CaptureSink, false};
  ClearExceptionCounts();
  KelvoxTest::ClearCaptured();
  TKxLiteral lit;
  // An x is accepted in a decimal literal when it stands alone, as in "'dx"; after another digit
  // it makes the whole text a string, 5 characters or 40 bits here.
  ScanLiteral("4'd1x", lit);
  EXPECT_EQ(lit.kind, kKxLiteralString);
  EXPECT_EQ(lit.width, 40u);
  EXPECT_EQ(lit.digits, "4'd1x");
  EXPECT_EQ(lit.flags, 0u);
  EXPECT_EQ(ExceptionOccurrences(kWarnNonDecimalCharacter), 1u);
  const std::string out = KelvoxTest::CapturedText();
  EXPECT_NE(out.find(" #non decimal character in 4'd1x\n"), std::string::npos) << out;
  EXPECT_NE(out.find(" ##character array treated as a string\n"), std::string::npos) << out;
  // A "%" in the literal is printed as it is, never read as a format.
  KelvoxTest::ClearCaptured();
  // Taken as a format, %s and %n would use arguments that nobody passed.
  ScanLiteral("'d5%s?", lit);
  EXPECT_EQ(lit.kind, kKxLiteralString);
  ScanLiteral("'d5?%n", lit);
  EXPECT_NE(KelvoxTest::CapturedText().find("'d5?%n"), std::string::npos);
  ClearExceptionCounts();
}

// Random texts made of the characters that matter: the scanner's result
// is always consistent, and its digits read into planes of its width,
// as the VCD replay does, stay inside them.
TEST(TextLiteralTest, RandomTextsGiveConsistentResults) {
  TKelvox kernel{KelvoxTest::CaptureSink, false};
  // The fixed seed makes a failing round come back on the next run.
  std::mt19937 rng(11);
  const char alphabet[] = "0123456789'bBoOhHdDaAsSxXzZ?_ .eE+-fF%";
  TKxLiteral lit;
  std::vector<uint32_t> a, b;
  for (int round = 0; round < 20000; ++round) {
    std::string text(rng() % 14, ' ');
    // The - 1 leaves out the terminating null of the array.
    for (char& c : text) c = alphabet[rng() % (sizeof alphabet - 1)];
    ScanLiteral(text, lit);
    SCOPED_TRACE(text);
    // A plain string must hold the text unchanged. A based one holds just the part after the base,
    // so it is left out of this check.
    if (lit.kind == kKxLiteralString && !(lit.flags & kKxLiteralBased)) {
      ASSERT_EQ(lit.digits, text);
      ASSERT_EQ(lit.width, 8 * text.size());
      continue;
    }
    if (lit.kind == kKxLiteralString) continue;  // an "'a" literal
    ASSERT_LE(lit.width, kKxMaxWidth);
    ASSERT_GE(lit.width, 1u);
    ASSERT_EQ(lit.digits.find('_'), std::string::npos);
    // The planes have exactly the words the width needs, so digits beyond the width must be
    // dropped by the reader and not stored.
    a.assign(MwWordCount(lit.width), 0);
    b.assign(MwWordCount(lit.width), 0);
    const std::string_view digits =
        std::string_view(lit.digits).substr(lit.flags & kKxLiteralHasSign ? 1 : 0);
    if (lit.kind == kKxLiteralBinary) ReadBinary(digits, lit.width, a.data(), b.data());
    if (lit.kind == kKxLiteralOctal) ReadOctal(digits, lit.width, a.data(), b.data());
    if (lit.kind == kKxLiteralHex) ReadHex(digits, lit.width, a.data(), b.data());
    if (lit.kind == kKxLiteralDecimal) ReadDecimal(digits, lit.width, a.data(), b.data());
    // Bits of the top word above the width must stay zero; a width of 33 leaves one usable bit
    // there.
    ASSERT_EQ(a.back() & ~MwTopMask(lit.width), 0u);

    bool pair = false;
    int first = 0, second = 0;
    ParsePair(text, pair, first, second);
    std::vector<int> starts, ends;
    // Most of these texts are no lists. What counts is that the parser copes with them and that an
    // accepted list has an end for every start.
    if (!ParseBitList(text, starts, ends)) {
      ASSERT_EQ(starts.size(), ends.size());
    }
  }
  ClearExceptionCounts();
}

}  // namespace
}  // namespace Kelvox
