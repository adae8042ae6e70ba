// The visible time range: zooms, moves, the cell mapping and the recorded
// span, also at the top of the 64-bit range.
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_view.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

constexpr uint64_t kTop = ~uint64_t{0};

TKxWaveView View(uint64_t fs, uint64_t fe, uint64_t vs, uint64_t ve) {
  TKxWaveView view;
  view.Set(Time(fs), Time(fe), Time(vs), Time(ve));
  return view;
}

::testing::AssertionResult Shows(const TKxWaveView& view, uint64_t vs, uint64_t ve) {
  if (view.ViewStart() == vs && view.ViewEnd() == ve) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "view " << view.ViewStart().Value() << ".." << view.ViewEnd().Value()
                                       << ", expected " << vs << ".." << ve;
}

TKxCursors Cursors(std::initializer_list<std::pair<int, uint64_t>> placed) {
  TKxCursors cursors;
  for (const auto& [c, t] : placed) cursors.Place(c, Time(t));
  return cursors;
}

TEST(WaveViewTest, ZoomIn) {
  struct Case {
    uint64_t vs, ve, s, e;
  };
  const Case cases[] = {{10, 13, 11, 12},  // span 3 shrinks to 1
                        {10, 11, 10, 11},  // span 1 stays
                        {10, 12, 10, 11},  // span 2
                        {0, 400, 100, 300},
                        {0, 7, 2, 5}};  // a quarter of 7 rounds to 2
  for (const Case& c : cases) {
    TKxWaveView view = View(0, 1000, c.vs, c.ve);
    EXPECT_EQ(view.ZoomIn(), c.vs != c.s || c.ve != c.e);
    EXPECT_TRUE(Shows(view, c.s, c.e));
  }
}

TEST(WaveViewTest, ZoomOutAndFull) {
  TKxWaveView view = View(0, 100, 40, 60);
  EXPECT_TRUE(view.ZoomOut());
  EXPECT_TRUE(Shows(view, 30, 70));
  view = View(0, 100, 5, 25);
  EXPECT_TRUE(view.ZoomOut());
  EXPECT_TRUE(Shows(view, 0, 35));
  view = View(0, 100, 50, 51);  // a span of 1 opens by one step each side
  view.ZoomOut();
  EXPECT_TRUE(Shows(view, 49, 52));
  view = View(0, kTop, kTop - 10, kTop - 5);  // no wrap past 2^64 - 1
  view.ZoomOut();
  EXPECT_TRUE(Shows(view, kTop - 12, kTop - 3));
  view = View(0, kTop, 2, kTop - 2);
  view.ZoomOut();
  EXPECT_TRUE(view.IsFull());
  EXPECT_FALSE(view.ZoomOut());
  view = View(0, 100, 40, 60);
  EXPECT_TRUE(view.ZoomFull());
  EXPECT_TRUE(Shows(view, 0, 100));
  EXPECT_FALSE(view.ZoomFull());
}

TEST(WaveViewTest, ZoomRangeBetweenTwoCursors) {
  TKxWaveView view = View(0, 1000, 0, 1000);
  EXPECT_TRUE(view.ZoomRange(Cursors({{0, 100}, {1, 200}}), 0));
  EXPECT_TRUE(Shows(view, 90, 210));
  EXPECT_FALSE(view.ZoomRange(Cursors({{0, 100}, {1, 200}}), 0));  // already shown
  view = View(0, 1000, 0, 1000);
  view.ZoomRange(Cursors({{0, 5}, {1, 200}}), 0);  // the margin is cut to what lies before C0
  EXPECT_TRUE(Shows(view, 0, 205));
  view = View(0, 1000, 0, 1000);
  view.ZoomRange(Cursors({{0, 300}, {2, 306}}), kModShift);  // C2; a short range gets 1
  EXPECT_TRUE(Shows(view, 299, 307));
  view = View(0, 1000, 0, 1000);
  view.ZoomRange(Cursors({{0, 900}, {3, 100}}), kModCtrl);  // C3, before C0
  EXPECT_TRUE(Shows(view, 20, 980));
  view = View(0, 1000, 0, 1000);
  EXPECT_FALSE(view.ZoomRange(Cursors({{0, 100}}), 0));  // C1 is off
  EXPECT_FALSE(view.ZoomRange(Cursors({{0, 100}, {1, 200}}), kModShift));  // C2 is off
  view = View(0, 1000, 0, 1000);
  view.ZoomRange(Cursors({{0, 500}, {1, 500}}), 0);  // no distance: around C0
  EXPECT_TRUE(Shows(view, 0, 1000));
}

