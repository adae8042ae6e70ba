// The waveform page by hand, on the offscreen platform: cursors by click
// and modifiers, the keys on rows, the clicks on headers and cells with
// their questions, "Go", dragging rows, next and previous change, Find
// value, the row menu and the hints.
#include <QCheckBox>
#include <QInputDialog>
#include <QSpinBox>
#include <QMenu>
#include <QMessageBox>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include "tests/viewer/model/scripted_asker.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/waveform/kx_cursor_strip.h"
#include "viewer/waveform/kx_wave_asker.h"
#include "viewer/waveform/kx_wave_buttons_panel.h"
#include "viewer/waveform/kx_waveform_page.h"
#include "viewer/waveform/model/kx_cursor_strip_layout.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_time_math.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

// In picoseconds: clk toggles every 10000, data changes at 0, 15000,
// 25000 and 40000, bus has x and z digits from 15000.
constexpr const char* kDump = R"($timescale 1ps $end
$scope module top $end
$var wire 1 ! clk $end
$var reg 8 " data [7:0] $end
$var reg 4 # bus [3:0] $end
$var real 64 $ temp $end
$upscope $end
$enddefinitions $end
#0
$dumpvars
0!
b101 "
b0 #
r1.5 $
$end
#10000
1!
#15000
b10100000 "
b1x0z #
#20000
0!
#25000
b101 "
#30000
1!
#40000
0!
b11111111 "
)";

class WaveformInteractionTest : public ViewerFixture {
 protected:
  void SetUp() override {
    ViewerFixture::SetUp();
    Page()->SetAsker(&asker_);
  }
  TKxWaveformPage* Page() { return window_->WaveformPage(); }
  TKxWaveformModel& Model() { return Page()->Model(); }
  TKxWaveformGrid* Grid() { return Page()->Grid(); }
  QWidget* Viewport() { return Grid()->viewport(); }

  void Show(std::initializer_list<const char*> names) {
    ViewerFixture::Show(WriteDump(kDump), names);
    Grid()->setFocus();
  }
  QPoint Cell(int column, int row, double fraction = 0.5) {
    const QRect cell = Grid()->CellRect(column, row);
    return QPoint(cell.left() + static_cast<int>(fraction * (cell.width() - 1)), cell.center().y());
  }
  void Click(int column, int row, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = {}, double fraction = 0.5) {
    QTest::mouseClick(Viewport(), button, modifiers, Cell(column, row, fraction));
  }
  // A move with the left button held (QTest's moves carry no buttons).
  void DragTo(const QPoint& at) {
    QMouseEvent move(QEvent::MouseMove, at, Viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyClick(Grid(), static_cast<Qt::Key>(key), modifiers);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const TKxWaveWire& row : Model().rows.Rows()) names.push_back(window_->Host().VarName(row.var));
    return names;
  }
  uint64_t C(int c) { return Model().cursors[c].time.Value(); }
  // Runs the event loop until a find has ended.
  void WaitSearch() {
    EXPECT_TRUE(QTest::qWaitFor([this] { return !Model().search.Running(); }));
  }
  QToolButton* Button(TKxWaveButtonsPanel::Button b) { return Page()->Buttons()->Get(b); }

  TScriptedAsker asker_;
};

TEST_F(WaveformInteractionTest, CursorsByModifiersAndTheStripsChoice) {
  Show({"top.clk", "top.data"});
  Click(kColWave, 1, Qt::LeftButton, Qt::AltModifier | Qt::ShiftModifier, 0.25);
  EXPECT_TRUE(Model().cursors[0].active);
  EXPECT_FALSE(Model().cursors[1].active);
  EXPECT_FALSE(Model().cursors[2].active);
  // The strip's legend picks the cursor a plain click places: C1, as Alt
  // would (a window manager may keep Alt+click for itself).
  TKxCursorStrip* strip = Page()->CursorStrip();
  ASSERT_TRUE(strip->LegendButton(0)->isChecked());
  QTest::mouseClick(strip->LegendButton(1), Qt::LeftButton);
  EXPECT_EQ(Model().plainCursor, 1);
  // A row of toggle buttons: the chosen one alone stays pressed.
  EXPECT_TRUE(strip->LegendButton(1)->isCheckable());
  EXPECT_TRUE(strip->LegendButton(1)->isChecked());
  EXPECT_FALSE(strip->LegendButton(0)->isChecked());
  Click(kColWave, 2, Qt::LeftButton, {}, 0.75);
  ASSERT_TRUE(Model().cursors[1].active);
  EXPECT_GT(C(1), C(0));
  Click(kColWave, 1, Qt::LeftButton, Qt::ControlModifier, 0.5);
  EXPECT_TRUE(Model().cursors[3].active);
  // Off without keys takes the chosen cursor.
  QTest::mouseClick(Button(TKxWaveButtonsPanel::Off), Qt::LeftButton);
  EXPECT_FALSE(Model().cursors[1].active);
  EXPECT_TRUE(Model().cursors[3].active);
}

