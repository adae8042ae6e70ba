// The time axis in the header of the waveform column: the view's ends on
// the upper line, the ticks, and their labels with one short unit, never
// touching, never leaving the cell, the ends never labelled twice.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_axis_layout.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_view.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

constexpr int kTextHeight = 14;
constexpr uint64_t kTop = ~uint64_t{0};

// A font of fixed-width characters; a thin space is a third of one.
TKxTextWidth Font(int char_width) {
  return [char_width](const std::string& text) {
    int w = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text.compare(i, 3, kThinSpace) == 0) {
        w += char_width / 3;
        i += 2;
      } else {
        w += char_width;
      }
    }
    return w;
  };
}

TKxTimeSettings Precision(int p) {
  TKxTimeSettings time;
  time.SetPrecision(p);
  return time;
}

std::vector<std::string> Texts(const TKxAxisLayout& axis) {
  std::vector<std::string> texts;
  for (const TKxAxisText& t : axis.texts) texts.push_back(t.text);
  return texts;
}

TEST(AxisLayoutTest, TheExampleInMicroseconds) {
  TKxWaveView view;
  view.Set(Time(0), Time(1605), Time(0), Time(1605));
  TKxTimeRuler ruler;
  const TKxGridRect cell{100, 0, 600, 34};
  const TKxAxisLayout axis = LayoutAxis(cell, view, Precision(-9), ruler, kTextHeight, Font(6));
  // The ends as readouts; ticks every 500 ns, the one at 0 not labelled
  // again.
  EXPECT_EQ(Texts(axis), (std::vector<std::string>{"0 ns", "1605 ns", "0.5 us", "1 us", "1.5 us"}));
  ASSERT_EQ(axis.tickX.size(), 4u);
  EXPECT_EQ(axis.tickX[0], 100);
  EXPECT_EQ(axis.tickTop, 30);
  EXPECT_EQ(axis.tickBottom, 34);
  const int upper = 34 - 2 * kTextHeight - 4, lower = 34 - kTextHeight - 4;
  EXPECT_EQ(axis.texts[0].x, 102);
  EXPECT_EQ(axis.texts[0].y, upper);
  EXPECT_EQ(axis.texts[1].x, 600 - 42 - 3);
  EXPECT_EQ(axis.texts[2].y, lower);
  EXPECT_EQ(axis.texts[2].x, axis.tickX[1] - 18);  // centred under its tick
  // The ruler now maps the view onto the cell.
  EXPECT_EQ(ruler.StartX(), 100);
  EXPECT_EQ(ruler.EndX(), 600);
  EXPECT_EQ(ruler.XToTime(350).Value(), 802u);  // 802.5: a half rounds down
}

// Every zoom, width and font: each tick label carries the same unit, a
// few digits, lies inside the cell and apart from its neighbours; no text
// is printed twice.
TEST(AxisLayoutTest, LabelsShortApartAndInsideAtEveryZoomAndFont) {
  struct Case {
    int precision;
    uint64_t from, to;
    int width;
  } cases[] = {
      {-9, 0, 1605, 1200},
      {-9, 0, 1605, 90},
      {-9, 0, 72, 640},
      {-9, 1, 72, 640},
      {-9, 1000000, 1000020, 800},
      {-12, 0, 5000000000, 1920},
      {-15, 0, 10000000000000, 700},
      {-12, 123456789, 123456790, 400},
      {-9, 0, 1, 50},
      {0, 0, kTop, 1920},
      {-15, kTop - 1000000, kTop, 800},
      {-8, 0, 12345, 500},
      {-12, 999, 1001, 300},
      {-9, 7, 23, 800},
  };
  for (const Case& c : cases) {
    for (int char_width : {5, 7, 9, 13}) {
      const std::string context = std::to_string(c.from) + ".." + std::to_string(c.to) + " at 1e" +
                                  std::to_string(c.precision) + " s, " + std::to_string(c.width) + " px, " +
                                  std::to_string(char_width) + " px a character";
      TKxWaveView view;
      view.Set(Time(0), Time(kTop), Time(c.from), Time(c.to));
      TKxTimeRuler ruler;
      const TKxGridRect cell{30, 0, 30 + c.width, 34};
      const TKxTextWidth width = Font(char_width);
      const TKxAxisLayout axis = LayoutAxis(cell, view, Precision(c.precision), ruler, kTextHeight, width);
      std::set<std::string> seen;
      std::map<int, int> line_end;  // per line: where the last text ended
      const std::string unit = " " + GroupUnitText(axis.labelGroup);
      for (const TKxAxisText& t : axis.texts) {
        EXPECT_TRUE(seen.insert(t.text).second) << t.text << " twice, " << context;
        EXPECT_EQ(t.width, width(t.text));
        EXPECT_GE(t.x, cell.left + 2) << t.text << ", " << context;
        EXPECT_LE(t.x + t.width, cell.right - 3) << t.text << ", " << context;
        auto end = line_end.find(t.y);
        if (end != line_end.end()) {
          EXPECT_GE(t.x, end->second + 4) << t.text << " touches, " << context;
        }
        line_end[t.y] = t.x + t.width;
        if (t.y != cell.bottom - kTextHeight - 4) continue;
        // A tick label: its group's unit, and a few digits at most (a deep
        // zoom far out needs all of them).
        ASSERT_GT(t.text.size(), unit.size()) << context;
        EXPECT_EQ(t.text.substr(t.text.size() - unit.size()), unit) << t.text << ", " << context;
        const std::string number = t.text.substr(0, t.text.size() - unit.size());
        const auto digits =
            std::count_if(number.begin(), number.end(), [](char d) { return d >= '0' && d <= '9'; });
        EXPECT_LE(digits, c.to < 1000000000000u ? 9 : 20) << t.text << ", " << context;
        const std::size_t point = number.find('.');
        if (point != std::string::npos) {
          EXPECT_LE(number.size() - point - 1, 3u) << t.text << ", " << context;
        }
      }
      for (int x : axis.tickX) {
        EXPECT_GE(x, cell.left) << context;
        EXPECT_LE(x, cell.right) << context;
      }
    }
  }
}

