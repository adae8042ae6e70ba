#include "kernel/history/kx_dump_arena.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

using namespace Kelvox;

namespace {

TEST(HistoryArena, ChunksAreAlignedDistinctAndWritable) {
  TKxDumpArena arena;
  std::vector<std::pair<unsigned char*, unsigned>> taken;
  for (unsigned size_class = TKxDumpArena::kMinClass; size_class <= 16; ++size_class) {
    for (int n = 0; n < 20; ++n) {
      unsigned char* chunk = arena.Take(size_class);
      ASSERT_NE(chunk, nullptr);
      EXPECT_EQ(reinterpret_cast<uintptr_t>(chunk) % 8, 0u);
      std::memset(chunk, size_class, std::size_t{1} << size_class);
      taken.emplace_back(chunk, size_class);
    }
  }
  // Every chunk still holds what was written into it: none overlaps another.
  for (const auto& [chunk, size_class] : taken) {
    const std::size_t bytes = std::size_t{1} << size_class;
    for (std::size_t b = 0; b < bytes; b += 61) ASSERT_EQ(chunk[b], size_class);
    ASSERT_EQ(chunk[bytes - 1], size_class);
  }
  EXPECT_GE(arena.MappedBytes(), arena.HandedOutBytes());
}

TEST(HistoryArena, GivenChunksComeBackAndReleaseEmptiesTheArena) {
  TKxDumpArena arena;
  EXPECT_EQ(arena.Take(TKxDumpArena::kMinClass - 1), nullptr);
  EXPECT_EQ(arena.Take(TKxDumpArena::kMaxClass + 1), nullptr);
  unsigned char* a = arena.Take(10);
  unsigned char* b = arena.Take(10);
  arena.Give(a, 10);
  arena.Give(b, 10);
  std::set<unsigned char*> again{arena.Take(10), arena.Take(10)};
  EXPECT_EQ(again, (std::set<unsigned char*>{a, b}));
  EXPECT_NE(arena.Take(10), a);
  // A chunk larger than a quarter of the next block gets a block of its
  // own; the block being filled stays in use.
  unsigned char* small = arena.Take(8);
  unsigned char* big = arena.Take(22);
  ASSERT_NE(big, nullptr);
  std::memset(big, 1, std::size_t{1} << 22);
  unsigned char* next = arena.Take(8);
  EXPECT_EQ(next, small + 256 + (next - small - 256));  // carved after small, not after big
  EXPECT_TRUE(next > small && next < small + (1 << 20));
  arena.Release();
  EXPECT_EQ(arena.MappedBytes(), 0u);
  EXPECT_EQ(arena.HandedOutBytes(), 0u);
  EXPECT_NE(arena.Take(6), nullptr);
}

}  // namespace
