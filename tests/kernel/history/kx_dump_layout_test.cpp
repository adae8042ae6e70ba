#include "kernel/history/kx_dump_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel/history/kx_dump_bits.h"

using namespace Kelvox;

namespace {

TEST(HistoryLayout, ShapeByWidthAndStrength) {
  struct Case {
    int nw;
    bool strength;
    uint32_t top_mask;
    TKxDumpLayout layout;
    uint32_t width;
    uint32_t longest;  // bits of the longest value code
  };
  const Case cases[] = {
      {1, false, 0x1, TKxDumpLayout::kBits, 1, 2},
      {1, true, 0x1, TKxDumpLayout::kStrength, 1, 4},
      {1, false, 0x3, TKxDumpLayout::kLogic, 2, 6},
      {1, false, 0xFF, TKxDumpLayout::kLogic, 8, 18},
      {1, true, 0xFF, TKxDumpLayout::kStrength, 8, 32},
      {1, false, 0xFFFFFFFF, TKxDumpLayout::kLogic, 32, 66},
      {4, false, 0xFFFFFFFF, TKxDumpLayout::kLogic, 128, 258},
      {2, true, 0x1, TKxDumpLayout::kStrength, 33, 132},
      {-1, false, 0, TKxDumpLayout::kReal, 64, 64},
      // A mask that is not 2^n - 1 says nothing sure about the width.
      {1, false, 0x5, TKxDumpLayout::kLogic, 32, 66},
      {1, false, 0, TKxDumpLayout::kLogic, 32, 66},
  };
  for (const Case& c : cases) {
    const TKxDumpShape shape = DumpShapeFor(c.nw, c.strength, c.top_mask);
    EXPECT_EQ(shape.layout, c.layout) << c.nw << " " << c.strength << " " << c.top_mask;
    EXPECT_EQ(shape.width, c.width) << c.nw << " " << c.top_mask;
    EXPECT_EQ(DumpMaxValueBits(shape), c.longest) << c.nw << " " << c.top_mask;
  }
}

// A random value of the shape: runs at the top of every kind (0, 1, x, z
// above a random length), planes at random, or all one state.
std::vector<uint32_t> RandomValue(const TKxDumpShape& shape, std::mt19937_64& rng) {
  const std::size_t plane_groups = shape.layout == TKxDumpLayout::kReal ? 1 : shape.planes;
  std::vector<uint32_t> words(plane_groups * shape.nw, 0);
  const uint32_t width = shape.layout == TKxDumpLayout::kReal ? 64 : shape.width;
  const uint32_t below = static_cast<uint32_t>(rng() % (width + 1));
  const int state = static_cast<int>(rng() % 4);  // of the bits from `below` on
  const bool known = rng() % 3 == 0;
  for (std::size_t p = 0; p < plane_groups; ++p) {
    for (uint32_t i = 0; i < width; ++i) {
      bool bit = rng() & 1;
      if (i >= below) bit = p == 0 ? (state & 1) : p == 1 ? (state >> 1) : bit;
      if (p == 1 && known && shape.layout != TKxDumpLayout::kStrength) bit = false;
      if (bit) words[p * shape.nw + i / 32] |= 1u << (i % 32);
    }
  }
  return words;
}

// Values written one after another at odd bit positions come back as they
// went in, take the bits they were measured at, and leave their neighbours
// alone, in every layout and for values trimmed or not.
TEST(HistoryLayout, ValuesRoundTripInTheStream) {
  struct Case {
    int nw;
    bool strength;
    uint32_t top_mask;
  };
  const Case cases[] = {{1, false, 0x1}, {1, true, 0x1},      {1, false, 0x3}, {1, false, 0xFF},
                        {1, true, 0xFF}, {1, false, 0x1FFFF}, {1, false, ~0u}, {2, false, 0x1},
                        {2, false, ~0u}, {4, false, ~0u},     {4, true, 0x7},  {-1, false, 0},
                        {3200, false, ~0u}};
  std::mt19937_64 rng(8);
  for (const Case& c : cases) {
    const TKxDumpShape shape = DumpShapeFor(c.nw, c.strength, c.top_mask);
    const int count = c.nw > 100 ? 12 : 300;
    std::vector<std::vector<uint32_t>> values;
    std::vector<bool> two_state;
    std::vector<uint64_t> positions;
    std::vector<unsigned char> area(static_cast<std::size_t>(count) * (DumpMaxValueBits(shape) + 16) / 8 + 64,
                                    0xA5);
    uint64_t pos = 3;
    for (int i = 0; i < count; ++i) {
      std::vector<uint32_t> words = RandomValue(shape, rng);
      const bool two = shape.layout == TKxDumpLayout::kBits && DumpKnownValue(shape, words.data() + 1);
      const uint32_t* b = shape.layout == TKxDumpLayout::kLogic || shape.layout == TKxDumpLayout::kBits
                              ? words.data() + shape.nw
                              : nullptr;
      const TKxDumpValueCode code = DumpMeasureValue(shape, words.data(), b, two);
      ASSERT_LE(code.bits, DumpMaxValueBits(shape));
      DumpPutValue(shape, code, area.data(), pos, words.data(), b);
      ASSERT_EQ(DumpValueLength(shape, area.data(), pos, two), code.bits)
          << c.nw << " " << c.top_mask << " " << i;
      positions.push_back(pos);
      values.push_back(std::move(words));
      two_state.push_back(two);
      pos += code.bits + rng() % 3;  // gaps of 0 to 2 bits keep what they held
    }
    const std::size_t used = (pos + 7) / 8;
    for (int i = 0; i < count; ++i) {
      std::vector<uint32_t> words(values[i].size(), 0xDEADBEEF);
      DumpGetValue(shape, area.data(), positions[i], two_state[i], words.data());
      ASSERT_EQ(words, values[i]) << c.nw << " " << c.top_mask << " value " << i;
      if (!DumpNarrowLogic(shape)) continue;
      // Short vectors read as one word per plane, as the walks that take
      // them as numbers read them.
      uint64_t a = 0, b = 0;
      DumpGetNarrow(shape, area.data(), positions[i], a, b);
      const auto low64 = [&](std::size_t plane) {
        const uint32_t* w = values[i].data() + plane * shape.nw;
        return w[0] | (shape.nw > 1 ? uint64_t{w[1]} << 32 : 0);
      };
      ASSERT_EQ(a, low64(0)) << c.nw << " " << c.top_mask << " narrow value " << i;
      ASSERT_EQ(b, low64(1)) << c.nw << " " << c.top_mask << " narrow value " << i;
    }
    for (std::size_t b = used + 8; b < area.size(); ++b) ASSERT_EQ(area[b], 0xA5) << "byte " << b;
  }
}

// A wide value whose upper bits repeat one state costs the bits below the
// run, not its width.
TEST(HistoryLayout, ShortValuesOfWideRegistersStayShort) {
  const TKxDumpShape shape = DumpShapeFor(3200, false, ~0u);
  std::vector<uint32_t> words(2 * 3200, 0);
  words[0] = 1;  // "b1": 1, then zeros
  EXPECT_LE(DumpMeasureValue(shape, words.data(), words.data() + 3200, false).bits, 24u);
  for (uint32_t i = 3200; i < 6400; ++i) words[i] = ~0u;  // "bx": all x
  words[0] = 0;
  EXPECT_LE(DumpMeasureValue(shape, words.data(), words.data() + 3200, false).bits, 24u);
}

TEST(HistoryBits, DistancesRoundTrip) {
  std::vector<unsigned char> area(4096, 0);
  std::mt19937_64 rng(3);
  for (unsigned k = 0; k <= kDumpMaxRice; ++k) {
    uint64_t pos = k % 7;
    std::vector<std::pair<uint64_t, uint64_t>> written;
    for (int i = 0; i < 60; ++i) {
      const unsigned e = static_cast<unsigned>(rng() % 64);
      const uint64_t d = i < 3 ? (uint64_t{kDumpUnaryLimit} << k) - 1 + i : (rng() >> (63 - e)) >> 1;
      const unsigned bits = DumpPutDistance(area.data(), pos, d, k);
      ASSERT_EQ(bits, DumpDistanceBits(d, k));
      written.emplace_back(pos, d);
      pos += bits;
      ASSERT_LT(pos / 8 + kDumpBitSlack, area.size());
    }
    for (const auto& [at, d] : written) {
      uint64_t got = 0;
      ASSERT_EQ(DumpGetDistance(area.data(), at, k, got), DumpDistanceBits(d, k));
      ASSERT_EQ(got, d) << "k " << k;
    }
  }
}

}  // namespace
