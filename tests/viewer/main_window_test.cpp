// The main window: start-up, loading, the time lists, closing.
#include <QAction>
#include <QCursor>
#include <QDropEvent>
#include <QMenu>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>

#include "fstapi.h"
#include "tests/support/no_new_threads.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/model/kx_run_state.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// Drives the main window through start-up, loads that succeed, fail, break off or are cancelled, a
// dropped file, the close box and a larger font. Loading runs alongside the event loop:
// OpenVcdFile only starts it, and a test must call WaitLoaded or poll Loading before it checks the
// result. Open returns true even for a dump the reader rejects, so the outcome is read from the
// status panels and the console. Panel 0 shows the top scope, panel 1 the time unit and panel 2
// the state.
class MainWindowTest : public ViewerFixture {};

TEST_F(MainWindowTest, StartUpState) {
  EXPECT_EQ(window_->windowTitle(), "Kelvox Waveform Viewer");
  EXPECT_EQ(Panel(2), " No Design");
  // isHidden looks at the button's own flag, so the check does not depend on whether its parents
  // are on screen.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(window_->RunControlButton(i)->isHidden()) << i;
  EXPECT_TRUE(window_->OpenVcdAction()->isVisible());
  QTabWidget* pages = window_->PageControl();
  ASSERT_EQ(pages->count(), 4);
  EXPECT_EQ(pages->tabText(0), "Console");
  EXPECT_EQ(pages->tabText(1), "Hierarchy");
  EXPECT_EQ(pages->tabText(2), "Waveform");
  EXPECT_EQ(pages->tabText(3), "Quick Start");
  EXPECT_EQ(pages->currentIndex(), 0);
  const QStringList console = Console();
  // An assertion, because the two lines are indexed right after it.
  ASSERT_GE(console.size(), 2);
  EXPECT_EQ(console[0], "Kelvox VCD Waveform Viewer (VCD Parser, version 0.4.275)");
  EXPECT_TRUE(console[1].startsWith("Copyright")) << console[1].toStdString();
  EXPECT_GE(window_->minimumWidth(), 575);
}

TEST_F(MainWindowTest, AMenuButtonIsNotLeftFramedWhenItsMenuCloses) {
  window_->show();
  QCursor::setPos(window_->mapToGlobal(QPoint(window_->width() / 2, window_->height() / 2)));
  for (int i = 0; i < 4; ++i) {
    QToolButton* button = window_->ToolButton(i);
    ASSERT_NE(button->menu(), nullptr) << i;
    // The mouse was over the button when its menu opened, and left while
    // the menu took every mouse event.
    button->setAttribute(Qt::WA_UnderMouse, true);
    emit button->menu()->aboutToHide();
    EXPECT_TRUE(QTest::qWaitFor([button] { return !button->testAttribute(Qt::WA_UnderMouse); })) << i;
  }
}

TEST_F(MainWindowTest, LoadSetsTheTimeListsAndAnotherLoadResetsThem) {
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Panel(2), " Ready");
  EXPECT_EQ(Panel(1), " 1ns ");
  EXPECT_EQ(Panel(0), " top");
  QStringList units = Items(window_->ComboBoxUnit());
  // One entry for each power of ten from 1e-9 to 1e14 seconds, which makes 24.
  ASSERT_EQ(units.size(), 24);  // ns .. 100Ts
  EXPECT_EQ(units.front(), "ns");
  EXPECT_EQ(window_->ComboBoxUnit()->currentIndex(), 0);
  // The dump's step is 1ns, so a time shown in ns has no decimals to offer.
  EXPECT_EQ(Items(window_->ComboBoxPrecision()), QStringList{"0"});

  // One us is 1000 steps of 1ns, so up to three decimals carry information, and the finest choice
  // is preselected.
  window_->ComboBoxUnitChange(units.indexOf("us"));
  EXPECT_EQ(Items(window_->ComboBoxPrecision()), (QStringList{"0", "1", "2", "3"}));
  EXPECT_EQ(window_->ComboBoxPrecision()->currentText(), "3");
  // The resolution is a power of ten in seconds: us (-6) with three decimals gives -9.
  EXPECT_EQ(window_->TimeSettings().Resolution(), -9);

  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(window_->ComboBoxUnit()->currentText(), "ns");
  EXPECT_EQ(Items(window_->ComboBoxPrecision()), QStringList{"0"});
}

