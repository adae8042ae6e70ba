// Editing the waveform page's rows: delete with its watches, the row
// clipboard, moving rows, selecting them with the mouse, and what each
// click on the grid does.
#include "tests/viewer/model/waveform_fixture.h"
#include "viewer/waveform/model/kx_grid_clicks.h"
#include "viewer/waveform/model/kx_row_edits.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

class RowEditsTest : public WaveformModelFixture {};

TEST_F(RowEditsTest, DeletingOneOfTwoRowsOfASignalKeepsTheOthersWaveform) {
  LoadRows(kInteractionDump, {"top.data", "top.clk", "top.data"});
  model_.PlaceCursor(0, Time(30), -1);
  Select({0});
  EXPECT_EQ(DeleteSelectedRows(host_, model_.rows), 1u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "data"}));
  // The unwatch of the deleted row ended the history's watch for both;
  // the watch again keeps it, and the records are all there.
  uint64_t first = 1;
  EXPECT_TRUE(host_.Select(model_.rows[1].var, first));
  EXPECT_EQ(first, 0u);
  model_.rows.UpdateAllCursorTexts(host_, model_.cursors);
  EXPECT_EQ(model_.rows[1].cursorText[0], "'h05");
  EXPECT_EQ(DeleteSelectedRows(host_, model_.rows), 0u);  // nothing selected
}

TEST_F(RowEditsTest, ClipboardCopyCutAndPaste) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.wide", "top.bus", "top.temp"});
  // Copy leaves the rows; a paste with grid row 3 chosen goes in at list
  // positions 2, 3 (grid rows 3, 4), selected, the others unselected.
  Select({0, 4});
  model_.rows[4].digits = 9;
  CopySelectedRows(model_.rows);
  EXPECT_EQ(model_.rows.Count(), 5u);
  TKxGridSelection chosen{kColSignal, 3, kColSignal, 3};
  ASSERT_EQ(PastePosition(chosen, model_.rows.Count()), 2u);
  model_.PlaceCursor(0, Time(20), -1);  // after the copy: the pasted texts follow
  EXPECT_EQ(PasteRows(host_, model_.rows, 2, model_.cursors), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "data", "clk", "temp", "wide", "bus", "temp"}));
  EXPECT_EQ(SelectedRows(model_.rows), (std::vector<std::size_t>{2, 3}));
  EXPECT_EQ(model_.rows[3].digits, 5);  // a copy's digits start again
  EXPECT_EQ(model_.rows[2].cursorText[0], "'b0");
  // The parked selection pastes at the end.
  EXPECT_EQ(PastePosition(TKxGridSelection{}, 7), 7u);
  EXPECT_EQ(PastePosition(TKxGridSelection{kColType, 8, kColType, 8}, 7), 7u);

  // Cut then paste moves the rows.
  SelectAllRows(model_.rows, false);
  Select({0, 1});
  EXPECT_EQ(CutSelectedRows(model_.rows), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "temp", "wide", "bus", "temp"}));
  PasteRows(host_, model_.rows, model_.rows.Count(), model_.cursors);
  EXPECT_EQ(Names(), (std::vector<std::string>{"clk", "temp", "wide", "bus", "temp", "clk", "data"}));
  // A second copy replaces the clipboard.
  SelectAllRows(model_.rows, false);
  Select({2});
  CopySelectedRows(model_.rows);
  ASSERT_EQ(model_.rows.Clipboard().size(), 1u);
  EXPECT_EQ(host_.VarName(model_.rows.Clipboard()[0].var), "wide");
}

TEST_F(RowEditsTest, MovingRows) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.wide", "top.bus", "top.temp"});
  // One row: from list position 0 to 3, the others keep their order.
  EXPECT_TRUE(MoveRow(model_.rows, 0, 3));
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "wide", "bus", "clk", "temp"}));
  EXPECT_FALSE(MoveRow(model_.rows, 2, 2));
  EXPECT_FALSE(MoveRow(model_.rows, 5, 0));
  // Selected rows move together, in their order, into a gap.
  struct Case {
    std::vector<std::size_t> selected;
    std::size_t gap;
    std::vector<std::string> after;
    bool moved;
  } cases[] = {
      {{0, 2}, 5, {"wide", "clk", "temp", "data", "bus"}, true},
      {{3, 4}, 0, {"data", "bus", "wide", "clk", "temp"}, true},
      {{1, 2}, 1, {"data", "bus", "wide", "clk", "temp"}, false},  // already there
      {{1, 3}, 2, {"data", "bus", "clk", "wide", "temp"}, true},
      {{4}, 99, {"data", "bus", "clk", "wide", "temp"}, false},
  };
  for (const Case& c : cases) {
    SelectAllRows(model_.rows, false);
    for (std::size_t i : c.selected) model_.rows[i].selected = true;
    EXPECT_EQ(MoveSelectedRows(model_.rows, c.gap), c.moved) << c.gap;
    EXPECT_EQ(Names(), c.after) << c.gap;
  }
}

