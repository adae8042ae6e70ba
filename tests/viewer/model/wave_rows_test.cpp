// The rows of the waveform page against the real kernel: what AddSignals
// makes of each kind of signal, bit rows, the texts at the cursors, name
// and type texts, and what a refresh keeps.
#include <string>

#include "kernel/history/kx_dump.h"
#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_row_texts.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Loads small VCD texts into the kernel through a started host, adds rows by signal name, and
// compares the fields and texts that the waveform model gives them. A test usually calls LoadRows
// first, then places cursors or moves the view, then reads the row, header or hint texts that
// follow from it. The tests with the WaveRowsTest fixture share one set-up of host, time settings
// and model; the value header's fitting is tested without a host. Many expected values are read
// straight off this dump, so a changed time or value here changes the results of several tests.
constexpr const char* kRowsDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " data [7:0] $end
$var event 1 # ev $end
$var real 64 $ temp $end
$var reg 4 % nib [3:0] $end
$scope module sub $end
$var wire 1 & x $end
$upscope $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b00000101 "
r1.5 $
bxz10 %
0&
$end
#10
1!
1#
#20
0!
b10100000 "
r-2.25 $
#30
1#
1&
)";

// GoogleTest makes a new fixture object for each test, so rows, cursors, snap and time unit start
// afresh every time. The inherited TearDown stops the host and removes the dump files.
class WaveRowsTest : public ViewerHostFixture {
 protected:
  void SetUp() override {
    ViewerHostFixture::SetUp();
    // The dumps at 1 ns count in steps of 10^-9 s, so step 12 reads as "12 ns". Tests with
    // femtosecond dumps set -15 themselves before they load.
    time_.SetPrecision(-9);
  }
  TKxVar* Var(const char* name) {
    TKxVar* v = host_.FindVar(name);
    // ASSERT_NE needs a void function, so an unknown name only marks the test as failed here and
    // the null pointer still goes back to the caller.
    EXPECT_NE(v, nullptr) << name;
    return v;
  }
  TKxWaveformModel& Model() { return model_; }
  // Loads the dump and refreshes, as the window does after a load.
  void LoadRows(const char* dump, std::initializer_list<const char*> names) {
    // A failed load leaves LoadRows at once but not the test that called it; its later checks then
    // run on a model without the new rows.
    ASSERT_EQ(Load(dump), 0);
    model_.ResetView();
    model_.RefreshAfterRun();
    // The names are looked up only after the load, when the dump's signals exist. Their order in
    // the list becomes the order of the rows.
    std::vector<TKxVar*> vars;
    for (const char* name : names) vars.push_back(Var(name));
    model_.AddSignals(vars);
  }
  std::string At(std::size_t row, int c) { return model_.rows[row].cursorText[static_cast<std::size_t>(c)]; }

  // Must stay declared before model_, which takes it in its initializer. The model goes on seeing
  // later changes to it: choosing "ms" after the load changes the text of ChoiceText.
  TKxTimeSettings time_;
  TKxWaveformModel model_{host_, time_};
};

TEST_F(WaveRowsTest, EachKindOfSignalGetsItsRow) {
  LoadRows(kRowsDump, {"top.clk", "top.data", "top.ev", "top.temp", "top.nib"});
  const TKxWaveRows& rows = Model().rows;
  ASSERT_EQ(rows.Count(), 5u);
  EXPECT_EQ(rows[0].format, kFormatBinary);
  EXPECT_FALSE(rows[0].IsVector());
  EXPECT_EQ(rows[1].format, kFormatHex);
  EXPECT_EQ(rows[1].flags & (kTypeRanged | kRowVector), kTypeRanged | kRowVector);
  EXPECT_TRUE(rows[2].IsEvent());
  EXPECT_EQ(rows[2].format, kFormatBinary);
  EXPECT_TRUE(rows[3].IsReal());
  EXPECT_EQ(rows[3].format, kFormatReal);
  // The range of a real row comes from the recorded values, here 1.5 at 0 and -2.25 at 20.
  EXPECT_EQ(rows[3].realMax, 1.5);
  EXPECT_EQ(rows[3].realMin, -2.25);
  // A row for a whole vector has bitIndex 0 too, the same as a row for bit 0, so the index alone
  // does not tell them apart; IsBit does.
  EXPECT_EQ(rows[4].bitIndex, 0);
  for (const TKxWaveWire& row : rows.Rows()) {
    EXPECT_EQ(row.digits, 5);
    EXPECT_EQ(row.nameMode, row.IsVector() ? kNameShortRange : kNameShort);  // "data[7:0]"
    EXPECT_EQ(row.typeMode, 0);
    EXPECT_FALSE(row.selected);
  }
  EXPECT_EQ(Model().view.FullStart().Value(), 0u);
  // The last change is at 30 and the span includes the step after it, so it ends at 31.
  EXPECT_EQ(Model().view.FullEnd().Value(), 31u);
}

