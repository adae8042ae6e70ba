// The window on an FST dump that a simulation is still writing: before
// its writer's first flush it says the dump is still being written, and it
// opens by itself once the writer has flushed; each later flush is read
// on as a VCD's appended lines are, and a new run loads it again, keeping
// the page as F5 does.
#include <QAction>
#include <QStatusBar>
#include <memory>

#include "kernel/history/kx_dump.h"
#include "tests/support/fst_step_writer.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/model/kx_time_math.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class FollowFstTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    window_->ReloadWhenChangedAction()->setChecked(true);
    window_->FollowEndAction()->setChecked(true);
    path_ = WriteDump("");  // a name of the test's own; the writer makes the file
  }
  TKxWaveView& View() { return window_->WaveformPage()->Model().view; }
  // Waits for the window to show the dump up to `last`.
  bool WaitLast(uint64_t last) {
    return QTest::qWaitFor(
        [&] {
          uint64_t shown = 0;
          return !window_->Loading() && !window_->Appending() && window_->Host().FindVar("top.count") &&
                 window_->Host().HistoryTime(kTimeLast, shown) && shown == last;
        },
        10000);
  }
  bool SaysNotYet() {
    return window_->statusBar()->currentMessage().contains("still being written") &&
           Console().join("\n").contains(QString::fromStdString(
               "FST Reader: " + path_ +
               " is still being written: it opens once its writer has flushed or closed it"));
  }
  void SetView(uint64_t s, uint64_t e) { View().Set(View().FullStart(), View().FullEnd(), Time(s), Time(e)); }
  std::string path_;
};

TEST_F(FollowFstTest, OpensOnceWrittenReadsOnAtEachFlushAndReloadsANewRun) {
  auto writer = std::make_unique<TFstStepWriter>(path_, "run 1");
  ASSERT_TRUE(writer->Made());
  ASSERT_TRUE(Open(path_));
  EXPECT_TRUE(SaysNotYet());
  EXPECT_EQ(window_->Host().FindVar("top.count"), nullptr);

  // The first flush opens it, and the message goes.
  ASSERT_TRUE(WaitLast(writer->Flushed(40)));
  EXPECT_FALSE(window_->statusBar()->currentMessage().contains("still being written"));
  EXPECT_TRUE(Console().join("\n").contains("what its writer has flushed is shown, up to time 39"));
  EXPECT_EQ(window_->PageControl()->currentIndex(), 1);  // as a first load shows it
  window_->WaveformPage()->AddSignals(
      {window_->Host().FindVar("top.clk"), window_->Host().FindVar("top.count")});
  window_->PageControl()->setCurrentIndex(2);
  SetView(10, 20);

  // The next flush is read on, not loaded again: a view elsewhere stays
  // where the user put it, one at the end follows it, up to the close.
  const int appends = window_->AppendsShown();
  ASSERT_TRUE(WaitLast(writer->Flushed(40)));
  EXPECT_GT(window_->AppendsShown(), appends);
  EXPECT_EQ(View().ViewStart().Value(), 10u);
  EXPECT_EQ(View().ViewEnd().Value(), 20u);
  const uint64_t end = View().FullEnd().Value();
  SetView(end - 10, end);
  ASSERT_TRUE(WaitLast(writer->Close()));
  EXPECT_GT(View().FullEnd().Value(), end);
  EXPECT_EQ(View().ViewEnd().Value(), View().FullEnd().Value());
  EXPECT_EQ(View().ViewEnd().Value() - View().ViewStart().Value(), 10u);
  EXPECT_EQ(window_->WaveformPage()->Model().rows.Count(), 2u);
  SetView(10, 20);

  // A new run writes it anew: said while nothing is flushed, then shown
  // with the page kept.
  writer = std::make_unique<TFstStepWriter>(path_, "run 2");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Loading() && SaysNotYet(); }, 10000));
  writer->Flushed(100);
  ASSERT_TRUE(WaitLast(writer->Close()));
  EXPECT_EQ(window_->WaveformPage()->Model().rows.Count(), 2u);
  EXPECT_EQ(View().ViewStart().Value(), 10u);
  EXPECT_EQ(View().ViewEnd().Value(), 20u);
  EXPECT_EQ(window_->PageControl()->currentIndex(), 2);
}

}  // namespace
}  // namespace KelvoxTest