TEST_F(RowEditsTest, SelectingAndDraggingByTheMouse) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.wide", "top.bus", "top.temp"});
  TKxRowSelection& mouse = model_.selection;
  // Press on grid row 2, over row 3 and let go on row 4: rows 2 to 4.
  EXPECT_TRUE(mouse.Press(model_.rows, 2));
  EXPECT_TRUE(mouse.DragSelecting());
  EXPECT_TRUE(mouse.Drag(model_.rows, kColSignal, 3, 3));
  EXPECT_TRUE(mouse.Release(model_.rows, 4, 4));
  EXPECT_EQ(SelectedRows(model_.rows), (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_FALSE(mouse.DragSelecting());
  // A click on a selected row unselects it.
  mouse.Press(model_.rows, 3);
  mouse.Release(model_.rows, 3, 2);
  EXPECT_EQ(SelectedRows(model_.rows), (std::vector<std::size_t>{1, 3}));
  // Let go outside the grid: the drag ends at the last selected row.
  SelectAllRows(model_.rows, false);
  mouse.Press(model_.rows, 1);
  mouse.Drag(model_.rows, kColSignal, 2, 2);
  mouse.Release(model_.rows, -1, 0);
  EXPECT_EQ(SelectedRows(model_.rows), (std::vector<std::size_t>{0, 1}));
  // Past the last row counts as the last row.
  SelectAllRows(model_.rows, false);
  mouse.Press(model_.rows, 4);
  mouse.Release(model_.rows, 9, 5);
  EXPECT_EQ(SelectedRows(model_.rows), (std::vector<std::size_t>{3, 4}));
  // Dragging a selected row carries the selection along.
  SelectAllRows(model_.rows, false);
  Select({0, 2});
  mouse.Press(model_.rows, 1);
  EXPECT_FALSE(mouse.Drag(model_.rows, kColSignal, 1, 0));  // still on the row pressed
  EXPECT_TRUE(mouse.Drag(model_.rows, kColSignal, 5, 5));
  EXPECT_TRUE(mouse.MovingRows());
  EXPECT_TRUE(mouse.Release(model_.rows, 5, 5));
  EXPECT_EQ(Names(), (std::vector<std::string>{"data", "bus", "temp", "clk", "wide"}));
  EXPECT_FALSE(mouse.Press(model_.rows, 0));  // the header
  EXPECT_FALSE(mouse.Press(model_.rows, 6));  // past the last row
}

TEST_F(RowEditsTest, DropGapsFromTheMousePosition) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.wide"});
  TKxGridGeometry& grid = model_.grid;
  grid.Layout(model_.rows.Count(), 800, 400, 14);
  const int top1 = grid.RowTop(1), h = grid.Height(1);
  EXPECT_EQ(DropGapAt(grid, 2, 3), 0u);             // the header: before the first shown
  EXPECT_EQ(DropGapAt(grid, top1 + 1, 3), 0u);      // upper half of row 1
  EXPECT_EQ(DropGapAt(grid, top1 + h - 1, 3), 1u);  // lower half
  EXPECT_EQ(DropGapAt(grid, grid.RowTop(3) + h - 1, 3), 3u);
  EXPECT_EQ(DropGapAt(grid, 390, 3), 3u);  // below the rows
}

