/*
 * Checks two models that work on plain numbers: the view derived from a word of run-state flags,
 * and the unit, decimals and resolution of the time settings. RunStateOf gets nothing but the
 * flags, so its cases stand alone and can be reordered. The time settings test drives one object
 * through a sequence, and each step relies on the unit and decimals the previous steps left.
 */
#include <gtest/gtest.h>

#include "viewer/model/kx_run_state.h"
#include "viewer/model/kx_time_settings.h"

using namespace Kelvox;

namespace {

TEST(RunStateTest, StateTextsAndControls) {
  struct Case {
    unsigned flags;
    const char* text;
    bool controls_visible;
    bool open_vcd;
  };
  // Rows with several bits pin the precedence. 0xC0010000 holds both 0x80000000 and 0x40000000 and
  // reads No Design, so the latter wins; 0x1000000 beats 0x40000000 but loses to 0x20000000.
  const Case cases[] = {
      {0x40010000, " No Design", false, true},  // after start-up
      {0x30000, " Loading", false, true},
      {0x10000, " Ready", false, true},
      {0x80010000, " Error Reported", false, true},  // a dump that broke off
      {0xC0010000, " No Design", false, true},
      {0x40000000, " No Design", false, false},
      {0x20000000, " Closing...", false, false},
      {0x40000000 | 0x1000000, " Ready", false, false},  // ready wins over no design
      {0x20000000 | 0x1000000, " Closing...", false, false},
      {0x1000000, " Ready", true, false},  // simulation mode
      {0x4000000, " Stopped", true, false},
      {0x100, " Ready", true, false},
      {0x8000000, " Finished", true, false},
      {0x2000000, " Running", true, false},
      {0x80000000, " Error Reported", true, false},
      {0x1, " Unknown State", true, false},
  };
  for (const Case& c : cases) {
    TKxRunStateView view = RunStateOf(c.flags);
    EXPECT_EQ(view.text, c.text) << std::hex << c.flags;
    EXPECT_EQ(view.controls.visible, c.controls_visible) << std::hex << c.flags;
    EXPECT_EQ(view.show_open_vcd, c.open_vcd) << std::hex << c.flags;
  }
}

TEST(RunStateTest, SimulationModeEnablesTheRightButtons) {
  TKxRunStateView busy = RunStateOf(0x2000000);
  EXPECT_FALSE(busy.controls.run || busy.controls.step || busy.controls.reset);
  EXPECT_TRUE(busy.controls.pause && busy.controls.abort);

  TKxRunStateView stopped = RunStateOf(0x4000000);
  EXPECT_TRUE(stopped.controls.run && stopped.controls.step && stopped.controls.reset);
  // Stopping asks for a refresh but keeps the rows, whereas the ready state below asks for both.
  EXPECT_FALSE(stopped.remake_rows);
  EXPECT_TRUE(stopped.refresh_after_run);

  TKxRunStateView ready = RunStateOf(0x1000000);
  EXPECT_FALSE(ready.controls.reset);
  EXPECT_TRUE(ready.remake_rows && ready.refresh_after_run);

  TKxRunStateView finished = RunStateOf(0x8000000);
  EXPECT_TRUE(finished.controls.reset);
  EXPECT_FALSE(finished.controls.run || finished.controls.pause);
}

TEST(TimeSettingsTest, UnitAndPrecisionLists) {
  TKxTimeSettings t;
  t.SetPrecision(-9);
  std::vector<std::string> units = t.UnitEntries();
  ASSERT_EQ(units.size(), 24u);  // -9 .. 14
  EXPECT_EQ(units.front(), "ns");
  // The unit equals the precision here, so there is no finer digit to offer.
  EXPECT_EQ(t.PrecisionEntries(), std::vector<std::string>{"0"});
  EXPECT_EQ(t.Resolution(), -9);

  ASSERT_TRUE(t.ChooseUnit("us"));
  EXPECT_EQ(t.unit, -6);
  // Decimals run from 0 to unit minus precision: -6 - (-9) = 3.
  EXPECT_EQ(t.PrecisionEntries(), (std::vector<std::string>{"0", "1", "2", "3"}));
  EXPECT_EQ(t.decimals, 3);  // the last entry is chosen
  EXPECT_EQ(t.Resolution(), -9);
  t.ChooseDecimals(1);
  // The resolution is the unit less the decimals: -6 - 1 = -7.
  EXPECT_EQ(t.Resolution(), -7);
  t.ChooseDecimals(-1);  // nothing chosen: entry 0
  EXPECT_EQ(t.decimals, 0);

  EXPECT_FALSE(t.ChooseUnit("ps"));  // below the precision: not in the list
  EXPECT_EQ(t.unit, -6);

  // A new precision also drops the earlier choice of unit, which moves from -6 to -12.
  t.SetPrecision(-12);  // another load
  EXPECT_EQ(t.unit, -12);
  EXPECT_EQ(t.PrecisionEntries(), std::vector<std::string>{"0"});
}

}  // namespace
