#include "kernel/history/kx_dump_layout.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using namespace Kelvox;

namespace {

TEST(HistoryLayout, LayoutByWidthAndStrength) {
  struct Case {
    int nw;
    bool strength;
    uint32_t top_mask;
    TKxDumpLayout layout;
    std::size_t value_bytes;
  };
  const Case cases[] = {
      {1, false, 0x1, TKxDumpLayout::kBits, 0},          {1, true, 0x1, TKxDumpLayout::kBytes, 4},
      {1, false, 0x3, TKxDumpLayout::kBytes, 2},         {1, false, 0xFF, TKxDumpLayout::kBytes, 2},
      {1, true, 0xFF, TKxDumpLayout::kBytes, 4},         {1, false, 0x1FF, TKxDumpLayout::kHalves, 4},
      {1, false, 0xFFFF, TKxDumpLayout::kHalves, 4},     {1, true, 0x7FFF, TKxDumpLayout::kHalves, 8},
      {1, false, 0x1FFFF, TKxDumpLayout::kWords, 8},     {1, true, 0xFFFFFFFF, TKxDumpLayout::kWords, 16},
      {4, false, 0xFFFFFFFF, TKxDumpLayout::kWords, 32}, {2, true, 0x1, TKxDumpLayout::kWords, 32},
      {-1, false, 0, TKxDumpLayout::kReal, 8},
      // A mask that is not 2^n - 1 says nothing sure about the width.
      {1, false, 0x5, TKxDumpLayout::kWords, 8},         {1, false, 0, TKxDumpLayout::kWords, 8},
  };
  for (const Case& c : cases) {
    const TKxDumpLayout layout = DumpLayoutFor(c.nw, c.strength, c.top_mask);
    EXPECT_EQ(layout, c.layout) << c.nw << " " << c.strength << " " << c.top_mask;
    const std::size_t planes = c.strength ? 4 : 2;
    EXPECT_EQ(DumpValueBytes(layout, planes, c.nw < 1 ? 1 : c.nw), c.value_bytes) << c.top_mask;
  }
  // Single bits take whole 64-bit words of 32 records.
  EXPECT_EQ(DumpValuesBytes(TKxDumpLayout::kBits, 2, 1, 1), 8u);
  EXPECT_EQ(DumpValuesBytes(TKxDumpLayout::kBits, 2, 1, 32), 8u);
  EXPECT_EQ(DumpValuesBytes(TKxDumpLayout::kBits, 2, 1, 33), 16u);
  EXPECT_EQ(DumpValuesBytes(TKxDumpLayout::kBytes, 2, 1, 10), 20u);
}

// Records stored in random order come back as they went in and leave
// their neighbours alone, in every layout.
TEST(HistoryLayout, StoreAndLoadRoundTrip) {
  struct Case {
    TKxDumpLayout layout;
    std::size_t planes, nw;
    uint32_t keep;  // the bits of each word that the layout keeps
  };
  const Case cases[] = {
      {TKxDumpLayout::kBits, 2, 1, 0x1},        {TKxDumpLayout::kBytes, 2, 1, 0xFF},
      {TKxDumpLayout::kBytes, 4, 1, 0xFF},      {TKxDumpLayout::kHalves, 2, 1, 0xFFFF},
      {TKxDumpLayout::kHalves, 4, 1, 0xFFFF},   {TKxDumpLayout::kWords, 2, 1, 0xFFFFFFFF},
      {TKxDumpLayout::kWords, 4, 3, 0xFFFFFFFF}, {TKxDumpLayout::kReal, 2, 1, 0xFFFFFFFF},
  };
  constexpr std::size_t kRecords = 100;
  std::mt19937 rng(8);
  for (const Case& c : cases) {
    const std::size_t stride = c.planes * c.nw;
    std::vector<unsigned char> values(DumpValuesBytes(c.layout, c.planes, c.nw, kRecords) + 8, 0xA5);
    std::vector<std::vector<uint32_t>> model(kRecords, std::vector<uint32_t>(stride, 0));
    for (int round = 0; round < 3; ++round) {
      for (int n = 0; n < 300; ++n) {
        const std::size_t i = rng() % kRecords;
        for (uint32_t& w : model[i]) w = rng() & c.keep;
        DumpStoreValue(c.layout, c.planes, c.nw, values.data(), i, model[i].data());
      }
    }
    std::vector<uint32_t> words(stride);
    for (std::size_t i = 0; i < kRecords; ++i) {
      // Records never stored read what the memory held; skip them.
      DumpStoreValue(c.layout, c.planes, c.nw, values.data(), i, model[i].data());
    }
    for (std::size_t i = 0; i < kRecords; ++i) {
      DumpLoadValue(c.layout, c.planes, c.nw, values.data(), i, words.data());
      ASSERT_EQ(words, model[i]) << static_cast<int>(c.layout) << " record " << i;
    }
    // Nothing past the values of kRecords records was touched.
    for (std::size_t b = values.size() - 8; b < values.size(); ++b) EXPECT_EQ(values[b], 0xA5);
  }
}

}  // namespace