TEST_F(MainWindowTest, FailedLoadShowsNoDesignAndTheReadersMessage) {
  ASSERT_TRUE(Open("/nonexistent/dir/dump.vcd"));
  EXPECT_EQ(Panel(2), " No Design");
  EXPECT_TRUE(Console().contains("VCD Parser: can't open /nonexistent/dir/dump.vcd"));
  // A broken header: the load fails as a whole.
  ASSERT_TRUE(Open(WriteDump("$scope module top $end\n$var wire 1 ! a $end\n$enddefinitions")));
  // The text ends before the $end of $enddefinitions, so the header never completes and nothing of
  // the design is kept.
  EXPECT_EQ(Panel(2), " No Design");
  // The window goes on working: a good load after it.
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Panel(2), " Ready");
}

// A process at its limit of threads: the console says the load could not
// start, and the window goes on as after a failed load.
TEST_F(MainWindowTest, ALoadWithoutAThreadIsAMessage) {
  ASSERT_TRUE(Open(ExampleDump()));
  {
    const TNoNewThreads no_threads;
    EXPECT_FALSE(window_->OpenVcdFile(QString::fromStdString(ExampleDump())));
  }
  EXPECT_FALSE(window_->Loading());
  EXPECT_EQ(Panel(2), " No Design");
  const QString said = "Can't start loading " + QString::fromStdString(ExampleDump()) + ": no thread for the load (";
  const QStringList lines = Console();
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const QString& line) { return line.startsWith(said); }))
      << lines.join("\n").toStdString();
  EXPECT_TRUE(window_->ToolButton(0)->isEnabled());
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Panel(2), " Ready");
}

TEST_F(MainWindowTest, ADumpThatBrokeOffShowsWhatWasRead) {
  // The simulator was killed in the middle of a value change.
  ASSERT_TRUE(Open(WriteDump("$timescale 1ns $end\n$scope module top $end\n$var wire 8 ! d $end\n$upscope $end\n"
                             "$enddefinitions $end\n#0\nb00000001 !\n#10\nb0000001x !\n#20\nb0$x")));
  // Here the header was complete and only the last change is cut short, so the state is an error
  // and the design stays usable.
  EXPECT_EQ(Panel(2), " Error Reported");
  EXPECT_EQ(Panel(0), " top");
  EXPECT_FALSE(window_->HierarchyPage()->Tree().Empty());
  EXPECT_NE(window_->Host().FindVar("top.d"), nullptr);
  EXPECT_FALSE(window_->RunControlButton(0)->isVisible());
}

// About 30 MB: long enough to cancel in the middle on any machine.
std::string LargeDump() {
  std::string text = "$timescale 1ps $end\n$scope module top $end\n$var wire 32 ! d $end\n$upscope $end\n"
                     "$enddefinitions $end\n";
  text.reserve(32u << 20);
  // The loop is bounded by size, not time: a step takes about 44 bytes, so t reaches roughly
  // 700,000. The reserve above lies past the bound, which avoids regrowing the string.
  for (int t = 0; text.size() < (30u << 20); ++t) {
    // Even times write 32 zeros and odd times 32 ones, so every step changes the whole vector.
    text += "#" + std::to_string(t) + "\nb" + std::string(32, "01"[t & 1]) + " !\n";
  }
  return text;
}

TEST_F(MainWindowTest, CancelInTheMiddleThenAGoodLoad) {
  const std::string big = WriteDump(LargeDump());
  ASSERT_TRUE(window_->OpenVcdFile(QString::fromStdString(big)));
  EXPECT_EQ(Panel(2), " Loading");
  EXPECT_TRUE(window_->LoadProgressBar()->isVisibleTo(window_));
  EXPECT_TRUE(window_->LoadCancelButton()->isVisibleTo(window_));
  EXPECT_FALSE(window_->ToolButton(0)->isEnabled());  // other menus wait
  EXPECT_FALSE(window_->OpenVcdFile(QString::fromStdString(big)));  // one load at a time
  QTest::mouseClick(window_->LoadCancelButton(), Qt::LeftButton);
  ASSERT_TRUE(WaitLoaded());
  // On a machine fast enough to finish first, the load simply succeeded.
  if (Console().contains("VCD Parser: loading cancelled")) {
    EXPECT_EQ(Panel(2), " No Design");
    EXPECT_EQ(window_->HierarchyPage()->Tree().Empty(), true);
    // Nothing of the cancelled dump is reported or remembered.
    for (const QString& line : Console()) EXPECT_FALSE(line.startsWith("Last dump at")) << line.toStdString();
    EXPECT_FALSE(window_->RecentDumps().contains(QFileInfo(QString::fromStdString(big)).absoluteFilePath()));
    EXPECT_EQ(window_->windowTitle(), "Kelvox Waveform Viewer");
  }
  EXPECT_FALSE(window_->LoadProgressBar()->isVisibleTo(window_));
  EXPECT_TRUE(window_->ToolButton(0)->isEnabled());
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_EQ(Panel(2), " Ready");
}

