#include "kernel/values/kx_data.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/values/kx_sim_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class DataValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
  }
  TKelvox kernel{KelvoxTest::CaptureSink, true};
};

// Bit characters most significant first, from GetBit: 0 1 x z.
std::string Bits(const TKxData& d) {
  std::string s;
  for (uint32_t i = d.Width(); i-- > 0;) s += "01xz?"[d.GetBit(i)];
  return s;
}

TEST_F(DataValueTest, PlaneLayoutAndTopWordMasking) {
  const uint32_t ones[2] = {~0u, ~0u};
  struct Case {
    uint32_t width;
    uint32_t words;
    uint32_t top;
  } cases[] = {{32, 1, 0xFFFFFFFF}, {33, 2, 0x1}, {40, 2, 0xFF}, {0, 1, 0xFFFFFFFF}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    TKxData d(kDataLogic, c.width);
    EXPECT_EQ(d.Words(), c.words);
    d.SetPlanes(ones, ones);
    EXPECT_EQ(d.A()[c.words - 1], c.top);
    EXPECT_EQ(d.B()[c.words - 1], c.top);
    d.Fill(7);
    EXPECT_EQ(d.A()[0], 0xFFFFFFFFu);
    EXPECT_EQ(d.A()[c.words - 1], c.top);
    EXPECT_EQ(d.S0()[0], 0u);
  }
  // Bit 32 of a 33-bit value is bit 0 of word 1.
  TKxData d(kDataLogic, 33);
  const uint32_t a[2] = {0, 1};
  d.SetPlanes(a, nullptr);
  EXPECT_EQ(d.GetBit(32), 1u);
  EXPECT_EQ(d.GetBit(31), 0u);
  EXPECT_EQ(d.B()[1], 0u);
  // Fill over a part of the width leaves no bit set above that part.
  d.Fill(4);
  d.Fill(6, 5);
  EXPECT_EQ(Bits(d).substr(28), "xxxxx");
  EXPECT_EQ(d.B()[0], 0x1Fu);
}

// A writer that sets all four planes of a narrow value at once (the VCD
// reader) takes them from InPlacePlanes: they must be the value's own A, B,
// S0 and S1, one after another; no other value hands any out.
TEST_F(DataValueTest, InPlacePlanesAreTheValuesOwn) {
  for (uint32_t width : {1u, 8u, 32u}) {
    TKxData d(kDataLogic | kKindTri, width);
    uint32_t* planes = d.InPlacePlanes();
    ASSERT_NE(planes, nullptr) << width;
    EXPECT_EQ(planes, d.A());
    EXPECT_EQ(planes + 1, d.B());
    EXPECT_EQ(planes + 2, d.S0());
    EXPECT_EQ(planes + 3, d.S1());
  }
  TKxData wide(kDataLogic, 33);
  TKxData real(kDataDouble | kKindVariable, 0);
  TKxData temporary(kDataLogic | kDataTemporary, 8);
  EXPECT_EQ(wide.InPlacePlanes(), nullptr);
  EXPECT_EQ(real.InPlacePlanes(), nullptr);
  EXPECT_EQ(temporary.InPlacePlanes(), nullptr);
}

TEST_F(DataValueTest, InitialValuesByKind) {
  struct Case {
    uint32_t type;
    const char* bits;
  } cases[] = {
      {kDataLogic | kKindReg, "xxxx"},      {kDataLogic | kKindVariable, "xxxx"}, {kDataLogic | kKindWire, "zzzz"},
      {kDataLogic | kKindWor, "zzzz"},      {kDataLogic | kKindEvent, "0000"},    {kDataLogic | kKindSupply0, "zzzz"},
  };
  for (const Case& c : cases) {
    TKxSimData d(c.type, 4);
    EXPECT_EQ(Bits(d), c.bits) << std::hex << c.type;
  }
  TKxSimData real(kDataDouble | kKindVariable, 1);
  EXPECT_EQ(real.RealSlot(0), 0.0);
  EXPECT_EQ(real.RealSlot(1), 0.0);
  // A variable's previous value starts x as well, a net's z.
  TKxSimData reg(kDataLogic | kKindReg, 40);
  EXPECT_EQ(reg.S0()[1], 0u);
  EXPECT_EQ(reg.S1()[1], 0xFFu);
  // Reset clears the status flags but keeps the history marker.
  reg.type |= kDataNotAvailable | kDataChangedMark | kDataHistory;
  reg.Reset();
  EXPECT_EQ(reg.type & (kDataNotAvailable | kDataChangedMark), 0u);
  EXPECT_NE(reg.type & kDataHistory, 0u);
}