TEST_F(WaveformInteractionTest, KeysOnRows) {
  Show({"top.clk", "top.data", "top.bus", "top.temp"});
  QAbstractButton* save = window_->ToolButton(1);
  // Select rows 2 and 3 by dragging over their names.
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, Cell(kColSignal, 2));
  DragTo(Cell(kColSignal, 3));
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, Cell(kColSignal, 3));
  EXPECT_EQ(SelectedRows(Model().rows), (std::vector<std::size_t>{1, 2}));
  // Ctrl+C leaves the rows; with grid row 1 chosen, Ctrl+V puts the copies
  // above it.
  Key(Qt::Key_C, Qt::ControlModifier);
  Click(kColType, 1);
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "bus", "clk", "data", "bus", "temp"}));
  EXPECT_EQ(SelectedRows(Model().rows), (std::vector<std::size_t>{0, 1}));
  // Ctrl+X and Ctrl+V at the end move them.
  Key(Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "data", "bus", "temp"}));
  Key(Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "data", "bus", "temp", "data", "bus"}));
  // Escape unselects; Delete then does nothing; Ctrl+A and Delete empty
  // the page and saving goes off.
  Key(Qt::Key_Escape);
  EXPECT_TRUE(SelectedRows(Model().rows).empty());
  Key(Qt::Key_Delete);
  EXPECT_EQ(Model().rows.Count(), 6u);
  EXPECT_TRUE(save->isEnabled());
  Key(Qt::Key_A, Qt::ControlModifier);
  Key(Qt::Key_Delete);
  EXPECT_TRUE(Model().rows.Empty());
  EXPECT_FALSE(save->isEnabled());
}

