// The four cursors: which one the modifiers pick, the choosers' entries and
// the times their labels show, the value cursor, and the buttons' states.
#include <gtest/gtest.h>

#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_wave_buttons.h"
#include "viewer/waveform/model/kx_wave_view.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

TEST(CursorsTest, ModifiersPickACursor) {
  struct Case {
    int modifiers, cursor;
  };
  // A single modifier picks cursor 1, 2 or 3. None, or two or more together, gives cursor 0.
  const Case cases[] = {{0, 0},
                        {kModAlt, 1},
                        {kModShift, 2},
                        {kModCtrl, 3},
                        {kModShift | kModCtrl, 0},
                        {kModAlt | kModShift, 0},
                        {kModAlt | kModCtrl, 0},
                        {kModAlt | kModShift | kModCtrl, 0},
                        {kModAlt | 8, 1}};  // the held mouse button plays no part
  for (const Case& c : cases) EXPECT_EQ(CursorOfModifiers(c.modifiers), c.cursor) << c.modifiers;
}

TEST(CursorsTest, ChooserEntries) {
  TKxCursors cursors;
  EXPECT_EQ(cursors.ChooserItems(), std::vector<std::string>{" "});
  cursors.Place(3, Time(30));
  cursors.Place(1, Time(10));
  // Placed as 3 then 1, but listed by number. The difference subtracts the lower-numbered cursor
  // from the higher, wherever the two stand in time.
  EXPECT_EQ(cursors.ChooserItems(), (std::vector<std::string>{" ", "C1", "C3", "C3-C1"}));
  cursors.Place(0, Time(0));
  cursors.Place(2, Time(20));
  // With all four placed: the blank, 4 cursors and 6 pairs, 11 entries. Pairs are ordered by the
  // cursor subtracted, then by the other.
  EXPECT_EQ(cursors.ChooserItems(), (std::vector<std::string>{" ", "C0", "C1", "C2", "C3", "C1-C0", "C2-C0",
                                                              "C3-C0", "C2-C1", "C3-C1", "C3-C2"}));
}

TEST(CursorsTest, ChoiceTexts) {
  TKxTimeSettings time;
  time.SetPrecision(-12);  // ps steps shown in ns with three decimals
  time.ChooseUnit("ns");
  TKxCursors cursors;
  cursors.Place(1, Time(20));
  cursors.Place(0, Time(50));
  // 20 - 50 is -30 steps of 1 ps. The times are built from unsigned values, so a plain subtraction
  // would wrap instead of giving the sign.
  EXPECT_EQ(cursors.ChoiceText("C1-C0", time), "C1-C0 = -0.030 ns");
  EXPECT_EQ(cursors.ChoiceText("C0", time), "C0 = 0.050 ns");
  cursors.Place(1, Time(1234567));
  EXPECT_EQ(cursors.ChoiceText("C1-C0", time), "C1-C0 = 1234.517 ns");
  cursors.Place(1, Time(50));
  EXPECT_EQ(cursors.ChoiceText("C1-C0", time), "C1-C0 = 0.000 ns");
  EXPECT_EQ(cursors.ChoiceText(" ", time), " ");
  EXPECT_EQ(cursors.ChoiceText("C9", time), " ");
  // Less the 50 of C0 this is 18446744073709551565 ps, or 18446744073709551.565 ns, which rounds
  // up to a final 552 without decimals.
  cursors.Place(3, Time(~uint64_t{0}));
  time.ChooseDecimals(0);
  // Exact up to 2^64 - 1; the digits grouped by threes.
  EXPECT_EQ(cursors.ChoiceText("C3-C0", time), "C3-C0 = 18\u2009446\u2009744\u2009073\u2009709\u2009552 ns");
  // A unit of 10 or 100 reads in its group's first member.
  time.ChooseUnit("100ns");
  // C1 and C0 both stand at 50. The zero decimals chosen before the change of unit no longer
  // apply: three show again.
  EXPECT_EQ(cursors.ChoiceText("C1-C0", time), "C1-C0 = 0.000 ns");
  time.ChooseDecimals(1);
  cursors.Place(1, Time(12345678));  // 123.5 of 100 ns at one decimal
  // 12345678 - 50 = 12345628 ps is 123.45628 units of 100 ns. Rounding is done in that unit and
  // only then turned into ns, hence 12350 and not 12345.6.
  EXPECT_EQ(cursors.ChoiceText("C1-C0", time), "C1-C0 = 12\u2009350 ns");
}

TEST(CursorsTest, ValueCursor) {
  TKxCursors cursors;
  cursors.Place(2, Time(5));
  EXPECT_EQ(cursors.ValueCursor(), 2);  // the first placed shows its values
  cursors.Place(0, Time(1));
  EXPECT_EQ(cursors.ValueCursor(), 2);
  cursors.NextValueCursor();
  // Cursor 3 is not placed, so the step from 2 passes over it.
  EXPECT_EQ(cursors.ValueCursor(), 0);  // wraps from 3 to 0
  cursors.NextValueCursor();
  EXPECT_EQ(cursors.ValueCursor(), 2);
  // Turning off the value cursor leaves none, although cursor 0 is still placed; it takes a
  // further step to pick that one up.
  cursors.Off(2);
  EXPECT_EQ(cursors.ValueCursor(), -1);
  cursors.NextValueCursor();
  EXPECT_EQ(cursors.ValueCursor(), 0);
  cursors.Off(0);
  cursors.NextValueCursor();
  EXPECT_EQ(cursors.ValueCursor(), -1);
  EXPECT_FALSE(cursors.AnyActive());
}

TEST(CursorsTest, ButtonStates) {
  struct Case {
    uint64_t fe, vs, ve;
    int cursors;
    bool full, zoomIn, zoomOut, go, off, range, around;
  };
  // An empty span turns everything off. Zooming in stops at a view one step wide (10..11). One
  // cursor is enough for go, off and around; range needs two.
  const Case cases[] = {
      {0, 0, 0, 0, false, false, false, false, false, false, false},
      {100, 0, 100, 0, false, true, false, false, false, false, false},
      {100, 10, 11, 0, true, false, true, false, false, false, false},
      {100, 10, 20, 1, true, true, true, true, true, false, true},
      {100, 0, 100, 2, false, true, false, true, true, true, true},
  };
  for (const Case& c : cases) {
    TKxWaveView view;
    view.Set(Time(0), Time(c.fe), Time(c.vs), Time(c.ve));
    TKxCursors cursors;
    // Every cursor goes to time 5, so the 10..20 view expects go and around for a cursor out of
    // sight, and range is on even for two at the same time.
    for (int i = 0; i < c.cursors; ++i) cursors.Place(i, Time(5));
    const TKxWaveButtons b = UpdateButtons(view, cursors, TKxWaveButtons{});
    EXPECT_EQ(b.full, c.full) << c.vs << ".." << c.ve;
    EXPECT_EQ(b.zoomIn, c.zoomIn) << c.vs << ".." << c.ve;
    EXPECT_EQ(b.zoomOut, c.zoomOut) << c.vs << ".." << c.ve;
    EXPECT_EQ(b.go, c.go);
    EXPECT_EQ(b.off, c.off);
    EXPECT_EQ(b.range, c.range);
    EXPECT_EQ(b.around, c.around);
  }
}

}  // namespace
}  // namespace KelvoxTest
