// The waveform page on the offscreen platform: rows from the hierarchy
// page, the buttons' states, cursors placed by clicks, the scroll bar on a
// long dump, the wheel and the axis drag, and what the grid paints.
#include <QComboBox>
#include <QScrollBar>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

#include "tests/viewer/viewer_fixture.h"
#include "viewer/kx_colour.h"
#include "viewer/kx_hierarchy_page.h"
#include "viewer/kx_signal_grid_model.h"
#include "viewer/model/kx_run_state.h"
#include "viewer/waveform/kx_cursor_choosers.h"
#include "viewer/waveform/kx_cursor_strip.h"
#include "viewer/waveform/kx_wave_buttons_panel.h"
#include "viewer/waveform/kx_wave_scroll_bar.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_time_math.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// One clock over 10^9 steps: a dump more than 10000 views of 100 long.
constexpr const char* kLongDump = R"($timescale 1ps $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " count [7:0] $end
$upscope $end
$enddefinitions $end
#0
0!
b0 "
#500000000
1!
b1 "
#1000000000
0!
)";

// The helpers go through window_ at each call instead of keeping pointers, so they reach the page
// of whatever window the fixture holds at that moment.
class WaveformPageTest : public ViewerFixture {
 protected:
  TKxWaveformPage* Page() { return window_->WaveformPage(); }
  TKxWaveformModel& Model() { return Page()->Model(); }
  TKxWaveformGrid* Grid() { return Page()->Grid(); }
  QToolButton* Button(TKxWaveButtonsPanel::Button b) { return Page()->Buttons()->Get(b); }

  // A click in row's waveform cell at a fraction of its width.
  void ClickWave(int row, double fraction, Qt::KeyboardModifiers modifiers = {}, Qt::MouseButton b = Qt::LeftButton) {
    // CellRect is in viewport coordinates, which is why the click goes to the viewport and not to
    // the grid widget. Grid row 0 is the header with the axis, so the first signal is grid row 1
    // while its index in Model().rows is 0.
    const QRect cell = Grid()->CellRect(kColWave, row);
    // A fraction must stay below 1: at 1.0 the point is left + width, one pixel past the cell's
    // right edge.
    const QPoint at(cell.left() + static_cast<int>(fraction * cell.width()), cell.center().y());
    QTest::mouseClick(Grid()->viewport(), b, modifiers, at);
  }
  // A disabled button ignores the click, so a test may click more often than the button allows.
  void Click(TKxWaveButtonsPanel::Button b, Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseClick(Button(b), Qt::LeftButton, modifiers);
  }
  uint64_t Start() { return Model().view.ViewStart().Value(); }
  uint64_t End() { return Model().view.ViewEnd().Value(); }
};

TEST_F(WaveformPageTest, ToWaveformMakesRows) {
  ASSERT_TRUE(Open(ExampleDump()));
  window_->PageControl()->setCurrentIndex(1);
  TKxHierarchyPage* hierarchy = window_->HierarchyPage();
  // The first child of the first child of the root: a module one level below the top one, which
  // must hold at least two signals for the selection that follows.
  hierarchy->SelectModuleNode(hierarchy->Tree().Child(hierarchy->Tree().Child(hierarchy->Tree().Root(), 0), 0));
  ASSERT_GE(hierarchy->Signals().ShownCount(), 2u);
  QItemSelectionModel* selection = hierarchy->StringGridHierarchy()->selectionModel();
  // Rows 0 and 1 of the signal list, replacing what was selected before, so exactly two signals go
  // to the waveform page.
  selection->select(QItemSelection(hierarchy->GridModel()->index(0, 0), hierarchy->GridModel()->index(1, 0)),
                    QItemSelectionModel::ClearAndSelect);
  QTest::mouseClick(hierarchy->SpeedButtonToWaveform(), Qt::LeftButton);
  const TKxWaveRows& rows = Model().rows;
  ASSERT_EQ(rows.Count(), 2u);
  // The rows come in the order of the list they were picked from.
  EXPECT_EQ(window_->Host().VarName(rows[0].var), hierarchy->Signals().Shown(0).name);
  EXPECT_TRUE(window_->ToolButton(1)->isEnabled());
  // The grid has a grid row for each and the two empty ones at least.
  EXPECT_GE(Model().grid.RowCount(), 4);
  // A reload keeps no rows.
  ASSERT_TRUE(Open(ExampleDump()));
  EXPECT_TRUE(Model().rows.Empty());
}

