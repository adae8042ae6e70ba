// The window on a dump that a simulation is still writing: what is
// appended is read by itself and drawn, the view follows the end only
// where it showed the end, a dump written anew reloads keeping the page,
// and the user's input while a read runs waits and is handed on.
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QStatusBar>

#include <fstream>

#include "kernel/history/kx_dump.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_input_hold.h"
#include "viewer/waveform/kx_range_fields.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_time_math.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

const char kHeader[] =
    "$date run 1 $end\n$timescale 1ns $end\n$scope module top $end\n"
    "$var wire 1 ! clk $end\n$var wire 8 \" data [7:0] $end\n$upscope $end\n$enddefinitions $end\n";

// Changes from `from` to `to` (exclusive) every 10 ns: the clock toggles
// and data counts.
std::string Changes(int from, int to) {
  std::string text;
  for (int t = from; t < to; t += 10) {
    text += "#" + std::to_string(t) + "\n" + ((t / 10) % 2 ? "1!" : "0!") + "\nb";
    for (int bit = 7; bit >= 0; --bit) text += ((t / 10) >> bit & 1) ? '1' : '0';
    text += " \"\n";
  }
  return text;
}

class FollowDumpTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    window_->FollowEndAction()->setChecked(true);
    window_->ReloadWhenChangedAction()->setChecked(true);
  }
  void Append(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::app) << text;
  }
  TKxWaveView& View() { return window_->WaveformPage()->Model().view; }
  uint64_t End() { return View().FullEnd().Value(); }
  // Waits for the window to have read the dump up to `end`.
  bool WaitEnd(uint64_t end) {
    return QTest::qWaitFor([&] { return !window_->Loading() && !window_->Appending() && End() >= end; }, 10000);
  }
  std::string Value(const char* name, uint64_t t) {
    std::string text;
    window_->Host().ValueAtText(window_->Host().FindVar(name), t, 32, 0, text);
    return text;
  }
  void SetView(uint64_t s, uint64_t e) { View().Set(View().FullStart(), View().FullEnd(), Time(s), Time(e)); }
};

TEST_F(FollowDumpTest, AppendedChangesAreReadAndDrawnAndTheEndFollowed) {
  const std::string path = WriteDump(kHeader + Changes(0, 100));
  Show(path, {"top.clk", "top.data"});
  EXPECT_EQ(End(), 91u);  // one step after the last change
  EXPECT_TRUE(View().IsFull());
  EXPECT_FALSE(window_->LiveLabel()->isVisible());
  const uint64_t cells = window_->WaveformPage()->Grid()->CellImages().Made();
  // data drawn as an analog trace, over its range in the whole dump.
  TKxWaveWire& data = window_->WaveformPage()->Model().rows[1];
  data.analog = kAnalogLines;
  window_->WaveformPage()->Model().UpdateNumberRanges();
  EXPECT_EQ(data.numberMax, 9);

  // The whole span stays the whole span.
  Append(path, Changes(100, 200));
  ASSERT_TRUE(WaitEnd(191));
  EXPECT_EQ(data.numberMin, 0);
  EXPECT_EQ(data.numberMax, 19);  // the range takes in what was appended
  EXPECT_EQ(End(), 191u);
  EXPECT_TRUE(View().IsFull());
  EXPECT_TRUE(window_->LiveLabel()->isVisible());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return window_->WaveformPage()->Grid()->CellImages().Made() > cells; }, 10000));  // drawn again
  uint64_t last = 0;
  ASSERT_TRUE(window_->Host().HistoryTime(kTimeLast, last));
  EXPECT_EQ(last, 190u);
  EXPECT_NE(Value("top.data", 190), Value("top.data", 90));
  // The load says where its last dump was; reads on do not repeat it.
  EXPECT_EQ(Console().filter("Last dump at").size(), 1);

  // A view that touches the end moves with it, keeping its width.
  SetView(141, 191);
  Append(path, Changes(200, 300));
  ASSERT_TRUE(WaitEnd(291));
  EXPECT_EQ(View().ViewStart().Value(), 241u);
  EXPECT_EQ(View().ViewEnd().Value(), 291u);

  // A view elsewhere stays where the user put it.
  SetView(50, 100);
  Append(path, Changes(300, 400));
  ASSERT_TRUE(WaitEnd(391));
  EXPECT_EQ(View().ViewStart().Value(), 50u);
  EXPECT_EQ(View().ViewEnd().Value(), 100u);

  // Without "Follow end" the end stays too; turning it on shows the end.
  window_->FollowEndAction()->setChecked(false);
  SetView(341, 391);
  Append(path, Changes(400, 500));
  ASSERT_TRUE(WaitEnd(491));
  EXPECT_EQ(View().ViewEnd().Value(), 391u);
  window_->FollowEndAction()->trigger();
  EXPECT_EQ(View().ViewStart().Value(), 441u);
  EXPECT_EQ(View().ViewEnd().Value(), 491u);
  // The scroll bar shows the view at the end of the longer span.
  const TKxScrollBarState bar = window_->WaveformPage()->Model().ScrollBar();
  EXPECT_EQ(bar.position + bar.pageSize, 10000);
  // "Live" goes once the file stops growing.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->LiveLabel()->isVisible(); }, 10000));
  EXPECT_EQ(window_->WaveformPage()->Model().rows.Count(), 2u);
}

