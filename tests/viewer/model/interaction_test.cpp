// The waveform page's questions and searches: bit rows, digits and array
// ranges asked for, the "Go" time, next and previous change, Find value,
// and snapping without a history.
#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/waveform/model/kx_change_jump.h"
#include "viewer/waveform/model/kx_go_time.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_value_query.h"
#include "viewer/waveform/model/kx_wave_prompts.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class InteractionTest : public WaveformModelFixture {
 protected:
  // Runs the search to its end; the found time, or -1.
  long long FindFrom(std::size_t row, const std::string& text, bool later, bool at) {
    TKxValueQuery query;
    if (!MakeValueQuery(host_, model_.rows[row], text, query)) return -2;
    model_.StartFind(std::move(query), later, at);
    while (model_.search.Step(host_) == TKxSearchState::Running) {
    }
    return model_.search.State() == TKxSearchState::Found ? static_cast<long long>(model_.search.FoundTime())
                                                          : -1;
  }
  TScriptedAsker asker_;
};

TEST_F(InteractionTest, BitRowsAskedForAndAskedAgain) {
  LoadRows(kInteractionDump, {"top.clk", "top.wide"});
  asker_.answers = {"1 2", "(2,0),31"};
  ASSERT_TRUE(AskBitRows(asker_, host_, model_.rows, 1, model_.cursors));
  ASSERT_EQ(asker_.asked.size(), 2u);
  EXPECT_EQ(asker_.asked[0].caption, "Kelvox Waveform Viewer");
  EXPECT_EQ(asker_.asked[0].prompt, "Enter bits and/or bit ranges, e.g. '(2,0),31' for bits 0,1,2,31");
  EXPECT_EQ(asker_.asked[0].text, "(31,0)");
  EXPECT_EQ(asker_.asked[1].text, "(31,0)");  // asked again with the first text
  EXPECT_EQ(asker_.told, (std::vector<std::string>{"Can't parse bits:1 2"}));
  ASSERT_EQ(model_.rows.Count(), 6u);
  const int bits[] = {0, 1, 2, 31};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(model_.rows[2 + i].IsBit());
    EXPECT_EQ(model_.rows[2 + i].bitIndex, bits[i]);
  }
  // Cancel leaves everything as it was.
  asker_.answers.clear();
  EXPECT_FALSE(AskBitRows(asker_, host_, model_.rows, 1, model_.cursors));
  EXPECT_EQ(model_.rows.Count(), 6u);
}

TEST_F(InteractionTest, DigitsAndArrayRanges) {
  LoadRows(kInteractionDump, {"top.temp", "top.data"});
  TKxWaveWire& real = model_.rows[0];
  struct Case {
    const char* answer;
    int digits;
    const char* told;
  } cases[] = {{"3", 3, nullptr},
               {" 15 ", 15, nullptr},
               {"16", -1, nullptr},
               {"-7", -1, nullptr},
               {"0", 0, nullptr},
               {"2.5", 0, "'2.5' is not a valid integer value"},
               {"", 0, "'' is not a valid integer value"}};
  for (const Case& c : cases) {
    asker_.told.clear();
    asker_.answers = {c.answer};
    AskDigits(asker_, real);
    EXPECT_EQ(real.digits, c.digits) << c.answer;
    EXPECT_EQ(asker_.told.empty() ? std::string() : asker_.told[0], c.told ? c.told : "") << c.answer;
  }
  EXPECT_EQ(asker_.asked.back().prompt, "Specify number of significant digits [-1,15]); -1 for all");
  EXPECT_EQ(asker_.asked.back().text, "0");
  // The kernel keeps no array storage: every range text is refused, and
  // the box asks again with the second prompt until it is cancelled.
  TKxWaveWire array = model_.rows[1];
  array.ranges = {{5, 2}, {0, 15}};
  asker_.asked.clear();
  asker_.answers = {"(5,3)", std::string(600, '1')};
  EXPECT_FALSE(AskArrayRanges(asker_, host_, array));
  ASSERT_EQ(asker_.asked.size(), 3u);
  EXPECT_EQ(asker_.asked[0].caption, "Array Display Ranges");
  EXPECT_EQ(asker_.asked[0].prompt, "Define ranges, e.g. (5,2); (0x10,0xff)");
  EXPECT_EQ(asker_.asked[0].text, "(5,2)(0,15)");
  EXPECT_EQ(asker_.asked[1].prompt, "Define ranges (e.g. (5,2); (0x10,0xff)");
  EXPECT_EQ(asker_.asked[2].text, "(5,2)(0,15)");
}