TEST_F(WaveformInteractionTest, HeaderAndCellClicks) {
  Show({"top.clk", "top.data", "top.temp"});
  TKxGridGeometry& grid = Model().grid;
  // Type header: narrow and wide; right: every row's type mode.
  Click(kColType, 0);
  EXPECT_GT(grid.Width(kColType), kTypeColumnNarrow);
  Click(kColType, 0);
  EXPECT_EQ(grid.Width(kColType), kTypeColumnNarrow);
  Click(kColType, 0, Qt::RightButton);
  for (const TKxWaveWire& row : Model().rows.Rows()) EXPECT_EQ(row.typeMode, 1);
  Click(kColType, 2, Qt::RightButton);
  EXPECT_EQ(Model().rows[1].typeMode, 0);
  // Signal header: the default heights after the question; right: name modes.
  grid.SetHeight(2, 60);
  asker_.confirm = false;
  Click(kColSignal, 0);
  EXPECT_EQ(grid.Height(2), 60);
  asker_.confirm = true;
  Click(kColSignal, 0);
  EXPECT_EQ(grid.Height(2), grid.DefaultRowHeight());
  EXPECT_EQ(asker_.told.back(), "Set all signal rows to default height?");
  // A vector starts with its range shown, a scalar without.
  Click(kColSignal, 0, Qt::RightButton);
  EXPECT_EQ(Model().rows[1].nameMode, kNameFull);
  EXPECT_EQ(Model().rows[0].nameMode, kNameFull);
  Click(kColSignal, 2, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(Model().rows[1].nameMode, kNameFullRange);
  // Value header: the next value cursor; right: every row's format.
  Click(kColWave, 1, Qt::LeftButton, {}, 0.2);
  Click(kColWave, 1, Qt::LeftButton, Qt::ShiftModifier, 0.6);
  ASSERT_EQ(Model().cursors.ValueCursor(), 0);
  Click(kColValue, 0);
  EXPECT_EQ(Model().cursors.ValueCursor(), 2);
  Click(kColValue, 0, Qt::RightButton);
  EXPECT_EQ(Model().rows[1].format, kFormatBinary);
  EXPECT_EQ(Model().rows[1].cursorText[2].substr(0, 2), "'b");
  Click(kColValue, 2, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(Model().rows[1].format, kFormatOctal);
  // A vector's value cell asks for bits; a real's for its digits.
  asker_.answers = {"(1,0)"};
  Click(kColValue, 2);
  ASSERT_EQ(Model().rows.Count(), 5u);
  EXPECT_TRUE(Model().rows[2].IsBit());
  EXPECT_EQ(Model().rows[3].bitIndex, 1);
  asker_.answers = {"2"};
  Click(kColValue, 5);
  EXPECT_EQ(Model().rows[4].digits, 2);
}

TEST_F(WaveformInteractionTest, GoMovesACursorInDisplayUnits) {
  Show({"top.clk"});
  window_->ComboBoxUnitChange(window_->ComboBoxUnit()->findText("ns"));
  ASSERT_EQ(Model().TimeSettings().decimals, 3);
  // Go needs the cursor.
  QTest::mouseClick(Button(TKxWaveButtonsPanel::Go), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_TRUE(asker_.asked.empty());
  Click(kColWave, 1, Qt::LeftButton, Qt::ShiftModifier, 0.1);
  Page()->SpeedButtonZoomInClick();
  Page()->SpeedButtonZoomInClick();
  asker_.answers = {"99", "1.2345"};
  QTest::mouseClick(Button(TKxWaveButtonsPanel::Go), Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(asker_.asked.size(), 2u);
  EXPECT_EQ(asker_.asked[0].caption, "Move Cursor (C2)");
  EXPECT_EQ(asker_.asked[0].text, "0.000 ns");
  EXPECT_EQ(asker_.told,
            (std::vector<std::string>{"Value out of range: 99 (the dump runs from 0.000 ns to 40.001 ns)"}));
  EXPECT_EQ(C(2), 1234u);
  // The view is centred on it, as far as the span allows.
  EXPECT_EQ(Model().view.ViewStart().Value(), 0u);
  EXPECT_GE(Model().view.ViewEnd().Value(), 1234u);
  asker_.answers = {"1.5"};
  QTest::mouseClick(Button(TKxWaveButtonsPanel::Go), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(C(2), 1500u);
}

TEST_F(WaveformInteractionTest, RowsDraggedByTheirNames) {
  Show({"top.clk", "top.data", "top.bus", "top.temp"});
  Model().rows[0].selected = Model().rows[2].selected = true;
  // Picked up by a selected name, let go in the lower half of the last row.
  const QRect last = Grid()->CellRect(kColSignal, 4);
  QTest::mousePress(Viewport(), Qt::LeftButton, {}, Cell(kColSignal, 1));
  DragTo(Cell(kColSignal, 2));
  DragTo(QPoint(last.center().x(), last.bottom() - 1));
  EXPECT_TRUE(Model().selection.MovingRows());
  QTest::mouseRelease(Viewport(), Qt::LeftButton, {}, QPoint(last.center().x(), last.bottom() - 1));
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "temp", "clk", "bus"}));
  EXPECT_EQ(SelectedRows(Model().rows), (std::vector<std::size_t>{2, 3}));
  // A click on a selected name unselects it.
  Click(kColSignal, 3);
  EXPECT_EQ(SelectedRows(Model().rows), (std::vector<std::size_t>{3}));
}

TEST_F(WaveformInteractionTest, NextAndPreviousChangeOfTheSelectedRows) {
  Show({"top.clk", "top.data"});
  Click(kColWave, 1, Qt::LeftButton, {}, 0.3);  // C0 at about 12000
  const uint64_t start = C(0);
  ASSERT_GT(start, 10000u);
  ASSERT_LT(start, 15000u);
  // Without a selection the arrows scroll (nothing to scroll at full view).
  Key(Qt::Key_Right);
  EXPECT_EQ(C(0), start);
  Model().rows[0].selected = Model().rows[1].selected = true;
  Key(Qt::Key_Right);
  EXPECT_EQ(C(0), 15000u);  // data
  Key(Qt::Key_Right);
  EXPECT_EQ(C(0), 20000u);  // clk
  QTest::mouseClick(Button(TKxWaveButtonsPanel::NextChange), Qt::LeftButton);
  EXPECT_EQ(C(0), 25000u);
  Key(Qt::Key_Left);
  EXPECT_EQ(C(0), 20000u);
  QTest::mouseClick(Button(TKxWaveButtonsPanel::PreviousChange), Qt::LeftButton);
  EXPECT_EQ(C(0), 15000u);
  // At the first and the last change.
  for (int i = 0; i < 5; ++i) Key(Qt::Key_Left);
  EXPECT_EQ(C(0), 0u);
  for (int i = 0; i < 9; ++i) Key(Qt::Key_Right);
  EXPECT_EQ(C(0), 40000u);
  // The view follows a cursor that leaves it.
  TKxWaveView& view = Model().view;
  view.Set(view.FullStart(), view.FullEnd(), Time(0), Time(5000));
  Key(Qt::Key_Left);
  EXPECT_EQ(C(0), 30000u);
  EXPECT_LE(view.ViewStart().Value(), 30000u);
  EXPECT_GE(view.ViewEnd().Value(), 30000u);
  EXPECT_EQ(view.ViewEnd().Value() - view.ViewStart().Value(), 5000u);
}

TEST_F(WaveformInteractionTest, FindValueForwardBackwardAndNotFound) {
  Show({"top.data", "top.bus"});
  Click(kColWave, 1, Qt::LeftButton, {}, 0.01);
  Model().rows[0].selected = true;
  asker_.answers = {"a0"};
  Key(Qt::Key_F, Qt::ControlModifier);
  WaitSearch();
  EXPECT_EQ(C(0), 15000u);
  EXPECT_EQ(asker_.asked[0].prompt, "Value of data[7:0] (hexadecimal; x and z digits allowed)");
  asker_.answers = {"05"};
  Key(Qt::Key_F, Qt::ControlModifier);
  WaitSearch();
  EXPECT_EQ(C(0), 25000u);
  EXPECT_EQ(asker_.asked[1].text, "a0");  // the last value looked for
  Key(Qt::Key_F3, Qt::ShiftModifier);
  WaitSearch();
  EXPECT_EQ(C(0), 0u);
  Key(Qt::Key_F3);
  WaitSearch();
  EXPECT_EQ(C(0), 25000u);
  Key(Qt::Key_F3);
  WaitSearch();
  EXPECT_EQ(C(0), 25000u);
  EXPECT_EQ(asker_.told, (std::vector<std::string>{"Value not found"}));
  // x digits in a row shown in binary, from near the start again.
  Click(kColWave, 1, Qt::LeftButton, {}, 0.01);
  Model().rows[1].format = kFormatBinary;
  Model().rows[0].selected = false;
  Model().rows[1].selected = true;
  asker_.answers = {"1x0z"};
  Key(Qt::Key_F, Qt::ControlModifier);
  WaitSearch();
  EXPECT_EQ(C(0), 15000u);
}

TEST_F(WaveformInteractionTest, TheRowMenuAndTheHints) {
  Show({"top.clk", "top.data"});
  QStringList texts;
  QString chosen = "Next name mode";
  Page()->menu_shown = [&](QMenu& menu) {
    texts.clear();
    QAction* pick = nullptr;
    for (QAction* action : menu.actions()) {
      if (action->isSeparator()) continue;
      texts << action->text().section('\t', 0, 0);
      if (action->text().startsWith(chosen)) pick = action;
    }
    QTimer::singleShot(0, &menu, [&menu, pick] {
      if (pick) menu.setActiveAction(pick);
      QTest::keyClick(&menu, pick ? Qt::Key_Return : Qt::Key_Escape);
    });
  };
  // The right button on a name: the menu, its quick actions first; with
  // Ctrl the quick action itself.
  Click(kColSignal, 2, Qt::RightButton);
  ASSERT_GE(texts.size(), 2);
  EXPECT_EQ(texts[0], "Next name mode");
  EXPECT_EQ(texts[1], "Next format");
  EXPECT_TRUE(texts.contains("Find value..."));
  EXPECT_TRUE(texts.contains("Bit rows..."));
  EXPECT_TRUE(texts.contains("Paste"));
  EXPECT_EQ(Model().rows[1].nameMode, kNameFull);
  EXPECT_TRUE(Model().rows[1].selected);
  Click(kColSignal, 2, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(Model().rows[1].nameMode, kNameFullRange);
  // Shift+F10 on the selected row; the menu's Copy, then its Paste.
  chosen = "Copy";
  Key(Qt::Key_F10, Qt::ShiftModifier);
  ASSERT_EQ(Model().rows.Clipboard().size(), 1u);
  chosen = "Paste";
  Click(kColValue, 1, Qt::RightButton);
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "clk", "data"}));
  // The hint of a row is its name.
  Settle();  // the names are drawn
  QHelpEvent tip(QEvent::ToolTip, Cell(kColWave, 2), Viewport()->mapToGlobal(Cell(kColWave, 2)));
  QApplication::sendEvent(Viewport(), &tip);
  EXPECT_EQ(QToolTip::text(), "clk");
}

