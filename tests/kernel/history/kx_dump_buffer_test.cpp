#include "kernel/history/kx_dump_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "tests/kernel/history/dump_walk_model.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

std::unique_ptr<TKxDumpBuffer> MakeBuffer(const std::vector<uint64_t>& times) {
  auto buffer = std::make_unique<TKxDumpBuffer>(1, false, true, 1);
  for (std::size_t i = 0; i < times.size(); ++i)
    buffer->AppendLogic(times[i], static_cast<uint32_t>(i & 1), 0);
  return buffer;
}

void ExpectMatchesWalk(const TKxDumpBuffer& buffer, const std::vector<uint64_t>& times, uint64_t t) {
  EXPECT_EQ(buffer.RecordAt(t), LinearRecordAt(times, t)) << "RecordAt " << t;
  EXPECT_EQ(buffer.NearestTo(t), LinearNearest(times, t)) << "NearestTo " << t;
  EXPECT_EQ(buffer.WalkStart(t), LinearWalkStart(times, t)) << "WalkStart " << t;
  uint64_t time = 0;
  EXPECT_EQ(buffer.NearestTime(t, time), LinearNearest(times, t)) << "NearestTime " << t;
}

TEST(HistoryBuffer, LookupsOnSmallHistories) {
  struct Case {
    std::vector<uint64_t> times;
    uint64_t t;
    std::size_t record_at, nearest, walk_start;
  };
  const Case cases[] = {
      {{}, 5, kNoRecord, kNoRecord, kNoRecord},
      {{10}, 5, kNoRecord, 0, 0},
      {{10}, 10, 0, 0, 0},
      {{10}, 99, 0, 0, 0},
      {{10, 20}, 15, 0, 0, 0},  // half way: the earlier change
      {{10, 20}, 16, 0, 1, 0},
      {{10, 20}, 19, 0, 1, 0},
      {{10, 20}, 20, 1, 1, 0},
      {{10, 20, 20, 30}, 20, 1, 1, 0},  // two records at one time: the first
      {{10, 20, 20, 30}, 21, 2, 2, 2},  // one step later: the second
      {{10, 20, 20, 30}, 99, 3, 3, 3},
      {{10, 20, 20, 30}, 0, kNoRecord, 0, 0},
      {{0, 0xFFFFFFFFull, 0x100000000ull}, 0x100000000ull, 2, 2, 1},
      // Times that go backwards keep the answer of the walk.
      {{10, 30, 20, 40}, 25, 0, 1, 0},
      {{10, 30, 20, 40}, 35, 2, 3, 2},
      {{50, 20}, 10, kNoRecord, 1, 0},
      {{10, 40, 5, 30}, 30, 0, 1, 0},
  };
  for (const Case& c : cases) {
    const auto buffer = MakeBuffer(c.times);
    EXPECT_EQ(buffer->RecordAt(c.t), c.record_at) << "t " << c.t;
    EXPECT_EQ(buffer->NearestTo(c.t), c.nearest) << "t " << c.t;
    EXPECT_EQ(buffer->WalkStart(c.t), c.walk_start) << "t " << c.t;
  }
}

TEST(HistoryBuffer, LookupsMatchWalkOnRandomHistories) {
  std::mt19937_64 rng(12345);
  for (int round = 0; round < 400; ++round) {
    const std::size_t n = rng() % 40;
    // One in three histories goes backwards somewhere, like a dump whose
    // time marks are not in order.
    const bool disordered = round % 3 == 0;
    const std::size_t break_at = n ? rng() % n : 0;
    std::vector<uint64_t> times;
    uint64_t t = rng() % 5;
    for (std::size_t i = 0; i < n; ++i) {
      if (disordered && i >= break_at && rng() % 2) {
        t = rng() % (4 * n + 8);
      } else {
        t += rng() % 4;  // steps of 0 give several records at one time
      }
      times.push_back(t);
    }
    // Lookups leave the history as it is, so one history answers them all.
    const auto buffer = MakeBuffer(times);
    for (uint64_t q = 0; q < 4 * n + 12; ++q) ExpectMatchesWalk(*buffer, times, q);
  }
}

TEST(HistoryBuffer, OrderIsTrackedAtRecordTime) {
  TKxDumpBuffer buffer(1, false, false, 1);
  buffer.AppendLogic(5, 0, 0);
  buffer.AppendLogic(5, 1, 0);
  buffer.AppendLogic(9, 0, 0);
  EXPECT_TRUE(buffer.Ordered());
  buffer.AppendLogic(7, 1, 0);
  EXPECT_FALSE(buffer.Ordered());
  buffer.AppendLogic(12, 0, 0);
  EXPECT_FALSE(buffer.Ordered());
  buffer.Clear();
  EXPECT_TRUE(buffer.Ordered());
  EXPECT_EQ(buffer.Count(), 0u);
}