// The unit of the labels: the one in which the largest counts at least
// one, with at most three decimals.
TEST(AxisLayoutTest, LabelUnits) {
  struct Case {
    int precision;
    std::vector<uint64_t> ticks;
    uint64_t largest;
    int group;
  } cases[] = {
      {-9, {0, 500, 1000, 1500}, 1605, -6},
      {-9, {0, 50, 100}, 120, -9},
      {-9, {1000005, 1000010}, 1000020, -6},  // 1000.005 us, not 1.000005 ms
      {-12, {0, 1000000000}, 5000000000, -3},
      {-8, {0, 500, 1000}, 1234, -6},  // 10 ns steps: 12.34 us
      {-15, {}, 10000000000000, -3},
      {0, {}, kTop, 12},
      {-9, {}, 0, -9},
  };
  for (const Case& c : cases) {
    std::vector<TKxUInt64> ticks;
    for (uint64_t t : c.ticks) ticks.push_back(Time(t));
    EXPECT_EQ(LabelGroup(ticks, Time(c.largest), c.precision), c.group) << c.largest;
  }
}

TEST(AxisLayoutTest, ReadoutsWithUnits) {
  struct Case {
    int precision;
    const char* unit;
    int decimals;  // -1: all that the unit offers
    uint64_t t;
    const char* text;
  } cases[] = {
      {-9, "ns", -1, 250, "250 ns"},
      {-9, "ns", -1, 1605, "1605 ns"},
      {-9, "ns", -1, 12345, "12\u2009345 ns"},
      {-12, "ns", -1, 1500, "1.500 ns"},
      {-12, "us", 1, 1550000, "1.6 us"},
      {-12, "10ns", 0, 12345, "10 ns"},  // 1 of 10 ns, rounded
      {-8, "10ns", -1, 25, "250 ns"},
      {-15, "ns", -1, kTop, "18\u2009446\u2009744\u2009073\u2009709.551615 ns"},
      {0, "100Ts", 0, 300000000000000, "300 Ts"},
  };
  for (const Case& c : cases) {
    TKxTimeSettings time = Precision(c.precision);
    ASSERT_TRUE(time.ChooseUnit(c.unit)) << c.unit;
    if (c.decimals >= 0) time.ChooseDecimals(c.decimals);
    EXPECT_EQ(TimeReadout(Time(c.t), time), c.text) << c.t << " in " << c.unit;
  }
}

// The cursors' names at the top, over their lines, in front of an end
// text they would touch; two cursors at one place keep apart.
TEST(AxisLayoutTest, CursorNamesOverTheirLines) {
  TKxWaveView view;
  view.Set(Time(0), Time(1000), Time(0), Time(1000));
  TKxTimeRuler ruler;
  const TKxGridRect cell{0, 0, 500, 34};
  const std::vector<TKxAxisCursor> cursors = {{0, Time(500)}, {1, Time(0)}, {2, Time(500)}, {3, Time(2000)}};
  const TKxAxisLayout axis = LayoutAxis(cell, view, Precision(-9), ruler, kTextHeight, Font(6), cursors);
  std::vector<const TKxAxisText*> names;
  for (const TKxAxisText& t : axis.texts) {
    if (t.cursor >= 0) names.push_back(&t);
    EXPECT_NE(t.text, "0 ns");  // C1 stands on it
  }
  ASSERT_EQ(names.size(), 3u);  // C3 lies outside the view
  EXPECT_EQ(names[0]->text, "C1");
  EXPECT_EQ(names[0]->x, 2);
  EXPECT_EQ(names[1]->text, "C0");
  EXPECT_EQ(names[1]->x, 250 - 6);
  EXPECT_EQ(names[1]->y, 34 - 2 * kTextHeight - 4);
  EXPECT_EQ(names[2]->text, "C2");
  EXPECT_GE(names[2]->x, names[1]->x + names[1]->width + 2);
}

TEST(AxisLayoutTest, NothingWithoutARecordedSpan) {
  TKxWaveView view;
  TKxTimeRuler ruler;
  EXPECT_TRUE(LayoutAxis({0, 0, 800, 34}, view, Precision(-9), ruler, kTextHeight, Font(6)).texts.empty());
}

}  // namespace
}  // namespace KelvoxTest
