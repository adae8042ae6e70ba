// The waveform walk: the pixel columns of the sweep against the ruler's
// mapping, the cell geometry, which drawing a row gets, and the swept walk
// against the plain one through the real kernel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/vcd/kx_vcd_load_threads.h"
#include "tests/viewer/model/viewer_host_fixture.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_cell_geometry.h"
#include "viewer/waveform/model/kx_change_jump.h"
#include "viewer/waveform/model/kx_time_math.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_value_query.h"
#include "viewer/waveform/model/kx_wave_walk.h"
#include "viewer/waveform/model/kx_waveform_model.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

constexpr uint64_t kTop = ~uint64_t{0};

TEST(WaveWalkTest, ColumnStartsAreWhereTheRulerPutsTimes) {
  struct TCase {
    uint64_t start, end;
    int x0, x1;
  };
  const TCase cases[] = {
      {0, 1000, 100, 1100},
      {7, 10, 0, 50},
      {0, 2, 10, 11},
      {5, 1922, 0, 1920},
      {0, kTop, 0, 1920},
      {kTop - 1000, kTop, 3, 700},
      {123456789, 987654321987, 40, 1000},
  };
  for (const TCase& c : cases) {
    TKxTimeRuler ruler;
    ruler.SetRange(Time(c.start), Time(c.end), c.x0, c.x1);
    const std::vector<uint64_t> starts = ColumnStarts(ruler);
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(c.x1 - c.x0));
    for (std::size_t k = 1; k <= starts.size(); ++k) {
      const uint64_t t = starts[k - 1];
      const std::string what =
          std::to_string(c.start) + ".." + std::to_string(c.end) + " column " + std::to_string(k);
      int x = 0;
      if (t < c.end) {
        ASSERT_EQ(ruler.TimeToX(Time(t), x), kRulerInside) << what;
        EXPECT_GE(x, c.x0 + static_cast<int>(k)) << what;
      }
      // The time before lies in an earlier column (or at the start).
      if (t - 1 > c.start && t - 1 < c.end) {
        ruler.TimeToX(Time(t - 1), x);
        EXPECT_LT(x, c.x0 + static_cast<int>(k)) << what;
      }
    }
  }
}

TEST(WaveWalkTest, CellGeometryAndBoxes) {
  // A cell of 24 pixels: margins of 3; one under 8 pixels: margins of 1.
  TKxCellGeometry g = CellGeometry({10, 100, 210, 124}, 16);
  EXPECT_EQ(g.d, 3);
  EXPECT_EQ(g.high, 103);
  EXPECT_EQ(g.mid, 112);
  EXPECT_EQ(g.low, 121);
  EXPECT_EQ(g.textY, 104);
  EXPECT_EQ(g.box.left, 9);
  EXPECT_EQ(g.box.top, 104);
  EXPECT_EQ(g.box.bottom, 121);
  EXPECT_EQ(g.textX, 11);
  const TKxCellGeometry small = CellGeometry({0, 0, 50, 7}, 16);
  EXPECT_EQ(small.d, 1);
  EXPECT_EQ(small.high, 1);
  EXPECT_EQ(small.low, 6);

  NextBox(g, 60);
  EXPECT_EQ(g.box.left, 10);
  EXPECT_EQ(g.box.right, 60);
  EXPECT_EQ(g.textX, 11);
  NextBox(g, 90);
  EXPECT_EQ(g.box.left, 61);
  EXPECT_EQ(g.textX, 62);
  // The outline keeps inside the cell at both of its edges.
  TKxOutline o = BoxFrom(g, 210, 10);
  EXPECT_EQ(o.left, 11);
  EXPECT_EQ(o.right, 209);
  EXPECT_EQ(o.top, 103);
  EXPECT_EQ(o.bottom, 121);
  EXPECT_EQ(g.box.left, 11);
  EXPECT_EQ(g.textX, 12);
  o = BoxFrom(g, 150, 90);
  EXPECT_EQ(o.left, 90);
  EXPECT_EQ(o.right, 150);
}