TEST_F(InteractionTest, GoTimes) {
  // Precision 1 ps, the display unit `shift` decades above it: the
  // fraction beyond the precision is cut, not rounded. A typed unit reads
  // the number in it; blanks and the readouts' thin spaces are skipped.
  struct Case {
    const char* text;
    int shift;
    bool ok;
    uint64_t steps;
  } cases[] = {
      {"1.5", 3, true, 1500},
      {"1.2345", 3, true, 1234},
      {"0.000", 3, true, 0},
      {" 42 ", 0, true, 42},
      {"7.", 2, true, 700},
      {".5", 1, true, 5},
      {"18446744073709551615", 0, true, ~uint64_t{0}},
      {"18446744073709551616", 0, false, 0},  // past 64 bits: no time, not a wrapped one
      {"123456789012345678901234", 0, false, 0},
      {"-5", 0, false, 0},
      {"1e3", 0, false, 0},
      {"1.2.3", 0, false, 0},
      {"", 0, false, 0},
      {".", 0, false, 0},
      {"1.5 us", 3, true, 1500000},
      {"250ns", 0, true, 250000},
      {"0.000 ns", 3, true, 0},
      {"12\u2009345 ps", 3, true, 12345},
      {"2 s", 3, true, 2000000000000},
      {"1500 fs", 3, true, 1},  // below the precision: cut
      {"5 ks", 3, false, 0},    // kiloseconds are "Ks"
      {"ns", 3, false, 0},
      {"1 ns 2", 3, false, 0},
      {"20000000 s", 3, false, 0},  // 2 * 10^19 ps
  };
  for (const Case& c : cases) {
    uint64_t steps = 99;
    TKxTimeSettings time;
    time.SetPrecision(-12);
    time.unit = -12 + c.shift;
    EXPECT_EQ(ParseGoTime(c.text, time, steps), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(steps, c.steps) << c.text;
    }
  }
  TKxTimeSettings ns;
  ns.SetPrecision(-9);
  EXPECT_EQ(GoStartText(ns), "0 ns");
  ns.SetPrecision(-12);
  ns.ChooseUnit("ns");
  EXPECT_EQ(GoStartText(ns), "0.000 ns");

  LoadRows(kInteractionDump, {"top.clk"});  // 0..41 ns
  time_.SetPrecision(-12);
  time_.unit = -9;
  time_.decimals = 3;
  TKxWaveView view;
  view.Set(Time(0), Time(41000), Time(0), Time(41000));
  asker_.answers = {"50", "abc", "1.2345"};
  uint64_t t = 0;
  ASSERT_TRUE(AskGoTime(asker_, 2, time_, view, t));
  EXPECT_EQ(t, 1234u);
  EXPECT_EQ(asker_.asked[0].caption, "Move Cursor (C2)");
  EXPECT_EQ(asker_.asked[0].prompt, "Simulation time");
  EXPECT_EQ(asker_.asked[0].text, "0.000 ns");
  EXPECT_EQ(asker_.asked[2].text, "0.000 ns");
  EXPECT_EQ(asker_.told,
            (std::vector<std::string>{"Value out of range: 50 (the dump runs from 0.000 ns to 41.000 ns)",
                                      "Value out of range: abc (the dump runs from 0.000 ns to 41.000 ns)"}));
}