TEST(WaveViewTest, ZoomAroundAndCenter) {
  struct Case {
    uint64_t vs, ve, cursor, s, e;
  };
  const Case around[] = {{0, 1000, 500, 0, 1000},  {100, 200, 500, 450, 550}, {100, 200, 20, 0, 40},
                         {100, 200, 990, 980, 1000}, {100, 200, 0, 0, 1},      {100, 200, 1000, 999, 1000}};
  for (const Case& c : around) {
    TKxWaveView view = View(0, 1000, c.vs, c.ve);
    view.ZoomAround(Cursors({{1, c.cursor}}), 1);
    EXPECT_TRUE(Shows(view, c.s, c.e)) << "around " << c.cursor;
  }
  const Case center[] = {{100, 200, 500, 450, 550}, {100, 200, 20, 0, 70}, {100, 200, 990, 940, 1000}};
  for (const Case& c : center) {
    TKxWaveView view = View(0, 1000, c.vs, c.ve);
    view.CenterOnCursor(Cursors({{2, c.cursor}}), 2);
    EXPECT_TRUE(Shows(view, c.s, c.e)) << "centre " << c.cursor;
  }
  TKxWaveView view = View(0, 1000, 100, 200);
  EXPECT_FALSE(view.ZoomAround(Cursors({{1, 500}}), 0));  // C0 is off
  EXPECT_FALSE(view.CenterOnCursor(Cursors({}), 3));
  // A cursor left beyond the span (a shorter dump loaded since) keeps the
  // view inside the span.
  view = View(0, 1000, 100, 200);
  view.CenterOnCursor(Cursors({{0, 5000}}), 0);
  EXPECT_TRUE(Shows(view, 950, 1000));
}

TEST(WaveViewTest, ZoomAtKeepsTheTimeUnderThePointer) {
  struct Case {
    uint64_t fs, fe, vs, ve, anchor;
    bool in;
    uint64_t s, e;
  };
  const Case cases[] = {
      {0, 1000, 0, 1000, 250, true, 125, 625},
      {0, 1000, 125, 625, 250, false, 0, 1000},
      {0, 1000, 400, 600, 500, false, 300, 700},
      {0, 1000, 800, 1000, 900, false, 600, 1000},  // held at the end of the span
      {0, kTop, 0, kTop, kTop - 1, true, kTop / 2, kTop - 1},
      {0, kTop, kTop - 1000, kTop - 200, kTop - 400, true, kTop - 700, kTop - 300},
      {0, 1000, 10, 11, 10, true, 10, 11},  // one step cannot shrink
  };
  for (const Case& c : cases) {
    TKxWaveView view = View(c.fs, c.fe, c.vs, c.ve);
    view.ZoomAt(Time(c.anchor), c.in);
    EXPECT_TRUE(Shows(view, c.s, c.e)) << c.vs << ".." << c.ve << " at " << c.anchor;
  }
}