// The dump goes on to #45 after its last change at 30: the span runs to
// the mark, so the last stretch shows.
TEST_F(WaveRowsTest, FullSpanEndsAtTheDumpsLastTimeMark) {
  // The mark at 45 is itself the end, with no further step added, unlike the 31 that follows from
  // the last change at 30.
  const std::string dump = std::string(kRowsDump) + "#45\n";
  LoadRows(dump.c_str(), {"top.clk"});
  EXPECT_EQ(Model().view.FullEnd().Value(), 45u);
  EXPECT_EQ(Model().view.ViewEnd().Value(), 45u);
  Model().view.ZoomIn();
  Model().view.ZoomFull();
  EXPECT_EQ(Model().view.ViewEnd().Value(), 45u);
}

// Until a cursor is placed the value column shows the values at the
// view's left edge and follows it; then the value cursor's; after the last
// cursor goes off, the edge's again.
TEST_F(WaveRowsTest, ValuesAtTheViewsEdgeBeforeACursor) {
  LoadRows(kRowsDump, {"top.clk", "top.data", "top.nib", "top.ev"});
  TKxWaveformModel& m = Model();
  EXPECT_EQ(m.ValueHeader(), "at 0 ns");
  EXPECT_EQ(m.ShownValue(m.rows[0]), "'b0");
  EXPECT_EQ(m.ShownValue(m.rows[1]), "'h05");
  EXPECT_EQ(m.ShownValue(m.rows[2]), "'hX");
  // At 12 clk still has the 1 set at 10, and ev, which fired at 10, is back to 0.
  m.view.ZoomTo(Time(12), Time(30));
  EXPECT_EQ(m.ValueHeader(), "at 12 ns");
  EXPECT_EQ(m.ShownValue(m.rows[0]), "'b1");
  EXPECT_EQ(m.ShownValue(m.rows[3]), "0");
  m.rows[1].format = kFormatBinary;  // a new format: the text made again
  EXPECT_EQ(m.ShownValue(m.rows[1]), "'b0000_0101");
  // The row argument -1 names no row to snap to. At 25 both signals have their values from 20: clk
  // 0 and data a0, in the binary format chosen above.
  m.PlaceCursor(2, Time(25), -1);
  EXPECT_EQ(m.ValueHeader(), "at C2");
  EXPECT_EQ(m.ShownValue(m.rows[0]), "'b0");
  EXPECT_EQ(m.ShownValue(m.rows[1]), "'b1010_0000");
  // Shift stands for C2, the only cursor placed, so the header goes back to the view's left edge
  // at 12.
  m.CursorOff(kModShift);
  EXPECT_EQ(m.ValueHeader(), "at 12 ns");
  EXPECT_EQ(m.ShownValue(m.rows[0]), "'b1");
}

TEST_F(WaveRowsTest, TextsAtEveryCursor) {
  LoadRows(kRowsDump, {"top.clk", "top.data", "top.ev", "top.temp", "top.nib"});
  const uint64_t times[4] = {0, 10, 15, 20};
  for (int c = 0; c < 4; ++c) Model().PlaceCursor(c, Time(times[c]), -1);
  // One line per row, one column per cursor. A cursor exactly on a change shows the new value:
  // data reads a0 at 20 but still 05 at 15. In hex a digit with mixed x, z and known bits shows as
  // X.
  const char* expected[5][4] = {{"'b0", "'b1", "'b1", "'b0"},
                                {"'h05", "'h05", "'h05", "'ha0"},
                                {"?", "1", "0", "0"},  // 1 only when it fires; nothing before the first
                                {"1.5", "1.5", "1.5", "-2.25"},
                                {"'hX", "'hX", "'hX", "'hX"}};
  for (std::size_t r = 0; r < 5; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_EQ(At(r, c), expected[r][c]) << "row " << r << " C" << c;
  }
  // Bit rows of the nibble: one value at every cursor.
  ASSERT_TRUE(Model().rows.AddBitRows(host_, "(3,0)", Var("top.nib"), 5, Model().cursors));
  ASSERT_EQ(Model().rows.Count(), 9u);
  const char* bits[4] = {"0", "1", "z", "x"};  // bits 0 to 3 of xz10
  for (std::size_t b = 0; b < 4; ++b) {
    EXPECT_EQ(Model().rows[5 + b].bitIndex, static_cast<int>(b));
    EXPECT_TRUE(Model().rows[5 + b].IsBit());
    EXPECT_FALSE(Model().rows[5 + b].IsVector());
    for (int c = 0; c < 4; ++c) EXPECT_EQ(At(5 + b, c), bits[b]) << "bit " << b << " C" << c;
  }
}

