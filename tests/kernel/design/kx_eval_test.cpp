/*
 * Checks the evaluation of expressions: literals, registers, operator nodes and compounds go in,
 * and a result variable with bit planes or a real comes out. Operator functions such as Greater()
 * or Add() only build nodes over their operands, and Evaluate() or IsTrue() computes them later
 * from the operands' current values. Nodes come from a shared pool that is reused after a release,
 * so an expression that must live longer is copied with Persist() and freed with FreePersisted().
 */
#include "kernel/design/kx_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/text/kx_radix_digits.h"
#include "kernel/values/kx_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearExceptionCounts(); }
  // Tests never delete the nodes they build; the full release hands them back to the shared pool,
  // so no test inherits nodes in use from the one before.
  void TearDown() override { VarPool().Release(true); }
  TKelvox kernel{KelvoxTest::CaptureSink, true};
};

// Binary text of a logic evaluation result.
std::string Bits(TKxVar* result) {
  std::string s;
  BinaryDigits(result->data->A(), result->data->B(), result->width, s);
  return s;
}

// A reg [width-1:0] holding a literal, signed when asked.
TKxVar* Reg(uint32_t width, const char* value, bool isSigned = false) {
  auto* v = new TKxVar;
  v->DeclareReg("r", static_cast<int32_t>(width) - 1, 0);
  if (isSigned) v->flags |= kVarSigned;
  v->SetString(kVarValueText, value);
  return v;
}

TEST_F(EvalTest, ExtensionRules) {
  // An unsized literal that starts with x or z is filled with that digit, while the sized 4'bx is
  // padded with zeros. The negative -4'sd3 is extended with its sign to 11111101.
  struct Case {
    const char* literal;
    const char* bits;
  } literals[] = {{"'bx", "xxxxxxxx"}, {"'b0x", "0000000x"}, {"'b1", "00000001"}, {"'bz1", "zzzzzzz1"},
                  {"4'bx", "0000xxxx"}, {"-4'sd3", "11111101"}, {"3", "00000011"}};
  TKxVar target;
  target.DeclareReg("t", 7, 0);
  for (const Case& c : literals) {
    // Unsized literals are 32 bits wide; the target takes the low 8.
    TKxVar v(c.literal);
    const std::string bits = Bits(Evaluate(&v, &target));
    EXPECT_EQ(bits.substr(bits.size() - 8), c.bits) << c.literal;
  }
  // For stored values the signed flag decides: a signed register repeats its top bit, even an x or
  // z, and an unsigned one gets zeros. So 1010 becomes 11111010 or 00001010.
  struct Stored {
    const char* value;
    bool isSigned;
    const char* bits;
  } stored[] = {{"4'b1010", true, "11111010"},
                {"4'b1010", false, "00001010"},
                {"4'bz101", true, "zzzzz101"},
                {"4'bx101", true, "xxxxx101"},
                {"4'b0101", true, "00000101"}};
  for (const Stored& c : stored) {
    std::unique_ptr<TKxVar> v(Reg(4, c.value, c.isSigned));
    EXPECT_EQ(Bits(Evaluate(v.get(), &target)), c.bits) << c.value << c.isSigned;
  }
  // Negation pending: the magnitude 3 read at 8 bits is -3.
  TKxVar minus(-3);
  // The text still has 32 digits at width 8, so the digits from position 24 on are the low eight
  // bits.
  EXPECT_EQ(Bits(EvaluateAtWidth(&minus, 8)).substr(24), "11111101");
  // A variable wider than the result is cut to its low bits.
  std::unique_ptr<TKxVar> wide(Reg(40, "40'hff_0000_00a5"));
  // Without a target there is nothing to fit the value to, and all 40 bits stay.
  EXPECT_EQ(Bits(EvaluateLogic(wide.get())).size(), 40u);
  TKxVar narrow;
  narrow.DeclareReg("n", 7, 0);
  // The variable is both operand and target here; a register that was never written reads as x.
  TKxVar* t = Evaluate(&narrow, &narrow);
  EXPECT_EQ(Bits(t), "xxxxxxxx");
}

