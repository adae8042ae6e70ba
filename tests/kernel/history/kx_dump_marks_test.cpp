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
    }
    EXPECT_EQ(marks.LowerBound(times.back() + 1), times.size());
    marks.Clear();
    EXPECT_EQ(marks.Count(), 0u);
    EXPECT_TRUE(marks.Ordered());
  }
}

}  // namespace