// The kernel's "ready" (after a reset) makes the rows anew from their
// signals: the bit rows go, the cursors stay.
TEST_F(WaveformPageTest, AReadyStateRemakesTheRows) {
  Show(ExampleDump(), {"top.clk", "top.core.data"});
  ClickWave(1, 0.5);
  // The bit rows take the count from 2 to 4, so the count of 2 after the ready state shows that
  // they are gone.
  ASSERT_TRUE(Model().rows.AddBitRows(window_->Host(), "(1,0)", Model().rows[1].var, 2, Model().cursors));
  ASSERT_EQ(Model().rows.Count(), 4u);
  window_->ShowState(kStateReady);
  ASSERT_EQ(Model().rows.Count(), 2u);
  EXPECT_EQ(window_->Host().VarName(Model().rows[1].var), "data");
  EXPECT_TRUE(Model().cursors[0].active);
  // The text belongs to the row and not to the cursor, so a remade row must have its value at C0
  // filled in again.
  EXPECT_FALSE(Model().rows[1].cursorText[0].empty());
}

// Walks through the states in order, each step building on the one before: nothing loaded, full
// view, zoomed in, one cursor, two cursors, one again, and the closest zoom.
TEST_F(WaveformPageTest, ButtonsFollowTheViewAndTheCursors) {
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::ZoomIn)->isEnabled());  // nothing loaded
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Full)->isEnabled());
  Show(ExampleDump(), {"top.clk", "top.core.data"});
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::ZoomIn)->isEnabled());
  // A new dump opens at its full span, so there is nothing to zoom out to and Full would change
  // nothing.
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::ZoomOut)->isEnabled());
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Full)->isEnabled());
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Go)->isEnabled());
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Off)->isEnabled());
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Around)->isEnabled());
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Range)->isEnabled());
  Click(TKxWaveButtonsPanel::ZoomIn);
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::ZoomOut)->isEnabled());
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::Full)->isEnabled());
  // One cursor is enough for Go, Off and Around; Range needs two, because it takes its ends from
  // them.
  ClickWave(1, 0.25);
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::Go)->isEnabled());
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::Off)->isEnabled());
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::Around)->isEnabled());
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Range)->isEnabled());
  // Alt stands for C1, both when placing it in a cell and when clicking Off.
  ClickWave(2, 0.75, Qt::AltModifier);
  EXPECT_TRUE(Button(TKxWaveButtonsPanel::Range)->isEnabled());
  Click(TKxWaveButtonsPanel::Off, Qt::AltModifier);
  EXPECT_FALSE(Model().cursors[1].active);
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::Range)->isEnabled());
  // Down to one step: Zoom in goes off.
  for (int i = 0; i < 20; ++i) Click(TKxWaveButtonsPanel::ZoomIn);
  // Zoom in halves the span, so twenty clicks cover a factor of about a million. Once the view is
  // one step long the button is off and the clicks left over do nothing.
  EXPECT_EQ(End() - Start(), 1u);
  EXPECT_FALSE(Button(TKxWaveButtonsPanel::ZoomIn)->isEnabled());
}

TEST_F(WaveformPageTest, CursorsByClickValuesAndChoosers) {
  Show(ExampleDump(), {"top.clk", "top.core.data"});
  const uint64_t full = End();
  ClickWave(1, 0.5);                      // C0
  // C3 lands at a quarter of the view and C0 at half of it, so C3 is the earlier one and C3-C0
  // comes out negative.
  ClickWave(2, 0.25, Qt::ControlModifier);  // C3
  const TKxCursors& cursors = Model().cursors;
  ASSERT_TRUE(cursors[0].active);
  ASSERT_TRUE(cursors[3].active);
  // A pixel can stand for several time steps, so the clicked time is only compared to within a
  // hundredth of the span.
  EXPECT_NEAR(static_cast<double>(cursors[0].time.Value()), full / 2.0, full / 100.0);
  // C0 still supplies the values although C3 was placed after it.
  EXPECT_EQ(cursors.ValueCursor(), 0);
  EXPECT_EQ(Model().rows[1].cursorText[3].substr(0, 2), "'h");
  QComboBox* chooser = Page()->Choosers()->Chooser(0);
  // The blank entry comes first, then the active cursors, then their differences with the higher
  // number in front. Index 3, chosen next, is therefore C3-C0.
  EXPECT_EQ(Items(chooser), (QStringList{" ", "C0", "C3", "C3-C0"}));
  chooser->setCurrentIndex(3);
  // Subtracted the other way round from the label, because the times are unsigned and C3 is the
  // earlier: C3 minus C0 would wrap to a huge number. The expected texts add the minus sign
  // themselves.
  const uint64_t distance = cursors[0].time.Value() - cursors[3].time.Value();
  EXPECT_EQ(Page()->Choosers()->ValueLabel(0)->text(), "C3-C0 = -" + QString::number(distance) + " ns");
  // Another unit shows the same distance in it.
  window_->ComboBoxUnitChange(window_->ComboBoxUnit()->findText("us"));
  // The unit changes only the text and not the stored times; from ns to us the decimal point moves
  // three places.
  EXPECT_EQ(Page()->Choosers()->ValueLabel(0)->text(),
            "C3-C0 = -" + QString::fromStdString(TimeText(Time(distance), 3, 3)) + " us");
  // Off with Ctrl takes C3 away; the chooser falls back to " ".
  Click(TKxWaveButtonsPanel::Off, Qt::ControlModifier);
  // The entry that was chosen, C3-C0, no longer exists once C3 is off.
  EXPECT_EQ(Items(chooser), (QStringList{" ", "C0"}));
  EXPECT_EQ(Page()->Choosers()->ValueLabel(0)->text(), " ");
}

