#include "kernel/history/kx_dump_marks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace Kelvox;

namespace {

// Blocks whose offsets need 1, 2, 4 and 8 bytes, and times that go back:
// every mark reads its time, a repeated time is the same mark, and the
// lower bound of an ordered table is that of its times.
TEST(HistoryMarks, TimesOfEveryBlockWidth) {
  struct Case {
    const char* name;
    uint64_t max_step;
    bool backwards;
  };
  const Case cases[] = {
      {"steps of bytes", 1, false},
      {"steps of halves", 200, false},
      {"steps of words", 1'000'000, false},
      {"steps past 2^32", uint64_t{1} << 40, false},
      {"femtoseconds to 10^19", 30'000'000'000'000'000ull, false},
      {"going back", 1000, true},
  };
  std::mt19937_64 rng(6);
  for (const Case& c : cases) {
    TKxDumpMarks marks;
    std::vector<uint64_t> times;
    uint64_t t = c.backwards ? 1'000'000 : 5;
    for (int i = 0; i < 1500; ++i) {
      const uint64_t step = 1 + rng() % c.max_step;
      t = c.backwards && rng() % 5 == 0 ? t - std::min(t, step) : t + step;
      if (!times.empty() && t == times.back()) continue;
      ASSERT_EQ(marks.For(t), times.size()) << c.name;
      times.push_back(t);
      ASSERT_EQ(marks.For(t), times.size() - 1) << c.name;  // the same time, the same mark
    }
    ASSERT_EQ(marks.Count(), times.size());
    for (std::size_t m = 0; m < times.size(); ++m)
      ASSERT_EQ(marks.Time(m), times[m]) << c.name << " mark " << m;
    EXPECT_EQ(marks.Ordered(), std::is_sorted(times.begin(), times.end())) << c.name;
    if (!marks.Ordered()) continue;
    for (int q = 0; q < 500; ++q) {
      const uint64_t probe = q < 3 ? times.front() - 1 + q : times[rng() % times.size()] + rng() % 3 - 1;
      const auto want =
          static_cast<uint64_t>(std::lower_bound(times.begin(), times.end(), probe) - times.begin());
      ASSERT_EQ(marks.LowerBound(probe), want) << c.name << " t " << probe;
      // Within a stretch whose end times are known, as the chunks know
      // them: from a mark before the answer to one at or after it.
      if (want > 0 && want < times.size()) {
        const uint64_t from = rng() % want;
        const uint64_t last = want + rng() % (times.size() - want);
        ASSERT_EQ(marks.LowerBoundBetween(probe, from, times[from], last, times[last]), want)
            << c.name << " t " << probe << " from " << from << " to " << last;
      }
    }
    EXPECT_EQ(marks.LowerBound(times.back() + 1), times.size());
    marks.Clear();
    EXPECT_EQ(marks.Count(), 0u);
    EXPECT_TRUE(marks.Ordered());
  }
}

// Tables of parts appended one to another: each part's marks keep their
// times at their base, the marks in between repeat the time before them,
// the order and the lower bounds are those of all the times, and the
// table records on afterwards.
TEST(HistoryMarks, AppendedParts) {
  struct Case {
    const char* name;
    std::vector<int> sizes;  // marks a part
    bool back_at_the_joint;  // the third part starts before the second's end
  };
  const Case cases[] = {
      {"parts within a block", {3, 5, 7}, false},
      {"parts of whole blocks", {256, 512, 256}, false},
      {"parts across blocks", {300, 1, 700, 255, 257}, false},
      {"an empty part", {10, 0, 10}, false},
      {"time going back between parts", {100, 300, 50}, true},
  };
  for (const Case& c : cases) {
    TKxDumpMarks all;
    std::vector<uint64_t> times;  // of every mark of `all`
    uint64_t t = 100;
    for (std::size_t p = 0; p < c.sizes.size(); ++p) {
      TKxDumpMarks part;
      std::vector<uint64_t> own;
      if (c.back_at_the_joint && p == 2) t -= 1000;
      for (int i = 0; i < c.sizes[p]; ++i) {
        t += 1 + static_cast<uint64_t>(i % 7) * 1000;
        part.For(t);
        own.push_back(t);
      }
      while (!own.empty() && times.size() % TKxDumpMarks::kBlock) times.push_back(times.back());
      const uint64_t base = all.Append(part);
      ASSERT_EQ(base, own.empty() ? all.Count() : times.size()) << c.name;
      times.insert(times.end(), own.begin(), own.end());
      EXPECT_EQ(part.Count(), 0u) << c.name;
    }
    ASSERT_EQ(all.Count(), times.size()) << c.name;
    for (std::size_t m = 0; m < times.size(); ++m)
      ASSERT_EQ(all.Time(m), times[m]) << c.name << " mark " << m;
    EXPECT_EQ(all.Ordered(), std::is_sorted(times.begin(), times.end())) << c.name;
    if (all.Ordered()) {
      for (std::size_t m = 0; m < times.size(); m += 37) {
        const auto want = std::lower_bound(times.begin(), times.end(), times[m]) - times.begin();
        ASSERT_EQ(all.LowerBound(times[m]), static_cast<uint64_t>(want)) << c.name;
      }
    }
    EXPECT_EQ(all.For(t + 5), times.size()) << c.name;
    EXPECT_EQ(all.Time(times.size()), t + 5) << c.name;
  }
}

}  // namespace