TEST_F(WaveRowsTest, BitListsAndTheirLimits) {
  LoadRows(kRowsDump, {"top.data"});
  TKxWaveRows& rows = Model().rows;
  // The range and the single bit give 0, 1, 2 and 7, put in from index 1 on, below data itself.
  ASSERT_TRUE(rows.AddBitRows(host_, "(2,0),7", Var("top.data"), 1, Model().cursors));
  ASSERT_EQ(rows.Count(), 5u);
  const int expected[] = {0, 1, 2, 7};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(rows[1 + i].bitIndex, expected[i]);
  EXPECT_TRUE(rows.AddBitRows(host_, "5", Var("top.data"), 0, Model().cursors));
  EXPECT_EQ(rows[0].bitIndex, 5);
  // Not parsed, or outside the vector's range: nothing added.
  for (const char* text : {"1 2", "(1,2", "8", "(0,2000000000)", "-1"}) {
    EXPECT_FALSE(rows.AddBitRows(host_, text, Var("top.data"), 0, Model().cursors)) << text;
  }
  EXPECT_EQ(rows.Count(), 6u);
}

TEST_F(WaveRowsTest, NameAndTypeTexts) {
  LoadRows(kRowsDump, {"top.data", "top.sub.x"});
  TKxWaveWire& vector = Model().rows[0];
  TKxWaveWire& scalar = Model().rows[1];
  std::vector<std::string> names;
  // The name is read before each step, so the first entry is the starting mode and the fifth shows
  // that the four modes of a vector come round again. A scalar has no range to show and so only
  // two modes.
  for (int i = 0; i < 5; ++i) {
    names.push_back(RowNameText(host_, vector));
    CycleNameMode(vector);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"data[7:0]", "Kelvox.top.data", "Kelvox.top.data[7:0]", "data",
                                             "data[7:0]"}));
  names.clear();
  for (int i = 0; i < 3; ++i) {
    names.push_back(RowNameText(host_, scalar));
    CycleNameMode(scalar);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"x", "Kelvox.top.sub.x", "x"}));
  // The name cell's hint: full name, kind, width and range.
  EXPECT_EQ(RowHint(host_, vector), "Kelvox.top.data\nreg, 8 bits [7:0]");
  EXPECT_EQ(RowHint(host_, scalar), "Kelvox.top.sub.x\nwire, 1 bit");
  // Hint counts its rows from 1: row 2 is rows[1], the scalar. A row past the last one gives an
  // empty hint.
  EXPECT_EQ(Model().Hint(kColSignal, 2), "Kelvox.top.sub.x\nwire, 1 bit");
  EXPECT_EQ(Model().Hint(kColValue, 1), "'h05");  // the whole value: the cell may cut it
  EXPECT_EQ(Model().Hint(kColWave, 9), "");
  EXPECT_EQ(RowTypeText(host_, vector), "reg");
  ToggleTypeMode(vector);
  EXPECT_EQ(RowTypeText(host_, vector), "ulogic");
  // Adding rows may move the stored ones, so vector and scalar are not used after this call and
  // the new row is fetched by its index.
  ASSERT_TRUE(Model().rows.AddBitRows(host_, "3", vector.var, 2, Model().cursors));
  TKxWaveWire& bit = Model().rows[2];
  EXPECT_EQ(RowNameText(host_, bit), "data[3]");
  // nameText holds the bare name; the "[3]" is added by RowNameText from the bit's index.
  EXPECT_EQ(bit.nameText, "data");
  EXPECT_EQ(RowHint(host_, bit), "Kelvox.top.data[3]\nreg, 1 bit");
  EXPECT_EQ(ValueHeaderSecondLine(-1, "0 ns"), "at 0 ns");
  EXPECT_EQ(ValueHeaderSecondLine(2, "0 ns"), "at C2");
}