TEST_F(WaveformPageTest, ArrowStepsThroughALongDump) {
  Show(WriteDump(kLongDump), {"top.clk", "top.count"});
  TKxWaveView& view = Model().view;
  // A view of 100 steps in the middle of 10^9, so the moves below have room on both sides.
  view.Set(view.FullStart(), view.FullEnd(), Time(500000000), Time(500000100));
  Page()->SpeedButtonZoomInClick();  // any range change puts the bar in step
  const uint64_t span = End() - Start();
  // Zoom in halves the 100 steps set above.
  ASSERT_EQ(span, 50u);
  const uint64_t before = Start();
  TKxWaveScrollBar* bar = Page()->ScrollBar();
  // The option is filled by hand because QScrollBar's own initStyleOption is protected. The style
  // needs the bar's range, value and steps to tell where the arrow buttons lie.
  QStyleOptionSlider option;
  option.initFrom(bar);
  option.orientation = Qt::Horizontal;
  option.minimum = bar->minimum();
  option.maximum = bar->maximum();
  option.sliderPosition = bar->sliderPosition();
  option.sliderValue = bar->value();
  option.pageStep = bar->pageStep();
  option.singleStep = bar->singleStep();
  const QRect right = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, bar);
  const QRect left = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSubLine, bar);
  // A style without arrow buttons gives an empty rectangle, and the clicks would then test
  // nothing.
  ASSERT_FALSE(right.isEmpty());
  QTest::mouseClick(bar, Qt::LeftButton, {}, right.center());
  // 50 / 5 = 10 steps. One position of a bar with 10000 of them would be 100000 steps here, or
  // 2000 views of this size.
  EXPECT_EQ(Start(), before + span / 5);  // a fifth of the view, not a thousand views
  EXPECT_EQ(End() - Start(), span);
  QTest::mouseClick(bar, Qt::LeftButton, {}, right.center());
  QTest::mouseClick(bar, Qt::LeftButton, {}, left.center());
  // Right and then left cancel out, which leaves only the first click's move.
  EXPECT_EQ(Start(), before + span / 5);
  // The view starts near 500000000 of 1000000000, which is half of a range of 10000.
  EXPECT_EQ(bar->value(), 5000);  // the thumb shows where the view is
}

TEST_F(WaveformPageTest, WheelAndAxisDrag) {
  Show(ExampleDump(), {"top.clk"});
  const QRect cell = Grid()->CellRect(kColWave, 1);
  const QPoint at(cell.left() + cell.width() / 4, cell.center().y());
  // Read before the wheel event, since the zoom changes what PixelToTime gives for the same x.
  const TKxUInt64 under = Model().PixelToTime(at.x());
  // An angle of 120 is one notch of a common wheel, positive when turned away from the user; with
  // Ctrl it zooms in.
  QWheelEvent in(at, Grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                 Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid()->viewport(), &in);
  EXPECT_LT(End() - Start(), Model().view.FullSpan().Value());
  // The time under the pointer stays under it, within a pixel's worth.
  const int64_t moved = static_cast<int64_t>(Model().PixelToTime(at.x()).Value()) - static_cast<int64_t>(under.Value());
  // The difference is signed because rounding can go either way. The division gives the whole
  // steps in a pixel and the 1 covers the remainder: 500 steps over 400 pixels allow 2.
  EXPECT_LE(std::abs(moved), static_cast<int64_t>((End() - Start()) / cell.width() + 1));
  // Shift with the wheel moves a fifth of the span later (wheel down).
  const uint64_t start = Start(), span = End() - Start();
  QWheelEvent sideways(at, Grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                       Qt::ShiftModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid()->viewport(), &sideways);
  // Zooming about a quarter of the cell leaves time free after the view, so the move is not cut
  // short at the dump's end.
  EXPECT_EQ(Start(), start + span / 5);
  // A drag along the axis shows the dragged range.
  const QRect axis = Grid()->CellRect(kColWave, 0);
  // Both times are taken before the drag, because the release changes the view they are computed
  // from.
  const TKxUInt64 from = Model().PixelToTime(axis.left() + 100);
  const TKxUInt64 to = Model().PixelToTime(axis.left() + 300);
  QTest::mousePress(Grid()->viewport(), Qt::LeftButton, {}, QPoint(axis.left() + 100, axis.center().y()));
  QTest::mouseMove(Grid()->viewport(), QPoint(axis.left() + 300, axis.center().y()));
  QTest::mouseRelease(Grid()->viewport(), Qt::LeftButton, {}, QPoint(axis.left() + 300, axis.center().y()));
  EXPECT_EQ(Start(), from.Value());
  EXPECT_EQ(End(), to.Value());
  // Keys: F shows everything again.
  Grid()->setFocus();
  QTest::keyClick(Grid(), Qt::Key_F);
  EXPECT_TRUE(Model().view.IsFull());
}