TEST(WaveWalkTest, EachRowGetsItsDrawing) {
  struct TCase {
    uint32_t flags;
    int format;
    double min, max;
    TKxRowDrawing drawing;
  };
  const TCase cases[] = {
      {kTypeClassLogic, kFormatBinary, 0, 0, TKxRowDrawing::kScalar},
      {kTypeClassLogic | kTypeRanged | kRowVector, kFormatHex, 0, 0, TKxRowDrawing::kBus},
      {kTypeClassLogic | kTypeRanged | kRowBit, kFormatBinary, 0, 0, TKxRowDrawing::kScalar},
      {kTypeClassLogic | kTypeKindEvent, kFormatBinary, 0, 0, TKxRowDrawing::kEvent},
      {kTypeClassRealFirst, 386, -1, 2, TKxRowDrawing::kAnalog},
      {kTypeClassRealFirst, kFormatReal, -1, 2, TKxRowDrawing::kBus},      // radix 1: texts
      {kTypeClassRealFirst, 388, -1, 2, TKxRowDrawing::kBus},              // radix 4: texts
      {kTypeClassRealFirst, 386, 3, 3, TKxRowDrawing::kBus},               // one value: texts
      {kTypeClassRealFirst, 386, 1.7e308, -1.7e308, TKxRowDrawing::kBus},  // nothing recorded
      {kTypeClassLogic | kRowArray, kFormatBinary, 0, 0, TKxRowDrawing::kNone},
      {0, kFormatBinary, 0, 0, TKxRowDrawing::kNone},
  };
  for (const TCase& c : cases) {
    TKxWaveWire row;
    row.flags = c.flags;
    row.format = c.format;
    row.realMin = c.min;
    row.realMax = c.max;
    EXPECT_EQ(DrawingOf(row), c.drawing) << std::hex << c.flags << " format " << std::dec << c.format;
  }
}

// A clock of period 2 over 0..2000, a bus that changes at 100, 300, 301
// and 900 with an x at 300, a bit row of it, and a signal whose history
// starts late.
constexpr const char* kWalkDump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 4 " bus [3:0] $end
$var wire 1 # late $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b0000 "
$end
)";

std::string WalkDump() {
  std::string dump = kWalkDump;
  for (int t = 1; t <= 2000; ++t) {
    dump += "#" + std::to_string(t) + "\n" + (t % 2 ? "1!" : "0!") + "\n";
    if (t == 100) dump += "b0001 \"\n";
    if (t == 300) dump += "b0x01 \"\n";
    if (t == 301) dump += "b0101 \"\n";
    if (t == 900) dump += "b1101 \"\n";
    if (t == 1500) dump += "1#\n";
  }
  return dump;
}

class WaveWalkHostTest : public ViewerHostFixture {
 protected:
  void SetUp() override {
    ViewerHostFixture::SetUp();
    ASSERT_EQ(Load(WalkDump()), 0);
    time_.SetPrecision(host_.Precision());
    model_.ResetView();
    model_.RefreshAfterRun();
    model_.AddSignals({host_.FindVar("top.clk"), host_.FindVar("top.bus"), host_.FindVar("top.late")});
    ASSERT_EQ(model_.rows.Count(), 3u);
  }
  void View(uint64_t from, uint64_t to, int width) {
    model_.view.Set(model_.view.FullStart(), model_.view.FullEnd(), Time(from), Time(to));
    model_.SyncRuler(0, width);
    walk_.SetView(model_.ruler);
  }

  TKxTimeSettings time_;
  TKxWaveformModel model_{host_, time_};
  TKxWaveWalk walk_;
};

TEST_F(WaveWalkHostTest, SparseViewsWalkTheSameBothWays) {
  View(50, 1000, 1900);  // the bus changes at least a pixel apart
  for (std::size_t r = 1; r < 3; ++r) {
    const TKxRowTrace swept = walk_.Swept(host_, model_.rows[r], 1);
    const TKxRowTrace plain = walk_.Plain(host_, model_.rows[r], model_.ruler);
    ASSERT_TRUE(swept.has_history);
    ASSERT_EQ(swept.steps.size(), plain.steps.size()) << "row " << r;
    for (std::size_t i = 0; i < plain.steps.size(); ++i) {
      const TKxTraceStep& a = swept.steps[i];
      const TKxTraceStep& b = plain.steps[i];
      EXPECT_EQ(a.time, b.time) << "row " << r << " step " << i;
      EXPECT_EQ(a.flags, b.flags) << "row " << r << " step " << i;
      // The painter takes the cell's edge for steps past the end.
      if (!(a.flags & (kRulerBefore | kRulerAfter))) {
        EXPECT_EQ(a.x, b.x) << "row " << r << " step " << i;
      }
      EXPECT_EQ(a.changes, 1u);
      EXPECT_EQ(a.code, b.code);
      EXPECT_EQ(a.has_text ? a.text : b.text, b.text);
    }
  }
  // The late signal's history starts at 1500: nothing in the view.
  const TKxRowTrace late = walk_.Swept(host_, model_.rows[2], 1);
  ASSERT_EQ(late.steps.size(), 1u);
  EXPECT_EQ(late.steps[0].time, 1500u);
  EXPECT_EQ(late.steps[0].flags, kRulerAfter);
}