TEST_F(EvalTest, EqualityAndComparisonNodes) {
  TKxVar a("4'b10x1"), b("4'b10x1"), c("4'b1001");
  TKxVar five(5), three(3), unknown("4'b1x00");
  struct Case {
    TKxVar* node;
    const char* bit;
  } cases[] = {
      {Equal(&a, &b), "x"},         {CaseEqual(&a, &b), "1"},     {Equal(&a, &c), "x"},
      {CaseEqual(&a, &c), "0"},     {Greater(&five, &three), "1"}, {Greater(&three, &five), "0"},
      {Greater(&five, &unknown), "x"}, {GreaterEqual(&five, &five), "1"}, {Equal(&five, &five), "1"},
      {LogicalAnd(1, &five), "1"},  {LogicalAnd(0, &five), "0"},  {LogicalAnd(1, &unknown), "1"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    TKxVar* r = Evaluate(cases[i].node);
    EXPECT_EQ(Bits(r), cases[i].bit) << i;
  }
  TKxVar zx("4'b0x00");
  // 0x00 has no definite 1 but might have one, so the result stays x rather than 0.
  EXPECT_EQ(Bits(Evaluate(LogicalAnd(1, &zx))), "x");
  // Signed comparison of two signed 8-bit values whose difference overflows.
  std::unique_ptr<TKxVar> lo(Reg(8, "-100", true)), hi(Reg(8, "100", true));
  EXPECT_EQ(Bits(Evaluate(Greater(hi.get(), lo.get()))), "1");
  EXPECT_EQ(Bits(Evaluate(Greater(lo.get(), hi.get()))), "0");
  // Unsigned, the same bits order the other way.
  lo->flags &= ~kVarSigned;
  // Without the sign, the bits of -100 read as 256 - 100 = 156, which is greater than 100.
  EXPECT_EQ(Bits(Evaluate(Greater(lo.get(), hi.get()))), "1");
  // Reals compare as doubles.
  TKxVar half("0.5"), quarter("0.25");
  EXPECT_EQ(Bits(Evaluate(Greater(&half, &quarter))), "1");
  EXPECT_TRUE(IsTrue(GreaterEqual(&half, &half)));
}

TEST_F(EvalTest, TruthAndRealEvaluation) {
  struct Case {
    // A value is true only if some bit is a definite 1. Thus 0x10 is true, while 00x0 and a value
    // of only z count as false.
    const char* literal;
    bool truth;
  } cases[] = {{"4'b00x0", false}, {"4'b0x10", true}, {"0", false}, {"'bz", false}, {"2.5", true}, {"0.0", false}};
  for (const Case& c : cases) {
    TKxVar v(c.literal);
    EXPECT_EQ(IsTrue(&v), c.truth) << c.literal;
  }
  TKxVar now;
  now.DeclareTime("now");
  now.SetString(kVarValueText, "10");
  TKxVar* sum = Evaluate(Add(&now, 2.5));
  EXPECT_TRUE(sum->data->IsReal());
  EXPECT_EQ(ResultAsDouble(sum, false), 12.5);
  // The delay as the two halves of a double.
  const double delay = 0.75;
  uint64_t bits;
  // The bytes are copied to get at the bit pattern of 0.75; a cast would convert the number
  // instead. Add() receives the low half first, then the high half.
  std::memcpy(&bits, &delay, sizeof bits);
  EXPECT_EQ(ResultAsDouble(Evaluate(Add(&now, static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32))), false),
            10.75);
  std::unique_ptr<TKxVar> negative(Reg(8, "-56", true));
  EXPECT_EQ(negative->GetReal(), -56.0);
  negative->flags &= ~kVarSigned;
  // With the flag cleared, the same eight bits read as 256 - 56 = 200.
  EXPECT_EQ(negative->GetReal(), 200.0);
  // Wider than 64 bits: the top 64 significant bits at their place.
  std::unique_ptr<TKxVar> wide(Reg(100, "100'h8_0000_0000_0000_0000_0000_0003"));
  // The leading 8 sets bit 99. The 64 bits kept end at bit 36, so the 3 at the bottom does not
  // show in the result.
  EXPECT_EQ(wide->GetReal(), std::ldexp(1.0, 99));
  TKxVar ext;
  ext.DeclareReal("e");
  // Turns the real into the extended format, so that EvaluateDouble() has a conversion to do.
  ext.data->Reshape(kDataExtended | kKindVariable, 1);
  ext = 1.25;
  TKxVar* d = EvaluateDouble(&ext);
  EXPECT_NE(d->data->type & kDataDouble, 0u);
  EXPECT_EQ(ResultAsDouble(d, true), 1.25);
}