// The value header's time in columns of a given width, measured here in
// characters: never cut into another time, in a larger unit while exact.
TEST(ValueHeaderFit, TimeNeverCut) {
  // Counts characters of UTF-8 text by skipping continuation bytes, those of the form 10xxxxxx.
  // The ellipsis takes three bytes but counts as one, so the widths below are in characters.
  const auto chars = [](const std::string& text) {
    int n = 0;
    for (unsigned char c : text) n += (c & 0xC0) != 0x80;
    return n;
  };
  TKxTimeSettings ps;
  ps.SetPrecision(-12);
  // A copy that differs only in its chosen unit: 1400000 steps are 1.4 us under both settings.
  TKxTimeSettings ns = ps;
  ASSERT_TRUE(ns.ChooseUnit("ns"));
  const std::string thin = kThinSpace;
  struct TCase {
    const TKxTimeSettings& time;
    uint64_t t;
    int cursor, width;
    std::string shown;
  } cases[] = {
      {ps, 1400000, -1, 40, "at 1" + thin + "400" + thin + "000 ps"},
      {ps, 1400000, -1, 15, "at 1" + thin + "400" + thin + "000 ps"},
      {ps, 1400000, -1, 14, "at 1400 ns"},
      {ps, 1400000, -1, 9, "at 1.4 us"},
      {ps, 1400000, -1, 8, "at 1.4…"},
      {ps, 1400000, -1, 4, "at…"},
      {ps, 1400000, -1, 1, "…"},
      {ps, 1400000, -1, 0, ""},
      {ps, 1400001, -1, 14, "at 1400.001 ns"},
      {ps, 1400001, -1, 13, "at 1400.001…"},
      {ns, 1400000, -1, 12, "at 1.4 us"},
      {ps, 0, -1, 7, "at 0 ps"},
      {ps, 1400000, 2, 40, "at C2"},
      {ps, 1400000, 2, 3, "at…"},
  };
  // The grouped picosecond text has exactly 15 characters, so at 14 it changes to "at 1400 ns" and
  // at 9 to "at 1.4 us". When no exact text fits, the ellipsis marks the cut: 1400001 ps needs 14
  // characters as "at 1400.001 ns" and at 13 loses its unit.
  for (const TCase& c : cases) {
    EXPECT_EQ(FitValueHeader(c.cursor, TKxUInt64(c.t), c.time, c.width, chars), c.shown)
        << c.t << " in " << c.width;
    EXPECT_LE(chars(FitValueHeader(c.cursor, TKxUInt64(c.t), c.time, c.width, chars)), c.width);
  }
}

TEST_F(WaveRowsTest, FormatCycles) {
  LoadRows(kRowsDump, {"top.data", "top.temp", "top.clk", "top.ev"});
  TKxWaveRows& rows = Model().rows;
  std::vector<int> seen;
  for (int i = 0; i < 5; ++i) {
    // Steps on from the starting hex format; five steps lead back to it.
    EXPECT_TRUE(CycleFormat(rows[0]));
    seen.push_back(rows[0].format);
  }
  EXPECT_EQ(seen, (std::vector<int>{kFormatBinary, kFormatOctal, kFormatDecimal, kFormatChars, kFormatHex}));
  seen.clear();
  for (int i = 0; i < 4; ++i) {
    CycleFormat(rows[1]);
    seen.push_back(rows[1].format & 7);
  }
  EXPECT_EQ(seen, (std::vector<int>{5, 2, 3, 1}));  // text, points, line, steps, text
  // A one-bit wire and an event have no other format to step to, so CycleFormat returns false for
  // them.
  EXPECT_FALSE(CycleFormat(rows[2]));
  EXPECT_FALSE(CycleFormat(rows[3]));
  Model().PlaceCursor(0, Time(20), -1);
  rows[0].format = kFormatDecimal;
  // The texts at the cursors are stored in the row. After format or digits are set directly they
  // have to be made again by this call; hex a0 then reads as 160.
  rows.UpdateCursorTexts(host_, rows[0], Model().cursors);
  EXPECT_EQ(At(0, 0), "'d160");
  // Digits counts significant digits, not decimals. With two of them -2.25 lies exactly halfway
  // and comes out as -2.2.
  rows[1].digits = 2;
  rows.UpdateCursorTexts(host_, rows[1], Model().cursors);
  EXPECT_EQ(At(1, 0), "-2.2");
}

