// Looking for a value in a history: the times at which a value becomes the
// pattern, first or last in a range, under a mask, across chunks, and what
// has nothing to find.
#include "kernel/history/kx_dump_search.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/history/kx_dump_sweep.h"

using namespace Kelvox;

namespace {

// A history of 8-bit values (a, b word pairs) at the given times.
struct TByteHistory {
  TByteHistory(const std::vector<uint64_t>& times, const std::vector<std::pair<uint32_t, uint32_t>>& values)
      : buffer(std::make_unique<TKxDumpBuffer>(1, false, true, 0xFF)) {
    for (std::size_t i = 0; i < times.size(); ++i)
      buffer->AppendLogic(times[i], values[i].first, values[i].second);
  }
  std::unique_ptr<TKxDumpBuffer> buffer;
};

struct TPatternWords {
  uint32_t a, b, mask;
  TKxValuePattern Pattern() const {
    TKxValuePattern p;
    p.a = &a;
    p.b = &b;
    p.mask = &mask;
    p.words = 1;
    return p;
  }
};

constexpr uint64_t kEnd = ~uint64_t{0};
constexpr uint64_t kNone = 12345;  // what `time` keeps when nothing is found

TEST(HistorySearch, TimesAtWhichTheValueBecomesThePattern) {
  // 5 from 0, 7 at 10, 5 at 20 and again at 25 (no change), x at 30,
  // 5 at 40, then 0x15 at 50 (bit 0 stays 1).
  const TByteHistory h({0, 10, 20, 25, 30, 40, 50},
                       {{5, 0}, {7, 0}, {5, 0}, {5, 0}, {0, 0xFF}, {5, 0}, {0x15, 0}});
  const TPatternWords five{5, 0, 0xFF}, x{0, 0xFF, 0xFF}, bit0{1, 0, 1}, xlow{0, 0x0F, 0x0F};
  struct Case {
    const char* what;
    TPatternWords pattern;
    uint64_t from, to;
    bool last;
    uint64_t found;  // kNone: nothing
  } cases[] = {
      {"the first record counts", five, 0, kEnd, false, 0},
      {"a repeated value is no new occurrence", five, 11, kEnd, false, 20},
      {"from inside a run: the next run", five, 21, kEnd, false, 40},
      {"at the range's start", five, 20, kEnd, false, 20},
      {"the last in a range", five, 0, 39, true, 20},
      {"the last of all", five, 0, kEnd, true, 40},
      {"the range's end counts", five, 0, 40, true, 40},
      {"none in the range", five, 41, kEnd, false, kNone},
      {"x digits", x, 0, kEnd, false, 30},
      {"part of the planes x", xlow, 0, kEnd, false, 30},
      {"one bit: it stays 1 through 0x15", bit0, 41, kEnd, false, kNone},
      {"one bit: it became 1 again after x", bit0, 31, kEnd, false, 40},
      {"an empty range", five, 30, 20, false, kNone},
  };
  // Leaving a value: the next change of bit 0 after 41 (1 from 40) and the
  // first time the value is not 5 after it became 5 at 20.
  const TPatternWords bit0_one{1, 0, 1};
  for (const Case& c : cases) {
    uint64_t t = kNone;
    const TKxValuePattern pattern = c.pattern.Pattern();
    const bool found = FindValueChange(*h.buffer, c.from, c.to, pattern, c.last, t);
    EXPECT_EQ(found, c.found != kNone) << c.what;
    EXPECT_EQ(t, c.found) << c.what;
  }
  TKxValuePattern leave = bit0_one.Pattern();
  leave.differ = true;
  uint64_t t = kNone;
  EXPECT_FALSE(FindValueChange(*h.buffer, 41, kEnd, leave, false, t));  // 0x15 keeps bit 0 at 1
  EXPECT_TRUE(FindValueChange(*h.buffer, 1, kEnd, leave, false, t));
  EXPECT_EQ(t, 30u);  // x at 30
  TKxValuePattern not_five = five.Pattern();
  not_five.differ = true;
  EXPECT_TRUE(FindValueChange(*h.buffer, 21, kEnd, not_five, false, t));
  EXPECT_EQ(t, 30u);
}

TEST(HistorySearch, ManyChunksWideValuesAndTimesThatGoBack) {
  // 10^5 records of a 40-bit value counting up: each value occurs once.
  TKxDumpBuffer wide(2, false, true, 0xFF);
  for (uint32_t i = 0; i < 100000; ++i) {
    const uint32_t words[4] = {i, i & 0xFF, 0, 0};
    ASSERT_TRUE(wide.Append(3ull * i, words));
  }
  ASSERT_GT(wide.Chunks(), 1u);
  const uint32_t a[2] = {77777, 77777 & 0xFF}, b[2] = {0, 0}, mask[2] = {~0u, 0xFF};
  const TKxValuePattern pattern{a, b, mask, 2};
  uint64_t t = 0;
  EXPECT_TRUE(FindValueChange(wide, 0, kEnd, pattern, false, t));
  EXPECT_EQ(t, 3ull * 77777);
  EXPECT_TRUE(FindValueChange(wide, 0, kEnd, pattern, true, t));
  EXPECT_EQ(t, 3ull * 77777);
  EXPECT_FALSE(FindValueChange(wide, 3ull * 77777 + 1, kEnd, pattern, false, t));
  // A pattern of another width finds nothing.
  TKxValuePattern narrow = pattern;
  narrow.words = 1;
  EXPECT_FALSE(FindValueChange(wide, 0, kEnd, narrow, false, t));

  // Times that go back: the record at 5 comes after the one at 30 and is
  // still found within 0..10.
  const TByteHistory back({0, 30, 5}, {{1, 0}, {2, 0}, {3, 0}});
  const TPatternWords three{3, 0, 0xFF};
  const TKxValuePattern p3 = three.Pattern();
  EXPECT_TRUE(FindValueChange(*back.buffer, 0, 10, p3, false, t));
  EXPECT_EQ(t, 5u);
}

TEST(HistorySearch, NothingToFindInRealOrEmptyHistories) {
  TKxDumpBuffer real(kRealWords, false, true, 0);
  const double value = 1.5;
  uint32_t words[2];
  std::memcpy(words, &value, sizeof words);
  ASSERT_TRUE(real.Append(10, words));
  const uint32_t mask[2] = {~0u, ~0u};
  uint64_t t = 0;
  EXPECT_FALSE(FindValueChange(real, 0, kEnd, TKxValuePattern{words, words + 1, mask, 1}, false, t));
  TKxDumpBuffer empty(1, false, true, 0xFF);
  const TPatternWords zero{0, 0, 0xFF};
  EXPECT_FALSE(FindValueChange(empty, 0, kEnd, zero.Pattern(), false, t));
}


// A bit row's jumps: one bit of a busy 16-bit value, searched with the
// summaries of the bit (chunks that leave it alone passed over) and
// without, over many chunks, for bits that change often, a few times, once
// or never, with x among them: the same answers, first and last, from and
// to every kind of place, also while the open chunk grows.
TEST(HistorySearch, OneBitFoundFromTheSummariesAsByReading) {
  std::mt19937_64 rng(8);
  TKxDumpBuffer h(1, false, true, 0xFFFF);
  TKxDumpSweep sweep;
  uint64_t t = 0;
  uint32_t value = 0, unknown = 0;
  const auto add = [&](int records) {
    for (int i = 0; i < records; ++i) {
      t += 1 + rng() % 3;
      value = (value & ~0x3u) | static_cast<uint32_t>(rng() % 4);
      if (rng() % 20000 == 0) value ^= 1u << 3;    // bit 3: a few times
      if (t / 4 == 100000) value |= 1u << 7;       // bit 7: once
      unknown = rng() % 30000 == 0 ? unknown ^ (1u << 3) : unknown;
      const uint32_t words[2] = {value, unknown};
      ASSERT_TRUE(h.Append(t, words));
    }
  };
  add(150000);
  ASSERT_GT(h.Chunks(), 10u);
  for (int round = 0; round < 2; ++round) {
    for (const int bit : {0, 3, 7, 9}) {
      const uint32_t mask = 1u << bit;
      for (int k = 0; k < 300; ++k) {
        const uint64_t from = k % 10 == 0 ? 0 : rng() % (t + 10);
        const uint64_t to = k % 7 == 0 ? kEnd : from + rng() % (k % 2 ? 50 : t);
        const uint32_t a = rng() % 2 ? mask : 0, b = rng() % 5 == 0 ? mask : 0;
        const TPatternWords words{a, b, mask};
        TKxValuePattern pattern = words.Pattern();
        pattern.differ = rng() % 2;
        const bool last = rng() % 2;
        uint64_t read = kNone, summed = kNone;
        const bool by_reading = FindValueChange(h, from, to, pattern, last, read);
        const bool by_summaries = FindValueChange(h, from, to, pattern, last, summed, &sweep);
        const std::string context = "bit " + std::to_string(bit) + " from " + std::to_string(from) + " to " +
                                    std::to_string(to) + (last ? ", last" : ", first") + ", round " +
                                    std::to_string(round);
        ASSERT_EQ(by_summaries, by_reading) << context;
        ASSERT_EQ(summed, read) << context;
      }
    }
    add(5000);  // the open chunk grows: its summary is made again
  }
}

}  // namespace