TEST_F(EvalTest, RealToLogicRoundsAndFillsTheWidth) {
  struct Case {
    double value;
    uint32_t width;
    // Words run from low to high. In 72 bits the third word has only 8 bits in use, so -1 fills it
    // with FF and not FFFFFFFF, and 2 to the power of 70 is bit 70 - 64 = 6 of it, hex 40.
    uint32_t words[3];
  } cases[] = {
      {2.5, 4, {0x3, 0, 0}},
      {-2.5, 4, {0xD, 0, 0}},
      {-3.0, 64, {0xFFFFFFFD, 0xFFFFFFFF, 0}},
      {3.0, 72, {3, 0, 0}},
      {-1.0, 72, {0xFFFFFFFF, 0xFFFFFFFF, 0xFF}},
      {std::ldexp(1.0, 70), 72, {0, 0, 0x40}},
      {4294967296.0 * 3 + 7, 64, {7, 3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The nines make a word that the conversion failed to write stand out.
    uint32_t a[3] = {9, 9, 9};
    uint32_t b[3] = {9, 9, 9};
    RealToPlanes(c.value, c.width, a, b);
    for (uint32_t i = 0; i < MwWordCount(c.width); ++i) {
      EXPECT_EQ(a[i], c.words[i]) << i;
      EXPECT_EQ(b[i], 0u);
    }
    // The last argument asks for a signed reading, needed to get a negative value back; -2.5
    // returns as -3.
    EXPECT_EQ(PlanesToReal(a, c.width, c.value < 0), std::round(c.value));
  }
}

TEST_F(EvalTest, PersistedCopiesOutliveThePools) {
  std::unique_ptr<TKxVar> count(Reg(8, "8'd7"));
  TKxVar limit("8'd5");
  std::vector<TKxVar*> sensitivity;
  TKxVar* copy = Persist(Greater(count.get(), &limit), &sensitivity);
  VarPool().Release(true);
  // The pool's nodes are reused; the copy is not affected.
  Equal(&limit, &limit);
  // Only count can change, so it alone is listed; the literal limit triggers nothing.
  ASSERT_EQ(sensitivity.size(), 1u);
  // The listed variable shares storage with count. That is why the copy follows later changes: 7 >
  // 5 is true, and after the store below 2 > 5 is false.
  EXPECT_EQ(sensitivity[0]->data, count->data);
  EXPECT_TRUE(IsTrue(copy));
  count->SetString(kVarValueText, "8'd2");
  EXPECT_FALSE(IsTrue(copy));
  // The literal was copied and made read-only.
  EXPECT_NE(copy->next->data, limit.data);
  EXPECT_NE(copy->next->data->type & kDataReadOnly, 0u);
  FreePersisted(copy);
  TKxVar now;
  now.DeclareTime("now");
  TKxVar* sum = Persist(Add(&now, 1.5), nullptr);
  VarPool().Release(true);
  // Time was never set and counts as 0, so the sum is the delay alone.
  EXPECT_EQ(ResultAsDouble(Evaluate(sum), false), 1.5);
  FreePersisted(sum);
}

TEST_F(EvalTest, CompoundsReadTheirMembersInOrder) {
  std::unique_ptr<TKxVar> low(Reg(4, "4'b0101")), high(Reg(8, "8'ha5"));
  auto* bus = new TKxVar;
  bus->flags = kVarOwnsData | kVarCompound;
  bus->width = 12;
  bus->data = new TKxData(kDataLogic, 12);
  // The first member takes the lowest bits. With low as 0101 and high as a5 the twelve bits read
  // a5 followed by 5. The members are persisted copies that share storage with low and high.
  MakeCompoundMembers(bus->data) = {Persist(low.get(), nullptr), Persist(high.get(), nullptr)};
  EXPECT_EQ(Bits(Evaluate(bus)), "101001010101");
  EXPECT_STREQ(bus->GetString(kVarValueText, 0x85), "a55");
  std::vector<TKxVar*> sensitivity;
  TKxVar* copy = Persist(bus, &sensitivity);
  EXPECT_EQ(sensitivity.size(), 2u);
  delete bus;  // its members go with it
  // The copy has members of its own, so it survives the bus and still sees the new value of high:
  // 0f followed by the unchanged 5.
  high->SetString(kVarValueText, "8'h0f");
  EXPECT_STREQ(copy->GetString(kVarValueText, 0x85), "0f5");
  FreePersisted(copy);
  // A compound without members has nothing to read.
  TKxVar empty;
  empty.flags |= kVarCompound | kVarOwnsData;
  empty.width = 4;
  empty.data = new TKxData(kDataLogic, 4);
  MakeCompoundMembers(empty.data);
  EXPECT_EQ(Bits(Evaluate(&empty)), "0000");
  // The read still delivers zeros, but it is counted as a programming fault; the count starts from
  // zero in SetUp().
  EXPECT_EQ(ExceptionOccurrences(kFatalProgrammingFault), 1u);
}

}  // namespace
