// The time ruler: ticks, the mapping of times to pixels and back, and the
// edge interpolation, also at the top of the 64-bit range.
#include <gtest/gtest.h>

#include <vector>

#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

constexpr uint64_t kTop = ~uint64_t{0};

std::vector<uint64_t> Ticks(TKxTimeRuler& ruler) {
  std::vector<uint64_t> times;
  TKxUInt64 t;
  while (ruler.NextTick(t) >= 0) times.push_back(t.Value());
  return times;
}

TEST(TimeRulerTest, CandidateSteps) {
  const auto& steps = TKxTimeRuler::Steps();
  EXPECT_EQ(steps[0].Value(), 0u);
  EXPECT_EQ(steps[1].Value(), 1u);
  EXPECT_EQ(steps[2].Value(), 5u);
  EXPECT_EQ(steps[3].Value(), 10u);
  EXPECT_EQ(steps[4].Value(), 50u);
  EXPECT_EQ(steps[38].Value(), 5000000000000000000u);
  EXPECT_EQ(steps[39].Value(), 10000000000000000000u);
}

TEST(TimeRulerTest, MakeTicks) {
  TKxTimeRuler ruler;
  ASSERT_EQ(ruler.MakeTicks(Time(0), Time(1000), 0, 500, 50), 11);
  std::vector<uint64_t> hundreds;
  for (uint64_t t = 0; t <= 1000; t += 100) hundreds.push_back(t);
  EXPECT_EQ(Ticks(ruler), hundreds);
  EXPECT_EQ(ruler.TickX().back(), 500);

  ASSERT_EQ(ruler.MakeTicks(Time(7), Time(23), 0, 200, 10), 17);  // n = 20 >= span 16: every step
  EXPECT_EQ(ruler.TickTimes().front().Value(), 7u);
  EXPECT_EQ(ruler.TickTimes().back().Value(), 23u);

  ASSERT_EQ(ruler.MakeTicks(Time(1234), Time(5678), 0, 40, 10), 1);  // a = 1111: step 5000
  EXPECT_EQ(Ticks(ruler), std::vector<uint64_t>{5000});

  EXPECT_EQ(ruler.MakeTicks(Time(0), Time(1000), 0, 40, 50), 0);  // not one spacing wide
}

TEST(TimeRulerTest, MakeTicksAtTheTopOfTheRange) {
  TKxTimeRuler ruler;
  // The whole 64-bit range: steps of 10^18, the last tick below 2^64.
  ASSERT_EQ(ruler.MakeTicks(Time(0), Time(kTop), 0, 1000, 50), 19);
  EXPECT_EQ(ruler.TickTimes().back().Value(), 18000000000000000000u);
  EXPECT_EQ(ruler.TickX().back(), 976);  // 18e18 / (2^64 - 1) of 1000
  // Steps of 50 from 2^64 - 15: the next multiple lies past 2^64, so
  // there are no ticks (and no wrap to small times).
  EXPECT_EQ(ruler.MakeTicks(Time(kTop - 14), Time(kTop), 0, 10, 10), 0);
  // Every step up to the last time.
  ASSERT_EQ(ruler.MakeTicks(Time(kTop - 4), Time(kTop), 0, 100, 10), 5);
  EXPECT_EQ(ruler.TickTimes().back().Value(), kTop);
}

TEST(TimeRulerTest, TimeToXFlagsAndPositions) {
  TKxTimeRuler ruler;
  ruler.SetRange(Time(100), Time(200), 10, 110);
  struct Case {
    uint64_t t;
    int flags;
    int x;
  };
  const Case cases[] = {{99, kRulerBefore, -1}, {100, kRulerAtStart, 10}, {150, kRulerInside, 60},
                        {151, kRulerInside, 61}, {200, kRulerAtEnd, 110}, {300, kRulerAfter, 210}};
  for (const Case& c : cases) {
    int x = -1;
    EXPECT_EQ(ruler.TimeToX(Time(c.t), x), c.flags) << c.t;
    EXPECT_EQ(x, c.x) << c.t;
  }
}

// (t - tStart) * width exceeds 64 bits near 2^64: every column must still
// be exact, rounded to nearest with an exact half down.
TEST(TimeRulerTest, MappingNearTwoToTheSixtyFour) {
  TKxTimeRuler ruler;
  struct Case {
    uint64_t start, end, t;
    int xEnd;
    int x;
  };
  const Case cases[] = {
      {0, kTop, kTop / 2, 1000, 500},
      {0, kTop, kTop / 4, 1000, 250},
      {0, kTop, kTop - 1, 1000, 1000},
      {0, kTop, 18446744073709551, 1000, 1},
      {kTop - 1000, kTop, kTop - 500, 1000, 500},
      {kTop - 1000, kTop, kTop - 1, 1000, 999},
      {kTop - 3, kTop, kTop - 2, 2, 1},        // 2/3 of a column: 0.67 rounds up
      {kTop - 4, kTop, kTop - 3, 2, 0},        // exactly half a column rounds down
      {10000000000000, 10000000000100, 10000000000050, 100, 50},
  };
  for (const Case& c : cases) {
    ruler.SetRange(Time(c.start), Time(c.end), 0, c.xEnd);
    int x = -1;
    ruler.TimeToX(Time(c.t), x);
    EXPECT_EQ(x, c.x) << c.start << ".." << c.end << " at " << c.t;
  }
  ruler.SetRange(Time(0), Time(kTop), 0, 1000);
  EXPECT_EQ(ruler.XToTime(500).Value(), kTop / 2);  // (2^64 - 1) / 2 is a half: rounds down
  EXPECT_EQ(ruler.XToTime(1000).Value(), kTop);
  EXPECT_EQ(ruler.XToTime(2000).Value(), kTop);     // past the end: held at 2^64 - 1
  EXPECT_EQ(ruler.XToTime(-5).Value(), 0u);
  ruler.SetRange(Time(kTop - 1000), Time(kTop), 100, 1100);
  EXPECT_EQ(ruler.XToTime(600).Value(), kTop - 500);
  int x = 0;
  EXPECT_EQ(ruler.TimeToX(Time(kTop - 1000), x), kRulerAtStart);
  EXPECT_EQ(x, 100);
}

TEST(TimeRulerTest, FarTimesStayFarWithoutWrapping) {
  TKxTimeRuler ruler;
  ruler.SetRange(Time(0), Time(1), 0, 1000);
  int x = 0;
  EXPECT_EQ(ruler.TimeToX(Time(kTop), x), kRulerAfter);
  EXPECT_EQ(x, kFarPixel);
}

TEST(TimeRulerTest, ClipAtTheEdges) {
  TKxTimeRuler ruler;
  ruler.SetRange(Time(100), Time(200), 0, 100);
  ruler.ResetTrace();
  int x = 0;
  ruler.TimeToX(Time(50), x);   // before the start, y 10
  ruler.TimeToX(Time(150), x);  // inside, y 30: the start lies half way
  EXPECT_EQ(ruler.ClipLeftY(30, 10), 20);
  EXPECT_EQ(ruler.ClipLeftY(10, 30), 20);
  ruler.TimeToX(Time(300), x);  // after the end: from (150, prevY) to (300, y)
  EXPECT_EQ(ruler.ClipRightY(40, 10), 20);  // a third of the way
  EXPECT_EQ(ruler.ClipRightY(10, 40), 30);
  EXPECT_EQ(ruler.ClipRightY(7, 7), 7);
}

}  // namespace
}  // namespace KelvoxTest
