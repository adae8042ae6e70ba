/*
 * Checks the texts a variable gives for its value and the values it takes from texts. Most tests
 * fill a reg from a literal with SetString and read it back with GetString under a format word
 * that joins radix, prefix, grouping and zero handling. The tables pair each input with the exact
 * text, leading blanks included. The rest covers reals, values of several words, slices of shared
 * storage and the pool of temporaries that text requests draw on.
 */
#include <gtest/gtest.h>

#include <string>

#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/text/kx_value_format.h"
#include "kernel/values/kx_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class VarTextTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearExceptionCounts(); }
  TKelvox kernel{KelvoxTest::CaptureSink, true};
};

// A reg [width-1:0] (signed when asked) holding the literal.
struct TReg {
  // The signed flag is added after the declaration, which sets the flags word, and before any text
  // is read, since it decides whether 8 bits of 11001000 print as -56 or 200.
  TReg(uint32_t width, const char* value, bool isSigned = false) {
    v.DeclareReg("r", static_cast<int32_t>(width) - 1, 0);
    if (isSigned) v.flags |= kVarSigned;
    v.SetString(kVarValueText, value);
  }
  TKxVar v;
};

TEST_F(VarTextTest, ValueTextsInEveryRadix) {
  // In the format, the low digit is the radix (2 binary, 3 octal, 4 decimal, 5 hex), 0x10 adds a
  // prefix, 0x20 a prefix with width, 0x100 groups digits and 0x200 drops leading zeros or blanks.
  // A digit that is wholly unknown prints as a small x or z, a partly unknown one as a capital:
  // 1010x01z in octal splits into 10, 10x and 01z, hence "2XZ". Decimal groups have five digits,
  // binary ones four.
  struct Case {
    uint32_t width;
    const char* value;
    bool isSigned;
    uint32_t format;
    const char* text;
  } cases[] = {
      {8, "8'b1010_x01z", false, 0x82, "1010x01z"},
      {8, "8'b1010_x01z", false, 0x83, "2XZ"},
      {8, "8'b1010_x01z", false, 0x85, "aX"},
      {8, "8'hxz", false, 0x85, "xz"},
      {8, "8'hzz", false, 0x84, "  z"},
      {8, "8'h0x", false, 0x84, "  X"},
      {8, "200", false, 0x84, "200"},
      {8, "-56", true, 0x84, " -56"},
      {8, "-56", false, 0x84, "200"},
      {8, "8'hA5", false, 0x95, "'ha5"},
      {8, "8'hA5", false, 0xA2, "8'b10100101"},
      {8, "8'd7", false, 0x94, "'d7"},
      {8, "8'd7", false, 0x284, "7"},
      {16, "16'h00x5", false, 0x285, "0x5"},
      {16, "16'h0005", false, 0x285, "5"},
      {16, "16'h0000", false, 0x285, "0"},
      {16, "16'b1010101010101010", false, 0x182, "1010_1010_1010_1010"},
      {16, "16'h2b", false, 0x385, "2b"},
      {20, "20'd123456", false, 0x184, " 1_23456"},
      {32, "-123456", true, 0x184, "    -1_23456"},
      {12, "12'o7654", false, 0x183, "7654"},
      {1, "1'b1", false, 0x182, "1"},
      {16, "16'h4142", false, 0x81, "AB"},
      {16, "16'h4142", false, 0x86, "B"},
      {16, "16'h0009", false, 0x81, "\t"},
      {16, "16'h0007", false, 0x81, "\\7"},
      {16, "16'h4142", false, 0x91, "'aAB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " format " + std::to_string(c.format));
    TReg r(c.width, c.value, c.isSigned);
    EXPECT_STREQ(r.v.GetString(kVarValueText, c.format), c.text);
  }
}

// The number kinds: signed and unsigned decimal take the decimal prefix and
// grouping; fixed point and float patterns are numbers as they stand.
TEST_F(VarTextTest, ValueTextsOfNumberKinds) {
  // The last argument for fixed point is the number of fraction bits: 0x0140 is 320, and 320 / 256
  // = 1.25. The same pattern 0xfb reads as 251 unsigned and as 251 - 256 = -5 signed.
  struct Case {
    uint32_t width;
    const char* value;
    uint32_t format;
    const char* text;
  } cases[] = {
      {8, "8'hfb", WithNumberKind(0x294, kNumberSigned), "'d-5"},
      {8, "8'hfb", WithNumberKind(0x284, kNumberUnsigned), "251"},
      {32, "32'hfffe1dc0", WithNumberKind(0x384, kNumberSigned), "-1_23456"},
      {16, "16'h0140", WithNumberKind(0x294, kNumberFixed, 8), "1.25"},
      {16, "16'h0080", WithNumberKind(0x2A4, kNumberSignedFixed, 8), "0.5"},
      {32, "32'h3fc00000", WithNumberKind(0x394, kNumberFloat32), "1.5"},
      {16, "16'hxxxx", WithNumberKind(0x294, kNumberFloat16), "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " format " + std::to_string(c.format));
    TReg r(c.width, c.value);
    EXPECT_STREQ(r.v.GetString(kVarValueText, c.format), c.text);
  }
}

TEST_F(VarTextTest, TimeFormatsOfTheKernel) {
  TKxVar now;
  now.DeclareTime("now");
  now.SetString(kVarValueText, "100");
  // 100 is 0x64, padded to the 16 hex digits of a 64-bit value. 644 is 0x284, decimal without
  // leading blanks, and 149 is 0x95, hex with its prefix.
  EXPECT_STREQ(now.GetString(kVarValueText, 176), "0000000000000064");
  EXPECT_STREQ(now.GetString(kVarValueText, 644), "100");
  EXPECT_STREQ(now.GetString(kVarValueText, 149), "'h0000000000000064");
}

TEST_F(VarTextTest, RealTexts) {
  TKxVar r;
  r.DeclareReal("r");
  r = 2.0 / 3;
  EXPECT_STREQ(r.GetString(kVarValueText), "0.6666666666666666");
  EXPECT_STREQ(r.GetString(kVarValueText, FmtPrecision(3)), "0.667");
  // Changing the real kind changes the layout of the storage, so it is reset before a new value is
  // assigned. A single prints six decimals unless a precision is given.
  r.data->Reshape(kDataSingle, 1);
  r.data->Reset();
  r = 1.5;
  EXPECT_STREQ(r.GetString(kVarValueText), "1.500000");
  r.data->Reshape(kDataExtended, 1);
  r.data->Reset();
  r = 0.25;
  EXPECT_STREQ(r.GetString(kVarValueText, FmtPrecision(2)), "0.25");
}

TEST_F(VarTextTest, WideValuesAcrossWordsAndSlices) {
  TReg wide(72, "72'h80_0000_0000_0000_0001");
  EXPECT_STREQ(wide.v.GetString(kVarValueText, 0x85), "800000000000000001");
  // The value is 2^71 + 1 and spans three words, so the decimal digits have to be carried across
  // word borders.
  EXPECT_STREQ(wide.v.GetString(kVarValueText, 0x84), "2361183241434822606849");
  // A variable that starts above bit 0 of a shared storage (a port slice)
  // prints only its own bits.
  TKxVar slice(wide.v, true);
  // The slice covers bits 64 to 71 of the shared storage, which hold the leading 0x80. Its own
  // width decides how many digits are printed, not that of the storage.
  slice.width = 8;
  slice.lsb = 64;
  slice.offset = 0;
  EXPECT_STREQ(slice.GetString(kVarValueText, 0x82), "10000000");
  // A literal with negation pending prints its negated value.
  TKxVar minus(-3);
  EXPECT_STREQ(minus.GetString(kVarValueText, 0x85), "fffffffd");
}

TEST_F(VarTextTest, GetStringWithReadsAnotherStorage) {
  TReg r(8, "8'h12");
  TKxData other(kDataLogic, 8);
  const uint32_t a = 0x34;
  other.SetPlanes(&a, nullptr);
  // The shape comes from r and the bits from the other storage; r keeps its own 0x12. Null storage
  // answers "?".
  EXPECT_STREQ(r.v.GetStringWith(&other, kVarValueText, 0x85), "34");
  EXPECT_STREQ(r.v.GetString(kVarValueText, 0x85), "12");
  EXPECT_STREQ(r.v.GetStringWith(nullptr, kVarValueText, 0x85), "?");
}

TEST_F(VarTextTest, TextQueriesLeaveOuterTemporariesAlone) {
  TKxVarPool& pool = VarPool();
  const std::size_t before = pool.EvaluationUsed();
  // This stands for a temporary still in use by an outer expression. The text request may take
  // others but has to give back just those, so the count ends one above the start.
  ASSERT_NE(pool.TakeEvaluation(), nullptr);
  TKxVar minus(-3);
  minus.GetString(kVarValueText, 0x85);
  EXPECT_EQ(pool.EvaluationUsed(), before + 1);
  pool.ReleaseEvaluationsTo(before);
}

TEST_F(VarTextTest, SetStringTakesTheLiteralAtTheVariableWidth) {
  // A literal is first widened to its own size, then fitted to the variable: 4'bx1 becomes xxx1
  // and is filled with zeros, while the unsized 'bx1 spreads its x to the top. A signed literal
  // extends its sign, surplus high bits are cut, and reals round halves away from zero, so 2.5
  // gives 3 and -2.5 gives -3, which is 1101.
  struct Case {
    uint32_t width;
    const char* literal;
    const char* bits;
  } cases[] = {
      {8, "'b1x", "0000001x"},   {8, "'bx1", "xxxxxxx1"},   {8, "'bz", "zzzzzzzz"},
      {8, "4'bx1", "0000xxx1"},  {8, "-1", "11111111"},     {8, "4'sb1010", "11111010"},
      {8, "'hfff", "11111111"},  {4, "2.5", "0011"},        {4, "-2.5", "1101"},
      {8, "8'dz", "zzzzzzzz"},   {8, "'dx", "xxxxxxxx"},    {8, "8'aA", "01000001"},
      {40, "'b1", "0000000000000000000000000000000000000001"},
      {40, "'bx0", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx0"},
      {40, "-2", "1111111111111111111111111111111111111110"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.literal);
    TKxVar v;
    v.DeclareReg("v", static_cast<int32_t>(c.width) - 1, 0);
    v.SetString(kVarValueText, c.literal);
    EXPECT_STREQ(v.GetString(kVarValueText, 0x82), c.bits);
    // Bits above the width stay clear in the top word.
    EXPECT_EQ(v.data->A()[v.data->Words() - 1] & ~MwTopMask(c.width), 0u);
    EXPECT_EQ(v.data->B()[v.data->Words() - 1] & ~MwTopMask(c.width), 0u);
  }
  // Real storage is left alone; the previous-value planes stay as they were.
  TKxVar r;
  r.DeclareReal("r");
  r = 1.5;
  r.SetString(kVarValueText, "'b1");
  EXPECT_EQ(r.GetReal(), 1.5);
}

TEST_F(VarTextTest, SetPlanesFromWordsMasksTheTopWord) {
  TKxVar v;
  v.DeclareWire("v", 39, 0);
  const uint32_t a[2] = {0xFFFFFFFF, 0xFFFFFFFF};
  const uint32_t b[2] = {0, 0xF0000000};
  v.SetPlanesFromWords(a, b);
  // Of the second word only 40 - 32 = 8 bits belong to the variable. The set bits of b lie above
  // them and are cut, so no x or z remains.
  EXPECT_EQ(v.data->A()[1], 0xFFu);
  EXPECT_EQ(v.data->B()[1], 0u);
  // A null second plane means that all bits are known.
  v.SetPlanesFromWords(a, nullptr);
  EXPECT_STREQ(v.GetString(kVarValueText, 0x85), "ffffffffff");
}

}  // namespace
