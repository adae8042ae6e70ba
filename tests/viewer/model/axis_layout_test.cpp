// The time axis in the header of the waveform column: the texts at both
// ends, the ticks, and labels kept inside the cell.
#include <gtest/gtest.h>

#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_axis_layout.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_view.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

constexpr int kCharWidth = 6;
constexpr int kTextHeight = 14;

int Width(const std::string& text) { return static_cast<int>(text.size()) * kCharWidth; }

TKxTimeSettings Steps() {
  TKxTimeSettings time;
  time.SetPrecision(-9);
  return time;
}

TEST(AxisLayoutTest, EndsTicksAndLabels) {
  TKxWaveView view;
  view.Set(Time(0), Time(1000), Time(0), Time(1000));
  TKxTimeRuler ruler;
  const TKxGridRect cell{100, 0, 600, 34};
  const TKxAxisLayout axis = LayoutAxis(cell, view, Steps(), ruler, kTextHeight, Width);
  // "1000" is 24 pixels: ticks at least 54 apart, n = 9, a = 111: step 500.
  ASSERT_EQ(axis.tickX, (std::vector<int>{100, 350, 600}));
  EXPECT_EQ(axis.tickTop, 30);
  EXPECT_EQ(axis.tickBottom, 34);
  ASSERT_EQ(axis.texts.size(), 5u);
  const int upper = 34 - 2 * kTextHeight - 4, lower = 34 - kTextHeight - 4;
  EXPECT_EQ(axis.texts[0].text, "0");
  EXPECT_EQ(axis.texts[0].x, 102);
  EXPECT_EQ(axis.texts[0].y, upper);
  EXPECT_EQ(axis.texts[1].text, "1000");
  EXPECT_EQ(axis.texts[1].x, 600 - 24 - 3);
  EXPECT_EQ(axis.texts[2].x, 102);  // at the left edge: against it
  EXPECT_EQ(axis.texts[2].y, lower);
  EXPECT_EQ(axis.texts[3].text, "500");
  EXPECT_EQ(axis.texts[3].x, 350 - 9 + 1);  // centred
  EXPECT_EQ(axis.texts[4].x, 600 - 24 - 3);  // at the right edge: against it
  // The ruler now maps the view onto the cell.
  EXPECT_EQ(ruler.StartX(), 100);
  EXPECT_EQ(ruler.EndX(), 600);
  EXPECT_EQ(ruler.XToTime(350).Value(), 500u);
}

TEST(AxisLayoutTest, UnitsDecimalsAndTheTopOfTheRange) {
  TKxTimeSettings time;
  time.SetPrecision(-15);  // femtosecond steps, as GHDL writes them
  time.ChooseUnit("ns");   // six decimals
  TKxWaveView view;
  const uint64_t top = ~uint64_t{0};
  view.Set(Time(0), Time(top), Time(top - 1000000), Time(top));
  TKxTimeRuler ruler;
  const TKxAxisLayout axis = LayoutAxis({0, 0, 800, 34}, view, time, ruler, kTextHeight, Width);
  ASSERT_GE(axis.texts.size(), 2u);
  EXPECT_EQ(axis.texts[0].text, "18446744073708.551615");
  EXPECT_EQ(axis.texts[1].text, "18446744073709.551615");
  EXPECT_FALSE(axis.tickX.empty());
  for (int x : axis.tickX) {
    EXPECT_GE(x, 0);
    EXPECT_LE(x, 800);
  }
}

TEST(AxisLayoutTest, NothingWithoutARecordedSpan) {
  TKxWaveView view;
  TKxTimeRuler ruler;
  EXPECT_TRUE(LayoutAxis({0, 0, 800, 34}, view, Steps(), ruler, kTextHeight, Width).texts.empty());
}

}  // namespace
}  // namespace KelvoxTest