TEST_F(FollowDumpTest, ALineStillBeingWrittenWaitsForItsEnd) {
  const std::string path = WriteDump(kHeader + Changes(0, 100));
  Show(path, {"top.data"});
  Append(path, "#100\n");
  ASSERT_TRUE(WaitEnd(100));
  const int shown = window_->AppendsShown();
  Append(path, "b0000");
  // Looked at and nothing new: no redraw of the histories.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->LiveLabel()->isVisible(); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Appending(); }, 10000));
  EXPECT_EQ(window_->AppendsShown(), shown);
  Append(path, "1111 \"\n#120\n");
  ASSERT_TRUE(WaitEnd(120));
  uint64_t last = 0;
  ASSERT_TRUE(window_->Host().HistoryTime(kTimeLast, last));
  EXPECT_EQ(last, 100u);
  EXPECT_NE(Value("top.data", 100), Value("top.data", 90));
}

// Opened while its writer is in the middle of a line, the dump looks cut:
// once it goes on, it was not broken, and the error is no longer shown.
TEST_F(FollowDumpTest, AnOpenedDumpThatGoesOnPastItsCutLineIsNoLongerAnError) {
  const std::string path = WriteDump(kHeader + Changes(0, 100) + "#100\nb0000");
  Show(path, {"top.data"});
  EXPECT_EQ(window_->StatusPanel(2)->text(), " Error Reported");
  Append(path, "1111 \"\n#120\n");
  ASSERT_TRUE(WaitEnd(120));
  EXPECT_EQ(window_->StatusPanel(2)->text(), " Ready");
}

TEST_F(FollowDumpTest, ADumpWrittenAnewReloadsKeepingThePage) {
  const std::string path = WriteDump(kHeader + Changes(0, 100));
  Show(path, {"top.clk", "top.data"});
  ASSERT_TRUE(window_->WaveformPage()->ShowTypedRange("20 ns", "60 ns"));
  // A new run: another date, a longer run.
  std::string header = kHeader;
  header.replace(header.find("run 1"), 5, "run 2");
  std::ofstream(path, std::ios::binary | std::ios::trunc) << header + Changes(0, 1000);
  ASSERT_TRUE(WaitEnd(991));
  EXPECT_EQ(End(), 991u);
  EXPECT_EQ(View().ViewStart().Value(), 20u);  // kept, as F5 keeps it
  EXPECT_EQ(View().ViewEnd().Value(), 60u);
  EXPECT_EQ(window_->WaveformPage()->Model().rows.Count(), 2u);
  EXPECT_EQ(window_->PageControl()->currentIndex(), 2);

  // With reloading by itself off, the status bar says so and the page
  // stays as it was.
  window_->ReloadWhenChangedAction()->setChecked(false);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << kHeader + Changes(0, 50);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window_->statusBar()->currentMessage().contains("written anew"); }, 10000));
  EXPECT_EQ(End(), 991u);
  // Turned on again, it reloads.
  window_->ReloadWhenChangedAction()->setChecked(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Loading() && !window_->Appending() && End() == 41u; }, 10000));
  // The kept range is cut to the shorter run, and the range fields say so.
  const TKxRangeFields* range = window_->WaveformPage()->RangeFields();
  EXPECT_EQ(range->From()->text().toStdString(), std::to_string(View().ViewStart().Value()) + " ns");
  EXPECT_EQ(range->To()->text().toStdString(), std::to_string(View().ViewEnd().Value()) + " ns");
}

TEST_F(FollowDumpTest, OptionsAreOnByDefaultAndKept) {
  EXPECT_EQ(window_->FollowEndAction()->shortcut(), QKeySequence("Ctrl+E"));
  EXPECT_TRUE(window_->FollowEndAction()->isCheckable());
  window_->FollowEndAction()->setChecked(false);
  window_->ReloadWhenChangedAction()->setChecked(false);
  EXPECT_FALSE(QSettings().value("follow_end").toBool());
  EXPECT_FALSE(QSettings().value("reload_when_changed").toBool());
  StopViewer();
  window_ = StartViewer();
  EXPECT_FALSE(window_->FollowEndAction()->isChecked());
  EXPECT_FALSE(window_->ReloadWhenChangedAction()->isChecked());
  QSettings().remove("follow_end");
  QSettings().remove("reload_when_changed");
  StopViewer();
  window_ = StartViewer();
  EXPECT_TRUE(window_->FollowEndAction()->isChecked());
  EXPECT_TRUE(window_->ReloadWhenChangedAction()->isChecked());
}

TEST(InputHoldTest, KeysGivenDuringAHoldArriveAfterItInOrder) {
  QWidget top;
  auto* edit = new QLineEdit(&top);
  top.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
  edit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return edit->hasFocus(); }, 5000));
  TKxInputHold hold;
  hold.Hold();
  QTest::keyClick(top.windowHandle(), 'a');
  QTest::keyClick(top.windowHandle(), 'b');
  EXPECT_EQ(edit->text(), "");
  EXPECT_GT(hold.Kept(), 0u);
  hold.Release();
  QTest::keyClick(top.windowHandle(), 'c');
  EXPECT_TRUE(QTest::qWaitFor([&] { return edit->text() == "abc"; }, 5000)) << edit->text().toStdString();
}

}  // namespace
}  // namespace KelvoxTest