TEST_F(WaveWalkHostTest, DenseColumnsAreOneStepEachAndKeepTheirX) {
  View(0, 2001, 100);  // 20 clock changes a column
  const TKxRowTrace clk = walk_.Swept(host_, model_.rows[0], 4);
  ASSERT_TRUE(clk.has_history);
  // The two records at 0, then each of the 101 columns once, a dense mark.
  ASSERT_EQ(clk.steps.size(), 102u);
  EXPECT_EQ(clk.steps[0].flags, kRulerAtStart);
  for (std::size_t i = 1; i < clk.steps.size(); ++i) {
    EXPECT_TRUE(clk.steps[i].Dense()) << i;
    EXPECT_FALSE(clk.steps[i].has_text);
  }
  // 300 and 301 share column 15: a dense column with the x in it.
  const TKxRowTrace bus = walk_.Swept(host_, model_.rows[1], 4);
  std::vector<int> columns;
  for (const TKxTraceStep& step : bus.steps) {
    if (step.flags != kRulerInside) continue;
    columns.push_back(step.x);
    if (step.x == 15) {
      EXPECT_TRUE(step.Dense());
      EXPECT_TRUE(step.unknown);
      std::string text;  // room for a text before the next change
      ASSERT_TRUE(host_.ValueAtText(model_.rows[1].var, 301, 32, model_.rows[1].format, text));
      EXPECT_EQ(step.text, text);
    } else {
      EXPECT_FALSE(step.unknown);
    }
  }
  EXPECT_EQ(columns, (std::vector<int>{5, 15, 45}));
  // Bit rows: bit 3 changes once, at 900; bit 2 goes to x and on to 1 in
  // column 15; bit 1 never changes.
  ASSERT_TRUE(model_.rows.AddBitRows(host_, "(3,1)", host_.FindVar("top.bus"), 3, model_.cursors));
  ASSERT_EQ(model_.rows.Count(), 6u);
  for (std::size_t r = 3; r < 6; ++r) {
    const TKxWaveWire& row = model_.rows[r];
    ASSERT_TRUE(row.IsBit());
    std::vector<TKxTraceStep> inside;
    for (const TKxTraceStep& step : walk_.Swept(host_, row, 4).steps) {
      if (step.flags == kRulerInside) inside.push_back(step);
    }
    ASSERT_EQ(inside.size(), row.bitIndex == 1 ? 0u : 1u) << "bit " << row.bitIndex;
    if (row.bitIndex == 2) {
      EXPECT_TRUE(inside[0].Dense() && inside[0].unknown);
    } else if (row.bitIndex == 3) {
      EXPECT_EQ(inside[0].x, 45);
    }
  }
}


// ---- Records that write the value in force again ------------------------------

// A clock every step; a bus written zz at every step, with two real
// changes; a flag written 1 every seventh step, turning 0 once; an event
// that fires with the same record each time. Long enough for many chunks.
std::string RepeatsDump() {
  std::string dump = R"($timescale 1ns $end
$scope module top $end
$var wire 1 ! clk $end
$var wire 8 " bus [7:0] $end
$var reg 1 # flag $end
$var event 1 $ ev $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
bzzzzzzzz "
1#
$end
)";
  for (int t = 1; t <= 20000; ++t) {
    dump += "#" + std::to_string(t) + "\n" + (t % 2 ? "1!\n" : "0!\n");
    dump += t >= 5000 && t < 15000 ? "b101 \"\n" : "bzzzzzzzz \"\n";
    if (t % 7 == 0) dump += t >= 9000 ? "0#\n" : "1#\n";
    if (t % 1000 == 0) dump += "1$\n";
  }
  return dump + "#20005\n";
}

