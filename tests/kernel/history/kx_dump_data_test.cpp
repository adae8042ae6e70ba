#include "kernel/history/kx_dump_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/values/kx_data.h"

using namespace Kelvox;

namespace {

using Words = std::vector<uint32_t>;

constexpr uint32_t kReg = kDataLogic | kKindReg;
constexpr uint32_t kTri = kDataLogic | kKindTri;  // a net with strengths

Words PlaneOf(const uint32_t* p, uint32_t words) { return Words(p, p + words); }

// A value of the type and width with random planes (top words masked as
// every writer leaves them).
void Randomize(TKxData& value, std::mt19937& rng) {
  Words a(value.Words()), b(value.Words());
  for (uint32_t& w : a) w = rng();
  for (uint32_t& w : b) w = rng() & rng();
  value.SetPlanes(a.data(), b.data());
  if (!value.HasStrength()) return;
  for (uint32_t w = 0; w < value.Words(); ++w) {
    value.S0()[w] = rng();
    value.S1()[w] = rng();
  }
  value.S0()[value.Words() - 1] &= MwTopMask(value.Width());
  value.S1()[value.Words() - 1] &= MwTopMask(value.Width());
}

// A record takes a value's planes and gives them back, with strengths when
// it keeps them, at every word count.
TEST(HistoryRecord, PlanesGoInAndComeBack) {
  std::mt19937 rng(41);
  for (uint32_t width : {1u, 8u, 32u, 33u, 100u}) {
    for (bool strength : {false, true}) {
      const int nw = static_cast<int>(MwWordCount(width));
      const uint32_t type = strength ? kTri : kReg;
      TKxData value(type, width), back(type, width);
      Randomize(value, rng);
      back.Fill(7);
      back.SetStrengthPlanes(false, false);
      Words planes(4 * static_cast<std::size_t>(nw), 0xA5A5A5A5u);
      if (strength) {
        TKxDumpDataStr record(planes.data());
        record.Assign(nw, value);
        EXPECT_EQ(PlaneOf(record.S0(nw), nw), PlaneOf(value.S0(), nw)) << width;
        EXPECT_EQ(PlaneOf(record.S1(nw), nw), PlaneOf(value.S1(), nw)) << width;
        record.Extract(nw, back);
        EXPECT_EQ(PlaneOf(back.S0(), nw), PlaneOf(value.S0(), nw)) << width;
        EXPECT_EQ(PlaneOf(back.S1(), nw), PlaneOf(value.S1(), nw)) << width;
      } else {
        TKxDumpData record(planes.data());
        record.Assign(nw, value);
        record.Extract(nw, back);
        // A record without strengths is two planes: the words behind it stay.
        EXPECT_EQ(planes[2 * nw], 0xA5A5A5A5u) << width;
      }
      const TKxDumpData record(planes.data());
      EXPECT_EQ(PlaneOf(record.A(), nw), PlaneOf(value.A(), nw)) << width << " " << strength;
      EXPECT_EQ(PlaneOf(record.B(nw), nw), PlaneOf(value.B(), nw)) << width << " " << strength;
      EXPECT_EQ(PlaneOf(back.A(), nw), PlaneOf(value.A(), nw)) << width << " " << strength;
      EXPECT_EQ(PlaneOf(back.B(), nw), PlaneOf(value.B(), nw)) << width << " " << strength;
    }
  }
}

// A value narrower than its record reads 0 above its own words, a wider
// one gives only the record's words; a record is not extracted into a
// value of another word count.
TEST(HistoryRecord, ValuesOfAnotherWidth) {
  const uint32_t ones[4] = {~0u, ~0u, ~0u, ~0u};
  TKxData narrow(kReg, 40), wide(kReg, 100);
  narrow.SetPlanes(ones, ones);
  wide.SetPlanes(ones, ones);
  Words planes(6, 0x5A5A5A5Au);
  TKxDumpData record(planes.data());
  record.Assign(3, narrow);
  EXPECT_EQ(planes, (Words{~0u, 0xFF, 0, ~0u, 0xFF, 0}));
  std::fill(planes.begin(), planes.end(), 0x5A5A5A5Au);
  record.Assign(3, wide);
  EXPECT_EQ(planes, (Words{~0u, ~0u, ~0u, ~0u, ~0u, ~0u}));

  const uint32_t zeros[4] = {};
  record.Assign(3, narrow);
  wide.SetPlanes(zeros, zeros);
  record.Extract(3, wide);  // 4 words: left alone
  EXPECT_EQ(PlaneOf(wide.A(), 4), (Words{0, 0, 0, 0}));
}

// The unknown start of a history: x for a variable, z for a net, over the
// width only; strengths 0; 0.0 for a real.
TEST(HistoryRecord, UnknownValues) {
  struct Case {
    bool is_variable;
    int nw;
    uint32_t top_mask;
    Words planes;
  };
  const Case cases[] = {
      {true, 1, 0x1, {0, 0x1}},
      {false, 1, 0xF, {0xF, 0xF}},
      {true, 2, 0xFF, {0, 0, ~0u, 0xFF}},
      {false, 2, 0xFFFFFFFF, {~0u, ~0u, ~0u, ~0u}},
  };
  for (const Case& c : cases) {
    Words planes(2 * static_cast<std::size_t>(c.nw), 0x12345678u);
    TKxDumpData(planes.data()).SetUnknown(c.is_variable, c.nw, c.top_mask);
    EXPECT_EQ(planes, c.planes) << c.is_variable << " " << c.nw;

    Words with_strength(4 * static_cast<std::size_t>(c.nw), 0x12345678u);
    TKxDumpDataStr(with_strength.data()).SetUnknown(c.is_variable, c.nw, c.top_mask);
    Words expected = c.planes;
    expected.resize(with_strength.size(), 0);
    EXPECT_EQ(with_strength, expected) << c.is_variable << " " << c.nw;
  }
  uint32_t real[2] = {1, 2};
  TKxDumpData(real).SetUnknown(true, kRealWords, 0);
  EXPECT_EQ(TKxDumpData(real).Real(), 0.0);
}

// A value whose class does not fit the record is recorded as unknown (x,
// no strength) in a logic record and as 0.0 in a real one.
TEST(HistoryRecord, ValuesOfTheOtherClass) {
  TKxData real(kDataDouble | kKindVariable, 0), logic(kReg, 4);
  real.SetRealSlot(0, 2.5);
  const uint32_t five = 5;
  logic.SetPlanes(&five, nullptr);

  uint32_t words[2] = {7, 7};
  TKxDumpData record(words);
  record.Assign(kRealWords, real);
  EXPECT_EQ(record.Real(), 2.5);
  record.Assign(kRealWords, logic);
  EXPECT_EQ(record.Real(), 0.0);

  Words planes(4, 0x77777777u);
  TKxDumpDataStr(planes.data()).Assign(1, real);
  TKxData back(kTri, 4);
  TKxDumpDataStr(planes.data()).Extract(1, back);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(back.GetBit(i), 2u) << i;  // x
  EXPECT_EQ(planes[2], 0u);
  EXPECT_EQ(planes[3], 0u);
}

}  // namespace