TEST(WaveViewTest, ZoomToADraggedRangeAndMoves) {
  TKxWaveView view = View(0, 1000, 0, 1000);
  EXPECT_TRUE(view.ZoomTo(Time(700), Time(300)));
  EXPECT_TRUE(Shows(view, 300, 700));
  view.ZoomTo(Time(1000), Time(5000));  // one step, inside the span
  EXPECT_TRUE(Shows(view, 999, 1000));
  view = View(0, 1000, 100, 200);
  view.MoveBy(Time(50), true);
  EXPECT_TRUE(Shows(view, 150, 250));
  view.MoveBy(Time(5000), true);
  EXPECT_TRUE(Shows(view, 900, 1000));
  view.MoveBy(Time(5000), false);
  EXPECT_TRUE(Shows(view, 0, 100));
  view.MoveTo(Time(950));
  EXPECT_TRUE(Shows(view, 900, 1000));
  view = View(0, kTop, kTop - 10, kTop - 5);
  view.MoveBy(Time(kTop), true);
  EXPECT_TRUE(Shows(view, kTop - 5, kTop));
}

TEST(WaveViewTest, CellXIsExactAcrossTheRange) {
  struct Case {
    uint64_t vs, ve, t;
    int width, x;
  };
  const Case cases[] = {
      {0, 1000, 500, 800, 400},
      {0, 1000, 0, 800, 0},
      {0, 1000, 1000, 800, 800},
      {100, 200, 50, 100, -50},
      {0, kTop, kTop / 2, 1000, 500},
      {kTop - 1000, kTop, kTop, 1000, 1000},
      {kTop - 1000, kTop, 0, 1000, -kFarPixel},
      {kTop - 3, kTop, kTop - 1, 2, 1},
      {0, 10000000000000, 5000000000000, 1000, 500},  // a GHDL dump's 10 s in femtoseconds
      {9999999999900, 10000000000000, 9999999999950, 700, 350},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(View(0, kTop, c.vs, c.ve).CellX(Time(c.t), c.width), c.x) << c.vs << ".." << c.ve << " at " << c.t;
  }
  EXPECT_EQ(View(0, 100, 50, 50).CellX(Time(50), 100), -1);
}

TEST(WaveViewTest, RecordedSpan) {
  TKxWaveView view;
  view.SetRecorded(true, Time(10), true, Time(99));
  EXPECT_TRUE(Shows(view, 10, 100));
  EXPECT_EQ(view.FullEnd().Value(), 100u);
  view.SetRecorded(false, Time(0), false, Time(0));
  EXPECT_FALSE(view.HasSpan());
  // A last change at 2^64 - 1 has no step after it: the span ends there,
  // instead of wrapping to 0 and lying before its start.
  view.SetRecorded(true, Time(5), true, Time(kTop));
  EXPECT_TRUE(Shows(view, 5, kTop));
  view.SetRecorded(true, Time(50), true, Time(10));
  EXPECT_TRUE(Shows(view, 0, 11));
  // The dump's last time mark ends the span where it lies past the last
  // change; a mark on the last change keeps the step after it.
  view.SetRecorded(true, Time(10), true, Time(99), Time(1605));
  EXPECT_TRUE(Shows(view, 10, 1605));
  view.SetRecorded(true, Time(10), true, Time(99), Time(99));
  EXPECT_TRUE(Shows(view, 10, 100));
  view.SetRecorded(true, Time(5), true, Time(kTop), Time(kTop));
  EXPECT_TRUE(Shows(view, 5, kTop));
}

TEST(WaveViewTest, StepsAreFractionsOfTheSpan) {
  EXPECT_EQ(LineStep(Time(100)).Value(), 20u);
  EXPECT_EQ(PageStep(Time(100)).Value(), 90u);
  EXPECT_EQ(LineStep(Time(3)).Value(), 1u);
  EXPECT_EQ(PageStep(Time(1)).Value(), 1u);
  EXPECT_EQ(LineStep(Time(kTop)).Value(), kTop / 5);
  EXPECT_EQ(PageStep(Time(kTop)).Value(), 16602069666338596453u);  // 0.9 * (2^64 - 1) ends in a half: down
}

}  // namespace
}  // namespace KelvoxTest