TEST_F(DataValueTest, BitQueriesFollowTheEncodingAndStrengths) {
  TKxData d(kDataLogic | kKindTri, 4);
  const uint32_t a = 0b1010, b = 0b1100;  // z x 1 0
  d.SetPlanes(&a, &b);
  EXPECT_EQ(Bits(d), "zx10");
  d.S0()[0] = 0b0001;  // strength codes, bits 3..0: weak, pull, strong, supply
  d.S1()[0] = 0b0011;
  d.S0()[0] |= 0b0100;
  EXPECT_EQ(d.GetBitWithStrength(0), 0xF70000u | 0);
  EXPECT_EQ(d.GetBitWithStrength(1), 0xE60000u | 1);
  EXPECT_EQ(d.GetBitWithStrength(2), 0xD50000u | 2);
  EXPECT_EQ(d.GetBitWithStrength(3), 0xB30000u | 3);
  // Without wired kind bits every bit is strong.
  TKxData plain(kDataLogic | kKindReg, 4);
  plain.SetPlanes(&a, &b);
  plain.S0()[0] = plain.S1()[0] = 0;
  EXPECT_EQ(plain.GetBitWithStrength(1), 0xE60000u | 1);
  // Outside the width a bit reads x; a value not available reads 4.
  EXPECT_EQ(plain.GetBit(4), 2u);
  plain.type |= kDataNotAvailable;
  EXPECT_EQ(plain.GetBit(0), 4u);
}

TEST_F(DataValueTest, CopyPlanesReportsChangesIncludingStrengthOnly) {
  TKxPlaneSet from(40), to(40);
  from.SetAllHighZ();
  to.SetAllHighZ();
  EXPECT_FALSE(to.CopyPlanes(from));
  from.Plane(2)[1] = 0x80;  // strength of bit 39 only
  EXPECT_TRUE(to.CopyPlanes(from));
  EXPECT_EQ(to.Plane(2)[1], 0x80u);
  EXPECT_FALSE(to.CopyPlanes(from));
  // Into a net's own value.
  TKxSimData net(kDataLogic | kKindWor, 40);
  EXPECT_TRUE(net.CopyPlanes(from));
  EXPECT_EQ(net.S0()[1], 0x80u);
  EXPECT_FALSE(net.CopyPlanes(from));
  from.SetAllHighZ();
  EXPECT_TRUE(net.CopyPlanes(from));
  EXPECT_EQ(net.S0()[1], 0u);
}

// A wide value makes its S0 and S1 planes only when something asks for
// them; every writer before that must leave the same four planes as on a
// value that had them all along.
TEST_F(DataValueTest, WidePlanesMadeLateReadAsIfKeptAllAlong) {
  using TWrite = void (*)(TKxData&, const TKxData&);
  const struct {
    const char* what;
    TWrite write;
  } cases[] = {
      {"reset", [](TKxData& d, const TKxData&) { d.Reset(); }},
      {"strength", [](TKxData& d, const TKxData&) { d.SetStrengthPlanes(false, true); }},
      {"fill", [](TKxData& d, const TKxData&) { d.Fill(7); }},
      {"fill part", [](TKxData& d, const TKxData&) { d.Fill(6, 40); }},
      {"copy", [](TKxData& d, const TKxData& other) { EXPECT_TRUE(d.CopyPlanes(other)); }},
  };
  const uint32_t a[3] = {0x12345678, 0x9ABCDEF0, 0x1F};
  const uint32_t b[3] = {0x0F0F0F0F, 0, 0x3};
  for (uint32_t kind : {kKindReg, kKindWire, kKindEvent}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " kind " + std::to_string(kind));
      TKxSimData early(kDataLogic | kind, 70), late(kDataLogic | kind, 70), other(kDataLogic | kind, 70);
      early.S0();  // made now
      other.SetPlanes(a, b);
      other.SetStrengthPlanes(true, false);
      for (TKxData* d : {&early, &late}) {
        d->SetPlanes(b, a);
        d->SetStrengthPlanes(false, false);
        c.write(*d, other);
      }
      for (uint32_t i = 0; i < 70; ++i)
        EXPECT_EQ(late.GetBitStrengthCode(i), early.GetBitStrengthCode(i)) << i;
      EXPECT_FALSE(early.CopyPlanes(late)) << "the planes differ";
      EXPECT_FALSE(late.CopyPlanes(early)) << "the planes differ";
    }
  }
}