TEST(HistoryBuffer, RecordLayoutIsCompact) {
  // Single bits take a bit (two with x or z), wider values their width;
  // strengths add two planes; reals keep their 8 bytes. Records go in and
  // out as plane words either way.
  struct Case {
    int nw;
    bool strength;
    uint32_t top_mask;
    TKxDumpLayout layout;
    std::size_t stride;
  };
  const Case cases[] = {
      {1, false, 1, TKxDumpLayout::kBits, 2},         {1, true, 1, TKxDumpLayout::kStrength, 4},
      {1, false, 0x3, TKxDumpLayout::kLogic, 2},      {1, false, 0xFF, TKxDumpLayout::kLogic, 2},
      {1, true, 0xFFFF, TKxDumpLayout::kStrength, 4}, {1, false, 0xFFFFFFFF, TKxDumpLayout::kLogic, 2},
      {3, false, 0xFF, TKxDumpLayout::kLogic, 6},     {2, true, 0xFFFFFFFF, TKxDumpLayout::kStrength, 8},
      {kRealWords, true, 0, TKxDumpLayout::kReal, 2},
  };
  for (const Case& c : cases) {
    TKxDumpBuffer buffer(c.nw, c.strength, true, c.top_mask);
    EXPECT_EQ(buffer.Layout(), c.layout) << c.nw << " " << c.top_mask;
    EXPECT_EQ(buffer.Stride(), c.stride) << c.nw << " " << c.top_mask;
  }

  // 10^5 single bits, one a time step: a few bits of distance, a bit of
  // value and a checkpoint's share each, where a 4-byte offset alone was
  // four times that; plus what the growing chunks leave unused.
  TKxDumpBuffer buffer(1, false, true, 1);
  constexpr int kRecords = 100000;
  for (int i = 0; i < kRecords; ++i) buffer.AppendLogic(static_cast<uint64_t>(i), i & 1, 0);
  EXPECT_LE(buffer.CapacityBytes(), kRecords * 3u / 4);
  EXPECT_GT(buffer.Chunks(), 1u);
  const std::size_t kept = buffer.CapacityBytes();
  buffer.Clear();
  for (int i = 0; i < kRecords; ++i) buffer.AppendLogic(static_cast<uint64_t>(i), i & 1, 0);
  EXPECT_EQ(buffer.CapacityBytes(), kept);  // recording again reuses the chunks
}

// How a writer of every change hands it to the history: the inline forms
// only for the shapes they store, and only at the history's own width.
TEST(HistoryBuffer, FeedByShape) {
  struct Case {
    int nw;
    bool strength;
    uint32_t top_mask;
    uint32_t width;
    TKxDumpFeed feed;
  };
  const Case cases[] = {
      {1, false, 0x1, 1, TKxDumpFeed::kBit},
      {1, false, 0xFF, 8, TKxDumpFeed::kLogicWord},
      {1, false, 0xFFFFFFFF, 32, TKxDumpFeed::kLogicWord},
      {2, false, 0x1, 33, TKxDumpFeed::kPlanePair},
      {4, false, 0xFFFFFFFF, 128, TKxDumpFeed::kPlanePair},
      {1, true, 0x1, 1, TKxDumpFeed::kPlanes},  // strengths: staged planes
      {2, true, 0x1, 33, TKxDumpFeed::kPlanes},
      {kRealWords, false, 0, 64, TKxDumpFeed::kPlanes},
      {1, false, 0xFF, 33, TKxDumpFeed::kPlanes},  // the value grew past its history
      {2, false, 0x1, 32, TKxDumpFeed::kPlanes},   // or shrank below it
      {1, false, 0x1, 0, TKxDumpFeed::kPlanes},
  };
  for (const Case& c : cases) {
    const TKxDumpBuffer buffer(c.nw, c.strength, true, c.top_mask);
    EXPECT_EQ(buffer.FeedFor(c.width), c.feed) << c.nw << " " << c.strength << " " << c.width;
  }
}

TEST(HistoryBuffer, SixtyFourBitTimesRoundTrip) {
  TKxDumpBuffer buffer(1, false, true, 1);
  buffer.AppendLogic(0x123456789ABCDEF0ull, 1, 0);
  EXPECT_EQ(buffer.Time(std::size_t{0}), 0x123456789ABCDEF0ull);
}

TEST(HistoryBuffer, ChangeToRealConvertsEarlierRecords) {
  TKxDumpBuffer buffer(2, true, true, 0xFFFFFFFF);
  const uint32_t known_planes[8] = {7, 1, 0, 0, 5, 5, 5, 5};
  ASSERT_TRUE(buffer.Append(1, known_planes));
  const uint32_t unknown_planes[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_TRUE(buffer.Append(2, unknown_planes));
  EXPECT_TRUE(buffer.ChangeToReal());
  EXPECT_EQ(buffer.Nw(), kRealWords);
  EXPECT_EQ(buffer.Stride(), 2u);
  EXPECT_EQ(buffer.Layout(), TKxDumpLayout::kReal);
  EXPECT_DOUBLE_EQ(buffer.Real(0), 4294967296.0 + 7.0);
  EXPECT_DOUBLE_EQ(buffer.Real(1), 0.0);
  EXPECT_EQ(buffer.Time(1), 2u);
}

TEST(HistoryBuffer, WordCount) {
  EXPECT_EQ(DumpWordCount(0x10000000, 0), 1);
  EXPECT_EQ(DumpWordCount(0x10000000, 1), 1);
  EXPECT_EQ(DumpWordCount(0x10000000, 32), 1);
  EXPECT_EQ(DumpWordCount(0x10000000, 33), 2);
  EXPECT_EQ(DumpWordCount(0x40200000, 64), kRealWords);
}

}  // namespace