TEST_F(InteractionTest, NextAndPreviousChangeAcrossRows) {
  // clk changes at 0, 10, 20, 30, 40; data at 0, 15, 25, 40.
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.bus"});
  const std::vector<std::size_t> both{0, 1};
  struct Case {
    uint64_t t;
    bool later;
    bool found;
    uint64_t change;
  } cases[] = {
      {0, true, true, 10},   {10, true, true, 15},  {12, true, true, 15},  {15, true, true, 20},
      {25, true, true, 30},  {40, true, false, 0},  {99, true, false, 0},  // after the last change
      {40, false, true, 30}, {30, false, true, 25}, {16, false, true, 15}, {10, false, true, 0},
      {0, false, false, 0},  // before the first
  };
  for (const Case& c : cases) {
    uint64_t change = 12345;
    EXPECT_EQ(NearestRowChange(host_, model_.rows, both, c.t, c.later, change), c.found)
        << c.t << " " << c.later;
    if (c.found) {
      EXPECT_EQ(change, c.change) << c.t << " " << c.later;
    }
  }
  // A bit row changes where its bit does: bus is 0000, 1x0z at 15 and
  // 0100 at 30, so bit 2 is 0, x, then 1, and bit 1 stays 0 throughout.
  ASSERT_TRUE(model_.rows.AddBitRows(host_, "(2,1)", model_.rows[2].var, 3, model_.cursors));
  ASSERT_EQ(model_.rows[3].bitIndex, 1);
  uint64_t unchanged = 0;
  EXPECT_FALSE(RowChange(host_, model_.rows[3], 0, true, unchanged));
  EXPECT_FALSE(RowChange(host_, model_.rows[3], 35, false, unchanged) && unchanged != 0);
  model_.rows.Rows().erase(model_.rows.Rows().begin() + 3);
  uint64_t change = 0;
  EXPECT_TRUE(RowChange(host_, model_.rows[3], 0, true, change));
  EXPECT_EQ(change, 15u);
  EXPECT_TRUE(RowChange(host_, model_.rows[3], 35, false, change));
  EXPECT_EQ(change, 30u);
  EXPECT_TRUE(RowChange(host_, model_.rows[3], 30, false, change));
  EXPECT_EQ(change, 15u);
  EXPECT_TRUE(RowChange(host_, model_.rows[3], 15, false, change));
  EXPECT_EQ(change, 0u);  // the run before 15 began with the first record
  EXPECT_FALSE(RowChange(host_, model_.rows[3], 30, true, change));

  // Through the model: the selected rows move the value cursor, C0 when
  // there is none, and the view follows when the cursor leaves it.
  model_.rows[0].selected = model_.rows[1].selected = true;
  model_.PlaceCursor(0, Time(12), -1);
  model_.view.Set(model_.view.FullStart(), model_.view.FullEnd(), Time(0), Time(16));
  bool moved = false;
  ASSERT_TRUE(model_.JumpToChange(true, moved));
  EXPECT_EQ(model_.cursors[0].time.Value(), 15u);
  EXPECT_FALSE(moved);
  ASSERT_TRUE(model_.JumpToChange(true, moved));
  EXPECT_EQ(model_.cursors[0].time.Value(), 20u);
  EXPECT_TRUE(moved);
  EXPECT_LE(model_.view.ViewStart().Value(), 20u);
  EXPECT_GE(model_.view.ViewEnd().Value(), 20u);
  EXPECT_EQ(model_.rows[1].cursorText[0], "'ha0");
}