TEST_F(WaveformPageTest, ManyRowsScrollByWheelAndBar) {
  std::initializer_list<const char*> names = {"top.clk", "top.enable", "top.rst_n", "top.cycles", "top.sample"};
  Show(ExampleDump(), names);
  // Each pass adds the signals of all present rows again and so doubles them: 5, 10, 20, 40, 80,
  // 160.
  for (int i = 0; i < 5; ++i) Page()->AddSignals(Page()->RowSignals());  // 5 * 2^5 rows
  window_->resize(700, 400);
  Settle();
  QScrollBar* bar = Grid()->verticalScrollBar();
  EXPECT_TRUE(bar->isVisible());
  EXPECT_GT(bar->maximum(), 100);
  const QPoint at = Grid()->CellRect(kColSignal, 2).center();
  QWheelEvent down(at, Grid()->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid()->viewport(), &down);
  EXPECT_EQ(Model().grid.TopRow(), 2);
  // The bar's value is the number of the top grid row itself, and the two follow each other both
  // ways: the wheel moves the bar here, and the bar moves the grid below.
  EXPECT_EQ(bar->value(), 2);
  bar->setValue(50);
  EXPECT_EQ(Model().grid.TopRow(), 50);
  // A row scrolled out above the top row has no rectangle, so callers have to check isValid.
  EXPECT_FALSE(Grid()->CellRect(kColSignal, 49).isValid());
}

TEST_F(WaveformPageTest, FitsTheNarrowestWindow) {
  Show(ExampleDump(), {"top.clk"});
  // With a larger minimum the window could not take the 575 pixels asked for next.
  EXPECT_LE(window_->minimumSizeHint().width(), 575);
  window_->resize(575, 400);
  Settle();
  // The strip keeps its whole legend; the value labels give way first.
  EXPECT_GE(Page()->CursorStrip()->width(), Page()->CursorStrip()->minimumSizeHint().width());
  EXPECT_GT(Page()->Choosers()->ValueLabel(0)->width(), 100);
}

TEST_F(WaveformPageTest, AFontChangeLaysTheGridOut) {
  Show(ExampleDump(), {"top.clk"});
  const int before = Model().grid.DefaultRowHeight();
  QFont larger = window_->font();
  larger.setPointSize(larger.pointSize() * 2);
  window_->setFont(larger);
  window_->LayoutControls();
  Settle();
  EXPECT_GT(Model().grid.DefaultRowHeight(), before);
  // The header is two lines of text and 2 pixels high, whatever the height of the signal rows.
  EXPECT_EQ(Model().grid.Height(0), 2 * Grid()->TextHeight() + 2);
  EXPECT_EQ(Model().grid.Height(1), Model().grid.DefaultRowHeight());
}

TEST_F(WaveformPageTest, ThePaintShowsCursorLinesAndTheAxis) {
  Show(ExampleDump(), {"top.clk"});
  ClickWave(1, 0.5, Qt::AltModifier);  // C1, red
  const QRect cell = Grid()->CellRect(kColWave, 3);  // an empty row: cursor lines only
  // CellX counts from the cell's left edge, so the edge is added to get a position in the image.
  const int x = cell.left() + Model().view.CellX(Model().cursors[1].time, cell.width());
  const QImage image = LogicalGrab(Grid()->viewport());
  EXPECT_EQ(image.pixelColor(x, cell.center().y()), QtColour(window_->WaveformPage()->Model().cursors[1].colour));
  // Three pixels beside the line the background must show, so the line is thin and the row holds
  // nothing else.
  EXPECT_EQ(image.pixelColor(x + 3, cell.center().y()), QColor(Qt::white));
  // The header holds the axis: blue ticks at its bottom edge.
  const QRect axis = Grid()->CellRect(kColWave, 0);
  int blue = 0;
  for (int px = axis.left(); px < axis.left() + axis.width(); ++px) {
    // Only pure blue counts, so a tick blended with its background would be missed.
    if (image.pixelColor(px, axis.bottom() - 1) == QColor(Qt::blue)) ++blue;
  }
  EXPECT_GE(blue, 2);
}

}  // namespace
}  // namespace KelvoxTest