class RepeatsTest : public ViewerHostFixture {
 protected:
  void TearDown() override {
    VcdLoadOptions() = kept_;
    ViewerHostFixture::TearDown();
  }
  void LoadRows() {
    ASSERT_EQ(Load(RepeatsDump()), 0);
    time_.SetPrecision(host_.Precision());
    model_.ResetView();
    model_.RefreshAfterRun();
    model_.AddSignals({host_.FindVar("top.bus"), host_.FindVar("top.flag"), host_.FindVar("top.ev")});
    ASSERT_EQ(model_.rows.Count(), 3u);
  }
  std::vector<uint64_t> Inside(const TKxRowTrace& trace) {
    std::vector<uint64_t> times;
    for (const TKxTraceStep& step : trace.steps) {
      if (step.flags == kRulerInside || step.flags == kRulerAtStart) times.push_back(step.time);
    }
    return times;
  }
  // At every zoom: the bus changes at 5000 and 15000 only, the flag at 9002
  // only, the event every thousand steps; swept and walked alike where
  // the changes lie apart.
  void ExpectChangesOnly() {
    struct TView {
      uint64_t from, to;
      int width;
    } views[] = {{0, 20005, 40}, {0, 20005, 1900}, {4000, 16000, 800}, {4990, 5010, 300}, {9000, 9010, 100}};
    for (const TView& v : views) {
      const std::string at = std::to_string(v.from) + ".." + std::to_string(v.to) + " in " + std::to_string(v.width);
      model_.view.Set(model_.view.FullStart(), model_.view.FullEnd(), Time(v.from), Time(v.to));
      model_.SyncRuler(0, v.width);
      walk_.SetView(model_.ruler);
      // The first records, at 0, are changes.
      std::vector<uint64_t> bus, flag;
      if (v.from == 0) bus = flag = {0};
      for (uint64_t t : {5000u, 15000u})
        if (t >= v.from && t < v.to) bus.push_back(t);
      if (9002 >= v.from && 9002 < v.to) flag.push_back(9002);
      for (std::size_t r = 0; r < 2; ++r) {
        const std::vector<uint64_t> want = r == 0 ? bus : flag;
        const TKxRowTrace swept = walk_.Swept(host_, model_.rows[r], 4);
        EXPECT_EQ(Inside(swept), want) << "row " << r << " swept, " << at;
        for (const TKxTraceStep& step : swept.steps) EXPECT_FALSE(step.Dense()) << at;
        EXPECT_EQ(Inside(walk_.Plain(host_, model_.rows[r], model_.ruler)), want) << "row " << r << ", " << at;
      }
      // Every record of an event is an occurrence.
      std::size_t fired = 0;
      for (uint64_t t = 1000; t <= 20000; t += 1000) fired += t >= v.from && t < v.to;
      std::size_t occurrences = 0;
      for (const TKxTraceStep& step : walk_.Swept(host_, model_.rows[2], 4).steps) {
        if (step.flags == kRulerInside || step.flags == kRulerAtStart) occurrences += step.changes;
      }
      EXPECT_EQ(occurrences, fired) << at;
    }
    // Next and previous change, snap and find skip them too.
    uint64_t change = 0;
    ASSERT_TRUE(RowChange(host_, model_.rows[0], 100, true, change));
    EXPECT_EQ(change, 5000u);
    ASSERT_TRUE(RowChange(host_, model_.rows[0], 5000, true, change));
    EXPECT_EQ(change, 15000u);
    ASSERT_TRUE(RowChange(host_, model_.rows[0], 14000, false, change));
    EXPECT_EQ(change, 5000u);
    ASSERT_TRUE(RowChange(host_, model_.rows[1], 20000, false, change));
    EXPECT_EQ(change, 9002u);
    EXPECT_FALSE(RowChange(host_, model_.rows[1], 9002, true, change));
    ASSERT_TRUE(SnapChange(host_, model_.rows[0], 7000, change));
    EXPECT_EQ(change, 5000u);
    ASSERT_TRUE(SnapChange(host_, model_.rows[0], 12000, change));
    EXPECT_EQ(change, 15000u);
    TKxValueQuery query;
    ASSERT_TRUE(MakeValueQuery(host_, model_.rows[0], "05", query));
    EXPECT_TRUE(host_.FindValue(query.var, nullptr, 0, kTop, query.pattern, false, change));
    EXPECT_EQ(change, 5000u);
    EXPECT_FALSE(host_.FindValue(query.var, nullptr, 5001, kTop, query.pattern, false, change));
  }

  TKxVcdLoadOptions kept_ = VcdLoadOptions();
  TKxTimeSettings time_;
  TKxWaveformModel model_{host_, time_};
  TKxWaveWalk walk_;
};

TEST_F(RepeatsTest, AValueWrittenAgainIsNoChange) {
  LoadRows();
  ExpectChangesOnly();
}

// Loaded in parts on several threads: a part's first record compares with
// the last of the part before.
TEST_F(RepeatsTest, AcrossThePartsOfAParallelLoad) {
  VcdLoadOptions().threads = 4;
  VcdLoadOptions().min_parallel_bytes = 0;
  VcdLoadOptions().part_bytes = 4096;
  LoadRows();
  ExpectChangesOnly();
}

}  // namespace
}  // namespace KelvoxTest