TEST_F(WaveRowsTest, RefreshDropsBitRowsAndKeepsTheRest) {
  LoadRows(kRowsDump, {"top.data", "top.clk"});
  ASSERT_TRUE(Model().rows.AddBitRows(host_, "(1,0)", Var("top.data"), 1, Model().cursors));
  ASSERT_EQ(Model().rows.Count(), 4u);
  // The rows are now data, bit 0, bit 1 and clk, so index 3 is clk. After the refresh the same row
  // is at index 1 and must still have this name mode.
  Model().rows[3].nameMode = kNameFull;
  Model().RefreshAfterRun();
  ASSERT_EQ(Model().rows.Count(), 2u);
  EXPECT_EQ(Model().rows[0].var, Var("top.data"));
  EXPECT_EQ(Model().rows[1].var, Var("top.clk"));
  EXPECT_EQ(Model().rows[1].nameMode, kNameFull);
  EXPECT_EQ(Model().rows.SignalVariables(), (std::vector<TKxVar*>{Var("top.data"), Var("top.clk")}));
}

TEST_F(WaveRowsTest, NewRowsGoBelowAChosenRow) {
  LoadRows(kRowsDump, {"top.clk", "top.data", "top.ev"});
  TKxGridSelection& chosen = Model().grid.Selection();
  // The chosen row is index 1, data, so nib goes in at index 2 and pushes ev down to 3.
  chosen = {kColSignal, 1, kColSignal, 1};
  Model().AddSignals({Var("top.nib")});
  EXPECT_EQ(Model().rows[2].var, Var("top.nib"));
  // The selection parked on the spare column chooses nothing: the end.
  chosen = TKxGridSelection{};
  chosen.bottom = 1;
  Model().AddSignals({Var("top.temp")});
  EXPECT_EQ(Model().rows[4].var, Var("top.temp"));
  // AddSignals returns how many rows it added, so an empty list gives 0.
  EXPECT_EQ(Model().AddSignals({}), 0u);
}

TEST_F(WaveRowsTest, CursorsOffWithoutASpanAndSnap) {
  LoadRows(kRowsDump, {"top.clk", "top.data"});
  Model().snap = true;
  // The last argument picks the row whose changes attract the cursor. From 14, data's change at 20
  // is 6 away and the one at 0 is 14 away; for clk in row 0 the change at 10 is only 4 away.
  Model().PlaceCursor(1, Time(14), 1);  // data changes at 0 and 20: 20 is nearer
  EXPECT_EQ(Model().cursors[1].time.Value(), 20u);
  Model().PlaceCursor(2, Time(14), 0);  // clk changes at 10 and 20
  EXPECT_EQ(Model().cursors[2].time.Value(), 10u);
  Model().snap = false;
  Model().PlaceCursor(3, Time(14), 0);
  EXPECT_EQ(Model().cursors[3].time.Value(), 14u);
  EXPECT_TRUE(Model().buttons.range);
  Model().CursorOff(kModAlt);
  EXPECT_FALSE(Model().cursors[1].active);
  EXPECT_EQ(Model().cursors.ValueCursor(), -1);  // C1 was placed first
  // Without recorded times there is no span: every cursor goes off and
  // every text at them is emptied.
  TKxViewerHost none;
  TKxWaveformModel empty(none, time_);
  empty.rows.Rows().push_back(Model().rows[0]);
  empty.PlaceCursor(0, Time(5), -1);
  empty.RefreshAfterRun();
  EXPECT_FALSE(empty.view.HasSpan());
  EXPECT_FALSE(empty.cursors.AnyActive());
  EXPECT_EQ(empty.rows[0].cursorText[0], "");
  EXPECT_FALSE(empty.buttons.go);
  EXPECT_FALSE(empty.buttons.zoomIn);
}

// GHDL writes femtoseconds: a run of 10 ms ends at 10^13.
TEST_F(WaveRowsTest, FemtosecondDumpReachingTenToTheThirteen) {
  const char* dump = R"($timescale 1 fs $end
$scope module tb $end
$var reg 1 ! clk $end
$var reg 16 " count [15:0] $end
$upscope $end
$enddefinitions $end
#0
0!
b0 "
#5000000000000
1!
b1111 "
#10000000000000
0!
)";
  time_.SetPrecision(-15);
  LoadRows(dump, {"tb.clk", "tb.count"});
  // The last change at 10^13 plus one step, a value far beyond 32 bits.
  EXPECT_EQ(Model().view.FullEnd().Value(), 10000000000001u);
  Model().PlaceCursor(0, Time(9999999999999), -1);
  Model().PlaceCursor(1, Time(5000000000000), -1);
  EXPECT_EQ(At(0, 0), "'b1");
  // The dump gives only four digits for 16 bits; the missing ones on the left are filled with 0,
  // so b1111 reads 000f.
  EXPECT_EQ(At(1, 0), "'h000f");
  EXPECT_EQ(At(1, 1), "'h000f");
  time_.ChooseUnit("ms");
  EXPECT_EQ(Model().ChoiceText("C0-C1"), "C0-C1 = 4.999999999999 ms");
  Model().SyncRuler(0, 1000);
  // The span has 10^13 + 1 steps, so pixel 500 of 1000 lies at 5000000000000.5 and gives the step
  // below. The way back comes to just under 500 and is rounded up to it.
  EXPECT_EQ(Model().PixelToTime(500).Value(), 5000000000000u);
  EXPECT_EQ(Model().view.CellX(Time(5000000000000), 1000), 500);
}

