// The horizontal scroll bar: its thumb and step sizes for a view, and the
// scroll events that move the view, on short dumps and on dumps far longer
// than 10000 views.
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_scroll.h"
#include "viewer/waveform/model/kx_wave_view.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

TKxWaveView View(uint64_t fs, uint64_t fe, uint64_t vs, uint64_t ve) {
  TKxWaveView view;
  view.Set(Time(fs), Time(fe), Time(vs), Time(ve));
  return view;
}

// One click: the code, then the end of scrolling at the bar's new place.
bool Click(TKxWaveScroll& scroll, TKxWaveView& view, int code, int position) {
  scroll.Scroll(view, code, position);
  return scroll.Scroll(view, kScrollEnd, position);
}

TEST(WaveScrollTest, BarForAView) {
  TKxScrollBarState bar = SyncScrollBar(View(0, 1000, 0, 100));
  EXPECT_EQ(bar.pageSize, 1000);
  EXPECT_EQ(bar.position, 0);
  EXPECT_EQ(bar.largeChange, 900);
  EXPECT_EQ(bar.smallChange, 200);
  bar = SyncScrollBar(View(0, 1000, 900, 1000));
  EXPECT_EQ(bar.position, 9000);
  bar = SyncScrollBar(View(0, 1000000000, 500000000, 500000100));  // the view is less than a position
  EXPECT_EQ(bar.pageSize, 1);
  EXPECT_EQ(bar.smallChange, 1);
  EXPECT_EQ(bar.position, 5000);
  bar = SyncScrollBar(View(0, ~uint64_t{0}, ~uint64_t{0} / 2, ~uint64_t{0}));
  EXPECT_EQ(bar.position, 5000);
  EXPECT_EQ(bar.pageSize, 5000);
  bar = SyncScrollBar(View(0, 0, 0, 0));
  EXPECT_EQ(bar.position, 0);
  EXPECT_EQ(bar.pageSize, kScrollPositions);
}

TEST(WaveScrollTest, OnlyTheEndOfScrollingMoves) {
  TKxWaveView view = View(0, 1000, 0, 100);
  TKxWaveScroll scroll;
  EXPECT_FALSE(scroll.Scroll(view, kScrollThumbTrack, 4000));
  EXPECT_EQ(scroll.RecordedCode(), kScrollThumbTrack);
  EXPECT_EQ(view.ViewStart().Value(), 0u);
  EXPECT_TRUE(scroll.Scroll(view, kScrollEnd, 4000));
  EXPECT_EQ(view.ViewStart().Value(), 400u);
  EXPECT_EQ(view.ViewEnd().Value(), 500u);
}

TEST(WaveScrollTest, StepsMoveByFractionsOfTheView) {
  struct Case {
    uint64_t full, vs, ve;
    int code;
    uint64_t s;
  };
  const Case cases[] = {
      {1000, 0, 100, kScrollLineDown, 20},
      {1000, 100, 200, kScrollLineUp, 80},
      {1000, 0, 100, kScrollPageDown, 90},
      {1000, 500, 600, kScrollPageUp, 410},
      {1000, 950, 1000, kScrollLineDown, 950},  // at the end already
      {1000, 5, 105, kScrollPageUp, 0},         // held at the start
      {1000, 10, 15, kScrollLineDown, 11},      // a short view moves at least one step
      // A view of 100 steps in a dump of 10^9: one position is 10^5 steps,
      // a thousand views; the steps still move by the view's own fractions.
      {1000000000, 500000000, 500000100, kScrollLineDown, 500000020},
      {1000000000, 500000000, 500000100, kScrollLineUp, 499999980},
      {1000000000, 500000000, 500000100, kScrollPageDown, 500000090},
      {1000000000, 500000000, 500000100, kScrollPageUp, 499999910},
      {1000000000, 999999950, 1000000000, kScrollPageDown, 999999950},
  };
  for (const Case& c : cases) {
    TKxWaveView view = View(0, c.full, c.vs, c.ve);
    TKxWaveScroll scroll;
    const TKxScrollBarState bar = SyncScrollBar(view);
    Click(scroll, view, c.code, bar.position);
    EXPECT_EQ(view.ViewStart().Value(), c.s) << c.vs << " code " << c.code;
    EXPECT_EQ(view.Span().Value(), c.ve - c.vs);
  }
}

TEST(WaveScrollTest, StepsWalkThroughALongDumpViewByView) {
  TKxWaveView view = View(0, 1000000000, 0, 100);
  TKxWaveScroll scroll;
  for (int i = 0; i < 50; ++i) Click(scroll, view, kScrollLineDown, SyncScrollBar(view).position);
  EXPECT_EQ(view.ViewStart().Value(), 1000u);  // fifty fifths: ten views on
  EXPECT_EQ(SyncScrollBar(view).position, 0);  // the thumb has not moved a position yet
}

TEST(WaveScrollTest, DraggingTheThumb) {
  TKxWaveView view = View(1000, 2000, 1000, 1100);
  TKxWaveScroll scroll;
  Click(scroll, view, kScrollThumbPosition, 2500);
  EXPECT_EQ(view.ViewStart().Value(), 1250u);
  Click(scroll, view, kScrollThumbPosition, 9950);  // past the last place of the thumb
  EXPECT_EQ(view.ViewStart().Value(), 1900u);
  EXPECT_EQ(view.ViewEnd().Value(), 2000u);
  EXPECT_FALSE(Click(scroll, view, kScrollBottom, 10000));  // at the end already
  EXPECT_TRUE(Click(scroll, view, kScrollTop, 0));
  EXPECT_EQ(view.ViewStart().Value(), 1000u);
  EXPECT_FALSE(Click(scroll, view, kScrollTop, 0));
  // The position's share of the span is exact near 2^64.
  const uint64_t top = ~uint64_t{0};
  view = View(0, top, 0, 1000);
  Click(scroll, view, kScrollThumbPosition, 5000);
  EXPECT_EQ(view.ViewStart().Value(), top / 2);
}

}  // namespace
}  // namespace KelvoxTest