TEST_F(DataValueTest, ToSignedInt) {
  struct Case {
    uint32_t width;
    uint32_t a0, a1, b0;
    bool fails;
    int32_t value;
  } cases[] = {
      {8, 0xFF, 0, 0, false, -1},
      {8, 0x7F, 0, 0, false, 127},
      {8, 0x0F, 0, 0x01, true, 0},                // an x bit
      {32, 0x80000000, 0, 0, false, INT32_MIN},
      {40, 0x80000000, 0, 0, true, 0},           // 2^31 does not fit
      {64, 0x90000000, 0, 0, true, 0},           // neither does a larger magnitude
      {64, 0xFFFFFFFE, 0xFFFFFFFF, 0, false, -2},
      {64, 5, 1, 0, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    uint32_t a[2] = {c.a0, c.a1};
    const uint32_t b[2] = {c.b0, 0};
    TKxData d(kDataLogic, c.width);
    d.SetPlanes(a, b);
    int32_t out = 12345;
    EXPECT_EQ(d.ToSignedInt(out), c.fails);
    if (!c.fails) {
      EXPECT_EQ(out, c.value);
    }
  }
}

TEST_F(DataValueTest, LiteralConversion) {
  struct Case {
    const char* text;
    bool keepNegative;
    uint32_t flags;
    uint32_t width;
    const char* bits;  // low bits of the value, most significant first
  } cases[] = {
      {"4'sb1x01", false, 0x08000000, 4, "1x01"},
      {"'bx", false, 0x200, 32, "xxxx"},
      {"8'hf0", false, 0, 8, "11110000"},
      {"12", false, 0x08000200, 32, "1100"},
      {"-3", true, 0x08000220, 32, "0011"},
      {"-3", false, 0x08000200, 32, "1101"},
      {"4'dx", false, 0, 4, "xxxx"},
      {"8'dz", false, 0, 8, "zzzz"},
      {"-4'sd3", false, 0x08000000, 4, "1101"},
      {"ab", false, 0x800, 16, "0110000101100010"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TKxData d;
    EXPECT_EQ(d.FromLiteral(c.text, c.keepNegative), c.flags);
    ASSERT_TRUE(d.IsLogic());
    EXPECT_EQ(d.Width(), c.width);
    const std::string bits = Bits(d);
    EXPECT_EQ(bits.substr(bits.size() - std::strlen(c.bits)), c.bits);
  }
  TKxData real;
  EXPECT_EQ(real.FromLiteral("2.5e1", false), 0x08000A00u);
  EXPECT_EQ(real.type, kDataDouble);
  EXPECT_EQ(real.RealValue(), 25.0);
  // A logic value can become a real and back without losing its storage.
  TKxData wide;
  wide.FromLiteral("'h123456789", false);
  EXPECT_EQ(wide.Width(), 36u);
  wide.FromLiteral("1.5", false);
  EXPECT_EQ(wide.RealValue(), 1.5);
  wide.FromLiteral("8'h5a", false);
  EXPECT_EQ(wide.A()[0], 0x5Au);
}

TEST_F(DataValueTest, ResizeChangeToRealAndUnknownClass) {
  TKxData d(kDataLogic, 100);
  const uint32_t* block = d.A();
  d.Resize(70);  // fits the block already held
  EXPECT_EQ(d.A(), block);
  EXPECT_EQ(d.Words(), 3u);
  d.Resize(8);
  d.A()[0] = 0x12;
  EXPECT_EQ(d.Words(), 1u);
  d.ChangeToReal();
  EXPECT_TRUE(d.IsReal());
  EXPECT_EQ(d.Width(), 0u);
  EXPECT_EQ(d.A(), nullptr);
  d.SetRealSlot(0, 2.5);
  EXPECT_EQ(d.RealValue(), 2.5);

  TKxData odd(0x00200000, 8);
  EXPECT_TRUE(odd.IsLogic());
  EXPECT_EQ(ExceptionOccurrences(kErrUnknownDataType), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #unknown data type\n ##forced to bitvector\n"), std::string::npos);
}

TEST_F(DataValueTest, RealPrecisionsKeepTheirSlots) {
  TKxData single(kDataSingle, 1), dbl(kDataDouble, 1), ext(kDataExtended, 1);
  for (TKxData* d : {&single, &dbl, &ext}) {
    d->Reset();
    d->SetRealSlot(0, 1.0L / 3);
    d->SetRealSlot(1, -2.0);
    EXPECT_EQ(d->RealSlot(1), -2.0);
  }
  EXPECT_EQ(single.RealValue(), static_cast<double>(1.0f / 3));
  EXPECT_EQ(dbl.RealValue(), 1.0 / 3);
  EXPECT_EQ(ext.ExtendedSlot(0), 1.0L / 3);
}

// One object goes through every layout, as the pools reuse them: what a
// layout left behind must not pass for the next one's pointers.
TEST_F(DataValueTest, ReshapeThroughEveryLayoutKeepsEachOnesValue) {
  TKxData d(kDataLogic, 8);
  d.A()[0] = d.B()[0] = d.S0()[0] = d.S1()[0] = 0xFFFFFFFFu;
  struct Step {
    uint32_t type;
    uint32_t width;
  };
  const Step steps[] = {{kDataExtended, 0},           {kDataLogic, 100},
                        {kDataExtended, 0},           {kDataTemporary | kDataDouble, 64},
                        {kDataExtended, 0},           {kDataDouble, 0},
                        {kDataLogic | kKindReg, 40},  {kDataTemporary | kDataExtended, 8},
                        {kDataLogic, 1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.type);
    d.Reshape(step.type, step.width);
    if (d.IsTemporary()) {
      d.SetTemporaryReal(1.0L / 3);
      const long double third = 1.0L / 3;
      EXPECT_EQ(d.TemporaryReal(), (step.type & kDataDouble) ? static_cast<double>(third) : third);
      EXPECT_NE(d.A(), nullptr);
    } else if (d.IsReal()) {
      EXPECT_EQ(d.ExtendedSlot(0), 0.0L);
      d.SetRealSlot(1, 0.25L);
      EXPECT_EQ(d.RealSlot(1), 0.25);
    } else {
      d.Reset();
      EXPECT_EQ(d.GetBit(d.Width() - 1), (step.type & kKindReg) ? 2u : 3u);
      EXPECT_EQ(d.GetBitStrengthCode(d.Width() - 1), (step.type & kKindReg) ? 2u : 3u);
    }
  }
}

TEST_F(DataValueTest, ArrayResetDropsElementsButKeepsIndexZeroOfInnerArrays) {
  TKxData one(kDataLogic | 1, 8, 7, 0);
  EXPECT_EQ(one.LowerBound(), 0);
  EXPECT_EQ(one.UpperBound(), 7);
  EXPECT_EQ(one.type & kDataAscending, 0u);
  one.Elements()->emplace(3, new TKxData(kDataLogic, 8));
  one.Elements()->emplace(5, nullptr);
  one.ArrayIndices()->push_back(3);
  one.Reset();
  EXPECT_TRUE(one.Elements()->empty());
  EXPECT_TRUE(one.ArrayIndices()->empty());
  EXPECT_EQ(ExceptionOccurrences(kFatalArrayData), 1u);

  TKxData two(kDataLogic | 2, 8, 0, 3);
  EXPECT_NE(two.type & kDataAscending, 0u);
  two.Elements()->emplace(0, new TKxData(kDataLogic | 1, 8, 0, 1));
  two.Elements()->emplace(1, new TKxData(kDataLogic | 1, 8, 0, 1));
  two.Reset();
  ASSERT_EQ(two.Elements()->size(), 1u);
  EXPECT_EQ(two.Elements()->begin()->first, 0);
}

TEST_F(DataValueTest, PlainValueRefusesProcesses) {
  TKxData d(kDataLogic, 1);
  d.AddProcess(nullptr);
  EXPECT_EQ(ExceptionOccurrences(kFatalIllegalCall), 1u);
  EXPECT_NE(KelvoxTest::CapturedText().find(" #illegal call\n ##ignored\n"), std::string::npos);
  EXPECT_EQ(d.BitEvent(0x2000, 1, 0), nullptr);
  EXPECT_TRUE(d.Detach(nullptr));
}

}  // namespace