// The row menu's Format submenu: every format by name, a check on the one
// in force, the choice for every selected row, the fixed-point dialog.
TEST_F(WaveformInteractionTest, TheFormatSubmenu) {
  Show({"top.data", "top.bus", "top.clk"});
  QString chosen;
  QStringList formats, checked;
  Page()->menu_shown = [&](QMenu& menu) {
    QMenu* sub = nullptr;
    for (QAction* action : menu.actions())
      if (action->menu() && action->text() == "Format") sub = action->menu();
    ASSERT_NE(sub, nullptr);
    formats.clear();
    checked.clear();
    QAction* pick = nullptr;
    for (QAction* action : sub->actions()) {
      formats << action->text();
      if (action->isChecked()) checked << action->text();
      if (action->text().startsWith(chosen)) pick = action;
    }
    QTimer::singleShot(0, &menu, [&menu, sub, pick] {
      menu.setActiveAction(sub->menuAction());
      QTest::keyClick(&menu, Qt::Key_Right);
      QTimer::singleShot(0, sub, [sub, pick] {
        sub->setActiveAction(pick);
        QTest::keyClick(sub, Qt::Key_Return);
      });
    });
  };
  Model().rows[0].selected = true;
  Model().rows[1].selected = true;
  Model().PlaceCursor(0, Time(40000), -1);
  chosen = "Signed decimal";
  Page()->ShowRowMenu(1, Viewport()->mapToGlobal(Cell(kColValue, 1)));
  EXPECT_EQ(formats.size(), 11);
  EXPECT_EQ(checked, QStringList{"Hexadecimal"});
  EXPECT_EQ(Model().rows[0].format, Model().rows[1].format);
  EXPECT_EQ(Model().rows[0].cursorText[0], "'d-1");
  EXPECT_EQ(Model().rows[2].format, kFormatBinary);
  // The dialog's answer for both rows; the next menu checks it.
  asker_.fixed_points = {{4, true}};
  chosen = "Fixed point";
  Page()->ShowRowMenu(2, Viewport()->mapToGlobal(Cell(kColValue, 2)));
  EXPECT_EQ(checked, QStringList{"Signed decimal"});
  EXPECT_EQ(Model().rows[0].cursorText[0], "-0.0625");
  chosen = "Binary";
  Page()->ShowRowMenu(1, Viewport()->mapToGlobal(Cell(kColValue, 1)));
  EXPECT_EQ(checked, QStringList{"Fixed point (4 fraction bits, signed)..."});
  // The quick cycle stays, from binary on.
  Click(kColValue, 1, Qt::RightButton, Qt::ControlModifier);
  EXPECT_EQ(Model().rows[0].format, kFormatOctal);
}