TEST_F(InteractionTest, FindValue) {
  // data: 05, a0 at 15, 05 at 25, ff at 40.
  LoadRows(kInteractionDump, {"top.data", "top.bus", "top.ch", "top.wide"});
  model_.PlaceCursor(0, Time(0), -1);
  EXPECT_EQ(FindFrom(0, "05", true, true), 0);    // at the cursor itself
  EXPECT_EQ(FindFrom(0, "5", true, false), 25);   // after it: the next time it becomes 05
  EXPECT_EQ(FindFrom(0, "A_0", true, true), 15);  // "_" ignored, either case
  EXPECT_EQ(FindFrom(0, "12", true, true), -1);   // no match
  model_.PlaceCursor(0, Time(30), -1);
  EXPECT_EQ(FindFrom(0, "05", false, false), 25);  // backwards
  EXPECT_EQ(FindFrom(0, "ff", false, false), -1);
  // x digits: bus is 1x0z from 15; in binary.
  model_.rows[1].format = kFormatBinary;
  model_.PlaceCursor(0, Time(0), -1);
  EXPECT_EQ(FindFrom(1, "1x0z", true, true), 15);
  EXPECT_EQ(FindFrom(1, "1x0?", true, true), 15);
  EXPECT_EQ(FindFrom(1, "100", true, true), 30);  // 0100: a leading zero fewer
  // Decimal and characters.
  model_.rows[0].format = kFormatDecimal;
  EXPECT_EQ(FindFrom(0, "160", true, true), 15);
  model_.rows[2].format = kFormatChars;
  EXPECT_EQ(FindFrom(2, "B", true, true), 40);
  // The 32-bit vector: bit 31 and 5 together at 25.
  EXPECT_EQ(FindFrom(3, "8000_0005", true, true), 25);
  // A bit row finds its bit.
  ASSERT_TRUE(model_.rows.AddBitRows(host_, "31", model_.rows[3].var, 4, model_.cursors));
  EXPECT_EQ(FindFrom(4, "1", true, true), 25);
  // Texts that are no value of the row.
  struct Case {
    std::size_t row;
    int format;
    const char* text;
  } bad[] = {{3, kFormatHex, "123456789"}, {3, kFormatHex, "g"},    {1, kFormatBinary, "12"},
             {1, kFormatBinary, "10000"},  {1, kFormatHex, "1f"},   {0, kFormatDecimal, "256"},
             {0, kFormatDecimal, "1x"},    {2, kFormatChars, "AB"}, {0, kFormatHex, ""},
             {4, kFormatBinary, "2"},      {4, kFormatBinary, "10"}};
  for (const Case& c : bad) {
    model_.rows[c.row].format = c.format;
    TKxValueQuery query;
    EXPECT_FALSE(MakeValueQuery(host_, model_.rows[c.row], c.text, query)) << c.text;
  }
}

TEST_F(InteractionTest, FindValueAskedForAndAskedAgain) {
  LoadRows(kInteractionDump, {"top.data"});
  model_.rows[0].nameText = "data";
  asker_.answers = {"xyz", "a0"};
  TKxValueQuery query;
  ASSERT_TRUE(AskFindValue(asker_, host_, model_.rows[0], "05", query));
  EXPECT_EQ(query.text, "a0");
  ASSERT_EQ(asker_.asked.size(), 2u);
  EXPECT_EQ(asker_.asked[0].text, "05");
  EXPECT_EQ(asker_.asked[0].prompt, "Value of data (hexadecimal; x and z digits allowed)");
  EXPECT_EQ(asker_.asked[1].text, "xyz");  // to be corrected
  EXPECT_EQ(asker_.told, (std::vector<std::string>{"Can't parse value:xyz"}));
}

TEST_F(InteractionTest, SnapWithoutAHistoryKeepsTheClickedTime) {
  LoadRows(kInteractionDump, {"top.clk"});
  // A window without a kernel: the nearest change answers nothing.
  TKxViewerHost none;
  TKxWaveformModel empty(none, time_);
  empty.rows.Rows().push_back(model_.rows[0]);
  empty.snap = true;
  empty.PlaceCursor(1, Time(14), 0);
  EXPECT_EQ(empty.cursors[1].time.Value(), 14u);
  // With the history it snaps.
  model_.snap = true;
  model_.PlaceCursor(1, Time(14), 0);
  EXPECT_EQ(model_.cursors[1].time.Value(), 10u);
}

TEST_F(InteractionTest, TheCursorAClickPlaces) {
  // Exactly one key picks C1 to C3; no key the page's choice; two or more C0.
  model_.plainCursor = 2;
  EXPECT_EQ(model_.CursorFor(0), 2);
  EXPECT_EQ(model_.CursorFor(kModAlt), 1);
  EXPECT_EQ(model_.CursorFor(kModShift), 2);
  EXPECT_EQ(model_.CursorFor(kModCtrl), 3);
  EXPECT_EQ(model_.CursorFor(kModAlt | kModShift), 0);
  EXPECT_EQ(model_.CursorFor(kModCtrl | kModShift), 0);
}

}  // namespace
}  // namespace KelvoxTest