// A dump whose last change lies at 2^64 - 1: the span ends there (one
// step after it does not exist), and every mapping stays exact.
TEST_F(WaveRowsTest, DumpReachingTwoToTheSixtyFour) {
  const char* dump = R"($timescale 1fs $end
$scope module tb $end
$var reg 8 " count [7:0] $end
$upscope $end
$enddefinitions $end
#18446744073709550000
b0 "
#18446744073709551000
b1 "
#18446744073709551615
b10 "
)";
  const uint64_t top = ~uint64_t{0};
  time_.SetPrecision(-15);
  LoadRows(dump, {"tb.count"});
  EXPECT_EQ(Model().view.FullStart().Value(), 18446744073709550000u);
  EXPECT_EQ(Model().view.FullEnd().Value(), top);
  // The span from ...550000 to ...551615 has 1615 steps, as many as the pixels from 100 to 1715.
  // Pixel 1100 is thus step 1000 of the span.
  Model().SyncRuler(100, 1715);  // one pixel per step
  EXPECT_EQ(Model().PixelToTime(1100).Value(), 18446744073709551000u);
  EXPECT_EQ(Model().PixelToTime(1715).Value(), top);
  Model().PlaceCursor(0, Model().PixelToTime(1715), -1);
  Model().PlaceCursor(1, Time(18446744073709551000u), -1);
  EXPECT_EQ(At(0, 0), "'h02");
  EXPECT_EQ(At(0, 1), "'h01");
  EXPECT_EQ(Model().ChoiceText("C0-C1"), "C0-C1 = 615 fs");
  // CellX counts from the left edge of the wave cell, so the ruler's offset of 100 is not part of
  // it.
  EXPECT_EQ(Model().view.CellX(Model().cursors[0].time, 1615), 1615);
  // The cursor lies on the end of the span and leaves no room on its right, so the view shrinks to
  // the least span of one step, just before the end.
  EXPECT_TRUE(Model().view.ZoomAround(Model().cursors, 0));
  EXPECT_EQ(Model().view.ViewEnd().Value(), top);
  EXPECT_EQ(Model().view.ViewStart().Value(), top - 1);
}

TEST_F(WaveRowsTest, HistoryWalkRecordByRecord) {
  LoadRows(kRowsDump, {"top.data"});
  uint64_t t = 1;
  // Select goes to the first record and puts its time in t, replacing the value set above.
  ASSERT_TRUE(host_.Select(Var("top.data"), t));
  std::vector<std::pair<uint64_t, std::string>> walk;
  for (;;) {
    std::string text;
    // The text must be fetched before HistoryTime moves on to the next record, so that t and the
    // text belong together. HistoryTime returns false after the last record, which ends the walk.
    // FetchText gives bare digits, without the 'h of the row texts.
    ASSERT_TRUE(host_.FetchText(32, kFormatHex, text));
    walk.emplace_back(t, text);
    if (!host_.HistoryTime(kTimeCursor, t)) break;
  }
  ASSERT_GE(walk.size(), 2u);
  EXPECT_EQ(walk.back(), (std::pair<uint64_t, std::string>{20, "a0"}));
  uint64_t from = 0;
  ASSERT_TRUE(host_.SelectFrom(Var("top.data"), 15, from));
  EXPECT_LE(from, 15u);
  EXPECT_FALSE(host_.Select(nullptr, t));
  uint64_t near = 0;
  // From 9 the change at 0 is 9 steps away and the one at 20 is 11, so the earlier one is nearer.
  EXPECT_TRUE(host_.NearestChange(Var("top.data"), 9, near));
  EXPECT_EQ(near, 0u);
}

}  // namespace
}  // namespace KelvoxTest
