#include "kernel/history/kx_dump_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

using namespace Kelvox;

namespace {

// Reference answers: the walks from the first record, written as plainly as
// possible, against which the bisecting lookups are checked.
std::size_t LinearRecordAt(const std::vector<uint64_t>& times, uint64_t t) {
  std::size_t candidate = kNoRecord;
  for (std::size_t i = 0; i < times.size(); ++i) {
    if (times[i] == t) return i;
    if (times[i] > t) break;
    candidate = i;
  }
  return candidate;
}

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

std::size_t LinearNearest(const std::vector<uint64_t>& times, uint64_t t) {
  if (times.empty()) return kNoRecord;
  if (times[0] == t) return 0;
  for (std::size_t i = 1; i < times.size(); ++i) {
    if (times[i] == t) return i;
    if (times[i] > t) return Distance(times[i], t) < Distance(times[i - 1], t) ? i : i - 1;
  }
  return times.size() - 1;
}

std::size_t LinearWalkStart(const std::vector<uint64_t>& times, uint64_t t) {
  if (times.empty()) return kNoRecord;
  std::size_t i = 0;
  while (i < times.size() && times[i] < t) ++i;
  return i == 0 ? 0 : i - 1;
}

std::unique_ptr<TKxDumpBuffer> MakeBuffer(const std::vector<uint64_t>& times) {
  auto buffer = std::make_unique<TKxDumpBuffer>(1, false, true, 1);
  for (std::size_t i = 0; i < times.size(); ++i) {
    uint32_t* words = buffer->Append(times[i]);
    words[0] = static_cast<uint32_t>(i);
    words[1] = 0;
  }
  return buffer;
}

void ExpectMatchesWalk(const std::vector<uint64_t>& times, uint64_t t) {
  const auto buffer = MakeBuffer(times);
  EXPECT_EQ(buffer->RecordAt(t), LinearRecordAt(times, t)) << "RecordAt " << t;
  EXPECT_EQ(buffer->NearestTo(t), LinearNearest(times, t)) << "NearestTo " << t;
  EXPECT_EQ(buffer->WalkStart(t), LinearWalkStart(times, t)) << "WalkStart " << t;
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
      {{10, 20}, 15, 0, 0, 0},          // half way: the earlier change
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
    for (uint64_t q = 0; q < 4 * n + 12; ++q) ExpectMatchesWalk(times, q);
  }
}

TEST(HistoryBuffer, OrderIsTrackedAtRecordTime) {
  TKxDumpBuffer buffer(1, false, false, 1);
  buffer.Append(5);
  buffer.Append(5);
  buffer.Append(9);
  EXPECT_TRUE(buffer.Ordered());
  buffer.Append(7);
  EXPECT_FALSE(buffer.Ordered());
  buffer.Append(12);
  EXPECT_FALSE(buffer.Ordered());
  buffer.Clear();
  EXPECT_TRUE(buffer.Ordered());
  EXPECT_EQ(buffer.Count(), 0u);
}

TEST(HistoryBuffer, RecordLayoutIsCompact) {
  // Up to 32 bits: two time words and the A, B words; with strengths S0 and
  // S1 join them; reals keep their 8 bytes in the A and B words.
  EXPECT_EQ(TKxDumpBuffer(1, false, true, 1).Stride(), 2u);
  EXPECT_EQ(TKxDumpBuffer(1, true, false, 1).Stride(), 4u);
  EXPECT_EQ(TKxDumpBuffer(3, false, true, 0xFF).Stride(), 6u);
  EXPECT_EQ(TKxDumpBuffer(kRealWords, true, true, 0).Stride(), 2u);

  TKxDumpBuffer buffer(1, false, true, 1);
  for (int i = 0; i < 1000; ++i) buffer.Append(static_cast<uint64_t>(i));
  EXPECT_LE(buffer.CapacityBytes(), 2 * 1000 * 16u);
  const std::size_t kept = buffer.CapacityBytes();
  buffer.Clear();
  for (int i = 0; i < 1000; ++i) buffer.Append(static_cast<uint64_t>(i));
  EXPECT_EQ(buffer.CapacityBytes(), kept);  // recording again reuses the arrays
}

TEST(HistoryBuffer, TimeWordsAreLowThenHigh) {
  TKxDumpBuffer buffer(1, false, true, 1);
  buffer.Append(0x123456789ABCDEF0ull);
  EXPECT_EQ(buffer.TimeWords(0)[0], 0x9ABCDEF0u);
  EXPECT_EQ(buffer.TimeWords(0)[1], 0x12345678u);
  EXPECT_EQ(buffer.Time(0), 0x123456789ABCDEF0ull);
}

TEST(HistoryBuffer, ChangeToRealConvertsEarlierRecords) {
  TKxDumpBuffer buffer(2, true, true, 0xFFFFFFFF);
  uint32_t* known = buffer.Append(1);
  const uint32_t known_planes[8] = {7, 1, 0, 0, 5, 5, 5, 5};
  std::copy(known_planes, known_planes + 8, known);
  uint32_t* unknown = buffer.Append(2);
  const uint32_t unknown_planes[8] = {0, 0, 0, 1, 0, 0, 0, 0};
  std::copy(unknown_planes, unknown_planes + 8, unknown);
  buffer.ChangeToReal();
  EXPECT_EQ(buffer.nw, kRealWords);
  EXPECT_EQ(buffer.Stride(), 2u);
  EXPECT_DOUBLE_EQ(buffer.Real(0), 4294967296.0 + 7.0);
  EXPECT_DOUBLE_EQ(buffer.Real(1), 0.0);
  EXPECT_EQ(buffer.Time(1), 2u);
}

TEST(HistoryBuffer, WordCountAndTopMask) {
  EXPECT_EQ(DumpWordCount(0x10000000, 0), 1);
  EXPECT_EQ(DumpWordCount(0x10000000, 1), 1);
  EXPECT_EQ(DumpWordCount(0x10000000, 32), 1);
  EXPECT_EQ(DumpWordCount(0x10000000, 33), 2);
  EXPECT_EQ(DumpWordCount(0x40200000, 64), kRealWords);
  EXPECT_EQ(DumpTopMask(1), 1u);
  EXPECT_EQ(DumpTopMask(8), 0xFFu);
  EXPECT_EQ(DumpTopMask(32), 0xFFFFFFFFu);
  EXPECT_EQ(DumpTopMask(33), 1u);
  EXPECT_EQ(DumpTopMask(0), 0xFFFFFFFFu);
}

}  // namespace