TEST_F(WaveformInteractionTest, ThePlatformsBoxes) {
  QWidget parent;
  TKxQtAsker asker(&parent);
  QString title, label;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    title = dialog->windowTitle();
    label = dialog->labelText();
    dialog->setTextValue(dialog->textValue() + ",7");
    dialog->accept();
  });
  std::string answer;
  ASSERT_TRUE(asker.Ask(TKxPrompt{"Kelvox Waveform Viewer", "Enter bits", "(3,0)"}, answer));
  EXPECT_EQ(answer, "(3,0),7");
  EXPECT_EQ(title, "Kelvox Waveform Viewer");
  EXPECT_EQ(label, "Enter bits");
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    title = box->windowTitle();
    label = box->text();
    box->button(QMessageBox::Cancel)->click();
  });
  EXPECT_FALSE(asker.Confirm("Set all signal rows to default height?"));
  EXPECT_EQ(title, "Kelvox Waveform Viewer");
  EXPECT_EQ(label, "Set all signal rows to default height?");
  // The fixed-point dialog starts from the choice and gives back its own.
  int started = -1;
  QTimer::singleShot(0, [&] {
    QWidget* dialog = QApplication::activeModalWidget();
    ASSERT_NE(dialog, nullptr);
    auto* bits = dialog->findChild<QSpinBox*>("FractionBits");
    auto* is_signed = dialog->findChild<QCheckBox*>("FixedPointSigned");
    ASSERT_TRUE(bits && is_signed);
    started = bits->value();
    bits->setValue(200);
    is_signed->setChecked(false);
    qobject_cast<QDialog*>(dialog)->accept();
  });
  TKxFixedPoint choice{12, true};
  ASSERT_TRUE(asker.AskFixedPoint(choice));
  EXPECT_EQ(started, 12);
  EXPECT_EQ(choice.fraction_bits, 127);
  EXPECT_FALSE(choice.is_signed);
}

}  // namespace
}  // namespace KelvoxTest