TEST_F(RowEditsTest, WhatEachClickDoes) {
  LoadRows(kInteractionDump, {"top.clk", "top.data", "top.temp"});
  const TKxWaveWire& scalar = model_.rows[0];
  const TKxWaveWire& vector = model_.rows[1];
  const TKxWaveWire& real = model_.rows[2];
  TKxWaveWire array = vector;
  array.flags |= kRowArrayBits;
  TKxWaveWire bit = vector;
  bit.flags = (bit.flags & ~kTypeRanged) | kRowBit;
  using A = TKxGridAction;
  struct Case {
    int column, row, button;
    const TKxWaveWire* wire;
    A action;
  } cases[] = {
      {kColType, 0, kButtonLeft, nullptr, A::ToggleTypeWidth},
      {kColType, 0, kButtonRight, nullptr, A::ToggleAllTypeModes},
      {kColType, 1, kButtonRight, &scalar, A::ToggleTypeMode},
      {kColType, 1, kButtonLeft, &scalar, A::None},
      {kColSignal, 0, kButtonLeft, nullptr, A::AskDefaultHeights},
      {kColSignal, 0, kButtonRight, nullptr, A::CycleAllNameModes},
      {kColSignal, 1, kButtonRight, &vector, A::CycleNameMode},
      {kColValue, 0, kButtonLeft, nullptr, A::NextValueCursor},
      {kColValue, 0, kButtonRight, nullptr, A::CycleAllFormats},
      {kColValue, 1, kButtonRight, &vector, A::CycleFormat},
      {kColValue, 1, kButtonRight, &array, A::None},
      {kColValue, 1, kButtonLeft, &array, A::AskArrayRanges},
      {kColValue, 1, kButtonLeft, &vector, A::AskBitRows},
      {kColValue, 1, kButtonLeft, &real, A::AskDigits},
      {kColValue, 1, kButtonLeft, &scalar, A::None},
      {kColValue, 1, kButtonLeft, &bit, A::None},
      {kColWave, 1, kButtonLeft, &scalar, A::PlaceCursor},
      {kColWave, 1, kButtonRight, &scalar, A::ZoomRange},
      {kColWave, 1, kButtonMiddle, &scalar, A::None},
      {kColWave, 0, kButtonLeft, nullptr, A::None},
      {kColWave, 5, kButtonLeft, nullptr, A::None},  // an empty grid row
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClickAction(c.column, c.row, c.button, c.wire), c.action)
        << "column " << c.column << " row " << c.row << " button " << c.button;
  }
  // The row menu offers what the clicks do, enabled by the row's kind.
  auto enabled = [](const std::vector<TKxMenuItem>& menu, A action) {
    for (const TKxMenuItem& item : menu) {
      if (item.action == action) return item.enabled;
    }
    return false;
  };
  EXPECT_FALSE(enabled(RowMenu(scalar, false), A::CycleFormat));
  EXPECT_FALSE(enabled(RowMenu(scalar, false), A::PasteRows));
  EXPECT_TRUE(enabled(RowMenu(scalar, true), A::PasteRows));
  EXPECT_TRUE(enabled(RowMenu(vector, false), A::AskBitRows));
  EXPECT_TRUE(enabled(RowMenu(real, false), A::AskDigits));
  EXPECT_FALSE(enabled(RowMenu(real, false), A::FindValue));
  EXPECT_TRUE(enabled(RowMenu(bit, false), A::FindValue));
  // Its first items are the quick actions of Ctrl with the right button.
  const std::vector<TKxMenuItem> menu = RowMenu(vector, false);
  ASSERT_GE(menu.size(), 2u);
  EXPECT_EQ(menu[0].action, A::CycleNameMode);
  EXPECT_EQ(menu[1].action, A::CycleFormat);
}

TEST_F(RowEditsTest, ARightClickOnANameOrValueOpensTheMenuUnlessCtrlIsHeld) {
  LoadRows(kInteractionDump, {"top.clk"});
  const TKxWaveWire* row = &model_.rows[0];
  struct Case {
    int column, grid_row, button, modifiers;
    const TKxWaveWire* wire;
    bool menu;
  } cases[] = {
      {kColSignal, 1, kButtonRight, 0, row, true},
      {kColValue, 1, kButtonRight, 0, row, true},
      {kColSignal, 1, kButtonRight, kModCtrl, row, false},  // the quick action
      {kColValue, 1, kButtonRight, kModShift, row, false},
      {kColSignal, 1, kButtonLeft, 0, row, false},
      {kColType, 1, kButtonRight, 0, row, false},   // the type keeps its toggle
      {kColWave, 1, kButtonRight, 0, row, false},   // the zoom to C0..C1
      {kColSignal, 0, kButtonRight, 0, nullptr, false},  // the header
      {kColSignal, 4, kButtonRight, 0, nullptr, false},  // below the rows
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OpensRowMenu(c.column, c.grid_row, c.button, c.modifiers, c.wire), c.menu)
        << "column " << c.column << " row " << c.grid_row << " button " << c.button << " modifiers " << c.modifiers;
  }
}

}  // namespace
}  // namespace KelvoxTest
