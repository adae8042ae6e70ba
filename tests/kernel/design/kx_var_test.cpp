/*
 * Checks what a variable becomes when it is declared or constructed: its flags word, the type word
 * of its storage, its width, first value, index mapping and answers to text and number requests.
 * Flags and type are compared as whole words, so a stray bit shows up as well as a missing one.
 * Faults are provoked on purpose and recognised by their occurrence counts and by the text in the
 * capture sink. The last test follows an event's trigger through its listeners and the record
 * hook.
 */
#include "kernel/design/kx_var.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_process.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class VarDeclTest : public ::testing::Test {
 protected:
  // gKxVarHooks is global and the trigger test replaces one of its entries. It is saved here and
  // put back in TearDown, so no later test calls a hook that counts for another.
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
    saved_hooks = gKxVarHooks;
  }
  void TearDown() override { gKxVarHooks = saved_hooks; }
  TKelvox kernel{KelvoxTest::CaptureSink, true};
  TKxVarHooks saved_hooks;
};

// Gives one character per bit, highest bit first, without width or radix prefix.
std::string Bits(TKxVar& v) { return v.GetString(kVarValueText, kFmtBinary | kFmtDigitsOnly); }

TEST_F(VarDeclTest, DeclaringOperations) {
  // Declaring lambdas capture nothing and so fit a plain function pointer. In the flags,
  // 0x04000000 marks a range and 0x00080000 an ascending one: wire[3:0] has the first, tri[0:1]
  // both. A null value skips the comparison, as for the 64 bits of time.
  struct Case {
    const char* what;
    TKxVar& (*declare)(TKxVar&);
    uint32_t flags;
    uint32_t type;
    uint32_t width;
    const char* value;
  } cases[] = {
      {"wire", [](TKxVar& v) -> TKxVar& { return v.DeclareWire("w"); }, 0xC0000000, 0x10000000, 1, "z"},
      {"wire[3:0]", [](TKxVar& v) -> TKxVar& { return v.DeclareWire("w", 3, 0); }, 0xC4000000, 0x10000000, 4,
       "zzzz"},
      {"wand", [](TKxVar& v) -> TKxVar& { return v.DeclareWand("w"); }, 0xC0000200, 0x10020000, 1, "z"},
      {"wor[1:0]", [](TKxVar& v) -> TKxVar& { return v.DeclareWor("w", 1, 0); }, 0xC4000400, 0x10040000, 2, "zz"},
      {"tri", [](TKxVar& v) -> TKxVar& { return v.DeclareTri("w"); }, 0xC0000600, 0x10010000, 1, "z"},
      {"reg[2:0]", [](TKxVar& v) -> TKxVar& { return v.DeclareReg("r", 2, 0); }, 0xC4001200, 0x10300000, 3,
       "xxx"},
      {"wand[3:0]", [](TKxVar& v) -> TKxVar& { return v.DeclareWand("w", 3, 0); }, 0xC4000200, 0x10020000, 4,
       "zzzz"},
      {"wor", [](TKxVar& v) -> TKxVar& { return v.DeclareWor("w"); }, 0xC0000400, 0x10040000, 1, "z"},
      {"tri[0:1]", [](TKxVar& v) -> TKxVar& { return v.DeclareTri("w", 0, 1); }, 0xC4080600, 0x10010000, 2, "zz"},
      {"reg", [](TKxVar& v) -> TKxVar& { return v.DeclareReg("r"); }, 0xC0001200, 0x10300000, 1, "x"},
      {"integer", [](TKxVar& v) -> TKxVar& { return v.DeclareInteger("i"); }, 0xCC001600, 0x10200000, 32,
       "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
      {"time", [](TKxVar& v) -> TKxVar& { return v.DeclareTime("t"); }, 0xC4001800, 0x10200000, 64, nullptr},
      {"supply0", [](TKxVar& v) -> TKxVar& { return v.DeclareSupply0("s"); }, 0xC0000E00, 0x10400000, 1, "0"},
      {"supply1", [](TKxVar& v) -> TKxVar& { return v.DeclareSupply1("s"); }, 0xC0001000, 0x10480000, 1, "1"},
      {"event", [](TKxVar& v) -> TKxVar& { return v.DeclareEvent("e"); }, 0xC0001400, 0x10280000, 1, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TKxVar v;
    c.declare(v);
    EXPECT_EQ(v.flags, c.flags);
    // Wired nets come with their wired process: the type word says a list
    // is kept, which is no part of the declared shape.
    EXPECT_EQ(v.data->type & ~kDataAttached, c.type);
    // A process list is expected exactly for the wand, wor and tri rows, whose type has a bit of
    // the wired mask; a plain wire has none.
    EXPECT_EQ((v.data->type & kDataAttached) != 0, (c.type & kDataWiredMask) != 0);
    EXPECT_EQ(v.width, c.width);
    if (c.value) {
      EXPECT_EQ(Bits(v), c.value);
    }
  }
  TKxVar real;
  real.DeclareReal("r");
  EXPECT_EQ(real.flags, 0xC0001A00u);
  EXPECT_EQ(real.data->type, 0x40200000u);
  EXPECT_EQ(real.GetReal(), 0.0);
  // A real has no bit width and answers 0, unlike a one-bit net.
  EXPECT_EQ(real.GetValue(kVarWidth), 0u);
  // Supplies drive with supply strength.
  TKxVar s;
  s.DeclareSupply1(nullptr);
  EXPECT_EQ(s.name, nullptr);
  EXPECT_EQ(s.data->GetBitStrengthCode(0), 3u);
}

TEST_F(VarDeclTest, IndexMappingAndNameTexts) {
  TKxVar r;
  r.DeclareReg("r", 0, 7);
  EXPECT_EQ(r.width, 8u);
  EXPECT_NE(r.flags & kVarAscending, 0u);
  EXPECT_EQ(r.lsb, 7);
  // For an ascending range the position is offset minus index: 7 - 0 = 7 for the leftmost bit and
  // 7 - 7 = 0 for the rightmost.
  EXPECT_EQ(r.offset, 7);
  EXPECT_EQ(r.Msb(), 0);
  EXPECT_EQ(r.BitPosition(0), 7u);
  EXPECT_EQ(r.BitPosition(7), 0u);
  EXPECT_STREQ(r.GetString(kVarName, 1), "r(0,7)");
  EXPECT_STREQ(r.GetString(kVarName, 0), "r");

  TKxVar d;
  d.DeclareWire("d", 15, 8);
  // For a descending range the offset is added to the index: 8 - 8 = 0 and 15 - 8 = 7. Index 7
  // would come out as -1.
  EXPECT_EQ(d.offset, -8);
  EXPECT_EQ(d.BitPosition(8), 0u);
  EXPECT_EQ(d.BitPosition(15), 7u);
  EXPECT_EQ(static_cast<int32_t>(d.GetValue(kVarMsb)), 15);
  EXPECT_EQ(static_cast<int32_t>(d.GetValue(kVarLsb)), 8);
  EXPECT_STREQ(d.GetString(kVarName, 1), "d(15,8)");
  // An index below the range maps below bit 0: reported, bit 0 used.
  EXPECT_EQ(d.BitPosition(7), 0u);
  EXPECT_EQ(ExceptionOccurrences(kFatalBitIndexing1), 1u);
  // Past the right end of the ascending range 7 - 8 is -1 as well, but it is counted under a
  // second code, so the two directions can be told apart.
  EXPECT_EQ(r.BitPosition(8), 0u);
  EXPECT_EQ(ExceptionOccurrences(kFatalBitIndexing2), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #fault in bit indexing\n ##abort\n"), std::string::npos);

  TKxVar one;
  one.DeclareWire("w", 3, 3);
  // Equal bounds still count as a range, of one bit. Its name text shows the single index in
  // square brackets, not a pair in round ones.
  EXPECT_EQ(one.width, 1u);
  EXPECT_STREQ(one.GetString(kVarName, 1), "w[3]");
  TKxVar unnamed;
  unnamed.DeclareWire(nullptr);
  EXPECT_STREQ(unnamed.GetString(kVarName), "NONAME");
  // Without a module holding it the full name is the name alone.
  EXPECT_STREQ(r.GetString(kVarFullName, 1), "r(0,7)");
  EXPECT_STREQ(r.GetString(kVarModulePath), "");
}

TEST_F(VarDeclTest, RangedBoundsFromVariables) {
  TKxVar msb(7), lsb(-2);
  TKxVar v;
  v.DeclareWire("v", msb, lsb);
  // Both bounds belong to the range and the lower one is negative: 7 - (-2) + 1 = 10.
  EXPECT_EQ(v.width, 10u);
  EXPECT_EQ(v.lsb, -2);
  TKxVar unknown("'bx");
  TKxVar w;
  // An msb that is not a number is reported and taken as 0, so the range becomes [0:-2], which is
  // 0 - (-2) + 1 = 3 bits.
  w.DeclareReg("w", unknown, lsb);
  EXPECT_EQ(ExceptionOccurrences(kWarnInputMsbBound), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" ## msb set to 0\n"), std::string::npos);
  EXPECT_EQ(w.width, 3u);
  // A range wider than the widest value is cut to it.
  TKxVar huge;
  huge.DeclareWire("h", 2000000000, 0);
  EXPECT_EQ(huge.width, 102400u);
}

TEST_F(VarDeclTest, KindAndClassTexts) {
  TKxVar v;
  v.DeclareWire("v");
  // Kinds are set on one variable in turn, without declaring it again. 0x1E00 and 0x2200 have no
  // name of their own and get the fallback "driver?".
  struct Case {
    uint32_t kind;
    const char* name;
  } kinds[] = {{0x0000, "wire"},    {0x0C00, "trireg"},   {0x1000, "supply1"}, {0x1600, "integer"},
               {0x1C00, "realtime"}, {0x4000, "parameter"}, {0x1E00, "driver?"}, {0x2200, "driver?"}};
  for (const Case& c : kinds) {
    v.SetValue(kVarSetKind, c.kind);
    EXPECT_STREQ(v.GetString(kVarKindName), c.name);
  }
  struct Storage {
    uint32_t type;
    const char* name;
  } storages[] = {{0x10000000, "wire"},     {0x10090000, "trireg"}, {0x10190000, "tri1"},
                  {0x10200000, "variable"}, {0x10600000, "variable"}, {0x10300000, "reg"},
                  {0x10480000, "supply1"},  {0x10080000, "wire"}};
  for (const Storage& s : storages) {
    // The type word is overwritten directly, since just the text made from it is of interest. A
    // lone 0x00080000 is not enough for a trireg: 0x10090000 reads "trireg" but 0x10080000 reads
    // "wire". The word is set back to plain logic before the class texts are read.
    v.data->type = s.type;
    EXPECT_STREQ(v.GetString(kVarStorageKindName), s.name);
  }
  v.data->type = kDataLogic;
  EXPECT_STREQ(v.GetString(kVarClassName), "ulogic");
  v.flags |= kVarSigned;
  EXPECT_STREQ(v.GetString(kVarClassName), "logic");
  EXPECT_STREQ(v.GetString(kVarDirectionName), "port ?");
  v.flags |= kVarComponent | kVarInout;
  EXPECT_STREQ(v.GetString(kVarDirectionName), "component inout");
  EXPECT_STREQ(v.GetString(12345), "");
  TKxVar r("2.5");
  EXPECT_STREQ(r.GetString(kVarClassName), "double");
}

TEST_F(VarDeclTest, NotAvailableStorageAnswersQuestionMarkAndFour) {
  TKxVar v;
  v.DeclareReg("v", 3, 0);
  // Unavailable storage makes every text "?", whatever was asked. The bit answer is 4, which lies
  // outside the codes 0 to 3 used for 0, 1, x and z. A variable without storage behaves the same.
  v.data->type |= kDataNotAvailable;
  for (uint32_t what : {kVarValueText, kVarName, kVarKindName, kVarClassName})
    EXPECT_STREQ(v.GetString(what, 0x84), "?");
  EXPECT_EQ(v.GetValue(kVarBitValue, 0), 4u);
  EXPECT_EQ(v.GetValue(kVarBitWithStrength, 0), 4u);
  TKxVar bare;
  EXPECT_STREQ(bare.GetString(kVarName), "?");
  EXPECT_EQ(bare.GetValue(kVarBitValue, 0), 4u);
}

TEST_F(VarDeclTest, NumberQueriesAndDriveStrength) {
  TKxVar n;
  n.DeclareTri("n", 3, 0);
  n.SetString(kVarValueText, "4'b10xz");
  n.SetValue(kVarSetDrive, 13);
  // The low digit is the bit's code and the two digits above bit 16 the drive: 13 shows as D5 and
  // 14 as E6. Bit 3 of 10xz is 1 and bit 0 is z, hence the endings 1 and 3.
  EXPECT_EQ(n.GetValue(kVarBitWithStrength, 3), 0xD50001u);
  EXPECT_EQ(n.GetValue(kVarBitWithStrength, 0), 0xD50003u);
  n.SetValue(kVarSetDrive, 14);
  EXPECT_EQ(n.GetValue(kVarBitWithStrength, 1), 0xE60002u);
  EXPECT_EQ(n.GetValue(kVarBitValue, 2), 0u);
  // The class word joins the range and kind bits of the flags with the storage type. The top two
  // flag bits are left out.
  EXPECT_EQ(n.GetValue(kVarClassWord), 0x04000600u | 0x10010000u);
  EXPECT_EQ(n.GetValue(kVarDimensions), 0u);
  // Turning logic storage into a real.
  TKxVar p;
  p.DeclareWire("p", 31, 0);
  p.SetValue(kVarSetClass, 0x40000000);
  EXPECT_TRUE(p.data->IsReal());
  p = 2.5;
  EXPECT_EQ(p.GetReal(), 2.5);
  EXPECT_STREQ(p.GetString(kVarValueText), "2.5");
}

TEST_F(VarDeclTest, LiteralAndCopyingConstructors) {
  TKxVar minus(-5);
  // The literal is stored as its magnitude 5 with the negation still pending in the flags. Whoever
  // reads the planes directly has to take that flag into account.
  EXPECT_EQ(minus.flags, 0x98002220u);
  EXPECT_EQ(minus.data->A()[0], 5u);
  TKxVar sized("8'hA5");
  EXPECT_EQ(sized.flags, 0x90002000u);
  EXPECT_EQ(sized.width, 8u);
  TKxVar unsized("'b1x");
  EXPECT_EQ(unsized.flags, 0x90002200u);
  TKxVar text("\"hi\"");
  EXPECT_EQ(text.flags & kVarKindMask, 0x2800u);
  TKxVar real("1.25");
  EXPECT_EQ(real.flags & 0x0800FE00u, 0x08002A00u);

  TKxVar alias(sized, true);
  // With true the new variable shares the storage and does not own it, so the source has to live
  // longer than the alias.
  EXPECT_EQ(alias.data, sized.data);
  EXPECT_EQ(alias.flags & kVarOwnsData, 0u);
  TKxVar copy(minus, false);
  EXPECT_NE(copy.data, minus.data);
  // A copy gets storage of its own and settles the negation on the way: the planes hold -5 and the
  // flag is gone. Keeping the flag would negate the value twice.
  EXPECT_EQ(static_cast<int32_t>(copy.data->A()[0]), -5);
  EXPECT_EQ(copy.flags & kVarNegate, 0u);
  EXPECT_EQ(copy.GetString(kVarValueText, kFmtDecimal | kFmtDigitsOnly | kFmtSuppressZeros), std::string("-5"));

  TKxVar named("count", kVarKindInteger);
  EXPECT_EQ(named.flags, 0xD8001600u);
  EXPECT_EQ(named.width, 32u);
  // This constructor starts an integer at 0, whereas DeclareInteger leaves it at x.
  EXPECT_EQ(named.data->A()[0], 0u);
  EXPECT_EQ(named.data->B()[0], 0u);
  TKxVar plain("q", 0x0777);
  // 0x0777 is not taken over as a kind; the variable becomes a reg.
  EXPECT_EQ(plain.flags & kVarKindMask, kVarKindReg);
  EXPECT_EQ(Bits(plain), "x");
}

TEST_F(VarDeclTest, TriggerWakesRecordsAndRefusesNonEvents) {
  struct Counting : TKxProcessBase {
    int scheduled = 0;
    void Schedule() override { ++scheduled; }
  } listener;
  // The hook lambda captures nothing, so what it fills has to be static. Statics survive a
  // repeated run of the test and are therefore cleared by hand.
  static int records;
  static std::string values;
  records = 0;
  values.clear();
  gKxVarHooks.record = [](TKxVar* v) {
    ++records;
    values += Bits(*v);
  };
  TKxVar e;
  e.DeclareEvent("e");
  e.data->AddProcess(&listener);
  Counting onEdge;
  // One listener hangs on the storage and is woken by the event itself, the other on a rising edge
  // of the bit. The two together show that a trigger serves both lists.
  static_cast<TKxProcessBitEvent*>(e.data->BitEvent(kEventRising, 1, 0))->AddListener(&onEdge);
  // History has to be switched on in the storage for the record hook to be used.
  e.data->type |= kDataHistory;
  e.Trigger();
  EXPECT_EQ(listener.scheduled, 1);
  EXPECT_EQ(onEdge.scheduled, 1);
  // One trigger makes two records, first the 1 and then the 0 that ends it, which gives "10".
  EXPECT_EQ(records, 2);
  EXPECT_EQ(values, "10");
  // The recorded 0 is the value afterwards: the next trigger is an edge again.
  e.Trigger();
  EXPECT_EQ(onEdge.scheduled, 2);
  TKxVar w;
  w.DeclareWire("w");
  w.Trigger();
  EXPECT_EQ(ExceptionOccurrences(kErrEventTypeRequired), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #event type required\n ##trigger() ignored\n"), std::string::npos);
}

}  // namespace