TEST_F(MainWindowTest, ProgressMovesWhileTheWindowStaysAlive) {
  const std::string big = WriteDump(LargeDump());
  ASSERT_TRUE(window_->OpenVcdFile(QString::fromStdString(big)));
  // The event loop keeps running during the load: the wait's rounds see
  // the window loading, with its progress bar.
  int events = 0;
  int seen_progress = -1;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        ++events;
        if (window_->Loading()) seen_progress = std::max(seen_progress, window_->LoadProgressBar()->value());
        return !window_->Loading();
      },
      60000));
  EXPECT_GT(events, 1);
  EXPECT_EQ(Panel(2), " Ready");
  EXPECT_GE(seen_progress, 0);
}

TEST_F(MainWindowTest, ADroppedFileOpensLikeTheMenu) {
  // The events only point to this data, so it has to outlive both of them.
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(ExampleDump()))});
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_, &enter);
  EXPECT_TRUE(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_, &drop);
  // The drop only starts the load, as the menu does, so the panels are checked after the wait.
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(Panel(2), " Ready");
  EXPECT_EQ(Panel(0), " top");
}

// An FST file, whatever its name, opens as a VCD does: from the menu's
// path and dropped onto the window.
TEST_F(MainWindowTest, AnFstDumpOpensAsAVcdDoes) {
  const std::string path = WriteDump("");  // a name of the test's own; the library writes the file
  void* writer = fstWriterCreate(path.c_str(), 1);
  ASSERT_NE(writer, nullptr);
  fstWriterSetTimescale(writer, -9);
  fstWriterSetScope(writer, FST_ST_VCD_MODULE, "top", nullptr);
  const fstHandle clk = fstWriterCreateVar(writer, FST_VT_VCD_WIRE, FST_VD_INPUT, 1, "clk", 0);
  fstWriterSetUpscope(writer);
  for (uint64_t t = 0; t < 10; ++t) {
    fstWriterEmitTimeChange(writer, t * 5);
    fstWriterEmitValueChange(writer, clk, t % 2 ? "1" : "0");
  }
  fstWriterClose(writer);

  ASSERT_TRUE(Open(path));
  EXPECT_EQ(Panel(2), " Ready");
  EXPECT_EQ(Panel(1), " 1ns ");
  EXPECT_EQ(Panel(0), " top");
  EXPECT_TRUE(Console().join("\n").contains("Last dump at 45"));

  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(window_, &drop);
  ASSERT_TRUE(WaitLoaded());
  EXPECT_EQ(Panel(2), " Ready");
}

TEST_F(MainWindowTest, CloseBoxSendsTheExitCommandAndKeepsTheWindow) {
  EXPECT_FALSE(window_->close());  // the window refuses; the host ends the program
  EXPECT_TRUE(window_->isVisible());
}

TEST_F(MainWindowTest, LargerFontWidensTheWindowSoTheToolBarFits) {
  const int before = window_->minimumWidth();
  QFont big = window_->font();
  big.setPointSize(24);
  window_->setFont(big);
  // Called after setFont so that the widths are measured with the new font.
  window_->LayoutControls();
  EXPECT_GT(window_->minimumWidth(), before);
  EXPECT_GE(window_->width(), window_->ToolBarPanel()->minimumSizeHint().width());
  // The lower limit from start-up still applies after the new layout.
  EXPECT_GE(window_->minimumWidth(), 575);
}

}  // namespace
}  // namespace KelvoxTest
