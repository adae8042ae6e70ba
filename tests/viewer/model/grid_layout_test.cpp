// The waveform grid's geometry: column widths and row count for a client
// area, cell rectangles and hit tests, borders to drag, and the wheel.
#include <gtest/gtest.h>

#include "viewer/waveform/model/kx_grid_layout.h"

using namespace Kelvox;

namespace KelvoxTest {
namespace {

constexpr int kText = 16;  // text height of the grid's font

TEST(GridLayoutTest, ColumnsFillTheClientWidth) {
  TKxGridGeometry grid;
  grid.Layout(3, 600, 400, kText);
  EXPECT_EQ(grid.Width(kColType), 8);
  EXPECT_EQ(grid.Width(kColSignal), 64);
  EXPECT_EQ(grid.Width(kColValue), 64);
  EXPECT_EQ(grid.Width(kColWave), 600 - (4 + 8 + 64 + 64));
  EXPECT_EQ(grid.Width(kColSpare), 1);
  EXPECT_EQ(grid.Height(0), 2 * kText + 2);
  EXPECT_TRUE(grid.WaveWidthFits(600));
  // The spare column ends exactly at the client's right edge.
  EXPECT_EQ(grid.CellRect(kColSpare, 0).right, 600);

  grid.SetWidth(kColSignal, 20);  // below the least width
  grid.SetWidth(kColValue, 10);
  EXPECT_FALSE(grid.WaveWidthFits(600));
  grid.Layout(3, 600, 400, kText);
  EXPECT_EQ(grid.Width(kColSignal), 64);
  EXPECT_EQ(grid.Width(kColValue), 32);
}

TEST(GridLayoutTest, ANarrowClientShrinksTheWiderNameOrValueColumn) {
  TKxGridGeometry grid;
  grid.SetWidth(kColSignal, 300);
  grid.SetWidth(kColValue, 100);
  grid.Layout(1, 400, 300, kText);  // 4 + 8 + 300 + 100 + 80 > 400
  EXPECT_EQ(grid.Width(kColWave), 80);
  EXPECT_EQ(grid.Width(kColSignal), 300 + 400 - (4 + 8 + 300 + 100) - 80);
  EXPECT_EQ(grid.Width(kColValue), 100);
  grid.SetWidth(kColSignal, 100);
  grid.SetWidth(kColValue, 300);
  grid.Layout(1, 400, 300, kText);
  EXPECT_EQ(grid.Width(kColValue), 300 + 400 - (4 + 8 + 100 + 300) - 80);
}

TEST(GridLayoutTest, RowCountFillsTheClientHeight) {
  TKxGridGeometry grid;
  grid.SetDefaultRowHeight(20);
  grid.Layout(0, 600, 400, kText);  // header 34 + 1: room for 18 more rows of 20
  EXPECT_EQ(grid.RowCount(), 2 + (400 - 35) / 20);
  grid.Layout(100, 600, 400, kText);  // more rows than fit: two empty rows below
  EXPECT_EQ(grid.RowCount(), 102);
  grid.SetPendingHeights({40, 50});
  grid.Layout(3, 600, 400, kText);
  EXPECT_EQ(grid.Height(1), 40);
  EXPECT_EQ(grid.Height(2), 50);
  EXPECT_EQ(grid.Height(3), 20);
  grid.Layout(3, 600, 400, kText);  // applied once
  EXPECT_EQ(grid.Height(1), 40);
}

TEST(GridLayoutTest, SelectionParksOnTheSpareColumn) {
  TKxGridGeometry grid;
  grid.Selection() = {kColSignal, 2, kColSignal, 2};
  EXPECT_TRUE(grid.Selection().InSignalColumns());
  grid.Layout(3, 600, 400, kText);
  EXPECT_FALSE(grid.Selection().InSignalColumns());
  EXPECT_EQ(grid.Selection().left, kColSpare);
}

TEST(GridLayoutTest, CellsAndHitsAgree) {
  TKxGridGeometry grid;
  grid.SetDefaultRowHeight(20);
  grid.Layout(50, 600, 300, kText);
  for (int top : {1, 7}) {
    grid.SetTopRow(top);
    for (int row : {0, top, top + 3}) {
      for (int column = 0; column < kGridColumns; ++column) {
        const TKxGridRect cell = grid.CellRect(column, row);
        ASSERT_FALSE(cell.Empty()) << column << "," << row;
        int c = -1, r = -1;
        EXPECT_TRUE(grid.CellAt(cell.left, cell.top, c, r));
        EXPECT_EQ(c, column);
        EXPECT_EQ(r, row);
        EXPECT_TRUE(grid.CellAt(cell.right - 1, cell.bottom - 1, c, r));
        EXPECT_EQ(c, column);
        EXPECT_EQ(r, row);
      }
    }
  }
  EXPECT_TRUE(grid.CellRect(kColWave, 3).Empty());  // scrolled out above the top row
  const TKxGridRect first = grid.CellRect(kColWave, 7);
  EXPECT_EQ(first.top, grid.Height(0) + 1);
  int c = -1, r = -1;
  EXPECT_FALSE(grid.CellAt(first.left, first.bottom, c, r));  // the line under a row
  EXPECT_EQ(grid.LastVisibleRow(300), 7 + (300 - 35) / 21);
}

TEST(GridLayoutTest, BordersToDrag) {
  TKxGridGeometry grid;
  grid.SetDefaultRowHeight(20);
  grid.Layout(5, 600, 300, kText);
  const int signal_right = grid.ColumnLeft(kColSignal) + grid.Width(kColSignal);
  EXPECT_EQ(grid.ColumnBorderAt(signal_right + 1, 5), kColSignal);
  EXPECT_EQ(grid.ColumnBorderAt(signal_right, grid.Height(0) + 5), -1);  // only on the header
  EXPECT_EQ(grid.ColumnBorderAt(signal_right - 10, 5), -1);
  // The value column's grip is a few pixels on its own side: one pixel
  // inside the time axis is the axis (a drag there zooms).
  const int value_right = grid.ColumnLeft(kColValue) + grid.Width(kColValue);
  struct Case {
    int dx, column;
  } cases[] = {{-3, -1}, {-2, kColValue}, {0, kColValue}, {1, -1}, {2, -1}};
  for (const Case& k : cases) EXPECT_EQ(grid.ColumnBorderAt(value_right + k.dx, 5), k.column) << k.dx;
  int column = -1, row = -1;
  ASSERT_TRUE(grid.CellAt(value_right + 1, 5, column, row));
  EXPECT_EQ(column, kColWave);
  const TKxGridRect row2 = grid.CellRect(kColSignal, 2);
  EXPECT_EQ(grid.RowBorderAt(row2.left + 5, row2.bottom), 2);
  EXPECT_EQ(grid.RowBorderAt(grid.ColumnLeft(kColWave) + 5, row2.bottom), -1);  // not in the waveform column
  EXPECT_EQ(grid.RowBorderAt(row2.left + 5, row2.top + 8), -1);
}

TEST(GridLayoutTest, WheelMovesTheTopRow) {
  TKxGridGeometry grid;
  grid.SetDefaultRowHeight(20);
  grid.Layout(30, 600, 300, kText);
  EXPECT_FALSE(grid.WheelUp());
  EXPECT_TRUE(grid.WheelDown(300));
  EXPECT_EQ(grid.TopRow(), 2);
  EXPECT_TRUE(grid.WheelUp());
  EXPECT_EQ(grid.TopRow(), 1);
  // Down while the rows from the top one on fill the client less 26
  // pixels: 32 grid rows of 20, so the last top row is 19.
  while (grid.WheelDown(300)) {
  }
  EXPECT_EQ(grid.TopRow(), 19);
  // The scroll bar ends where row 31 still shows whole: twelve rows of 21
  // fit into the 265 pixels under the header, rows 20 to 31.
  EXPECT_EQ(grid.MaxTopRow(300, 31), 20);
  EXPECT_EQ(grid.MaxTopRow(300, 3), 1);
}

// Sizes from a signal list or a configuration: a row height of 2^31 - 1
// once overflowed the layout's sums (a hang at full load), and a huge
// column pushed the cells past the int's range.
TEST(GridLayoutTest, HugeSizesFromFilesAreClampedAndSumsCannotOverflow) {
  TKxGridGeometry grid;
  const int rows = 1 << 20;
  grid.SetPendingHeights(std::vector<int>(rows, 2147483647));
  grid.SetWidth(kColSignal, 2147483647);
  EXPECT_EQ(grid.Width(kColSignal), kColumnWidthMax);
  grid.Layout(rows, 1600, 1000, kText);
  EXPECT_EQ(grid.Height(1), kRowHeightMax);
  EXPECT_EQ(grid.Height(rows), kRowHeightMax);
  EXPECT_EQ(grid.ColumnLeft(kColSpare), 1599);  // the layout fits the columns to the client
  grid.SetDefaultRowHeight(2147483647);
  EXPECT_EQ(grid.DefaultRowHeight(), kRowHeightMax);
  grid.SetPendingHeights(std::vector<int>(rows, kRowHeightMax));
  grid.Layout(rows, 1600, 1000, kText);
  // Tops grow with the rows and stay far below any window, not negative.
  int last = 0;
  for (const int row : {1, 2, 1000, 300000, rows - 1, rows}) {
    const int top = grid.RowTop(row);
    EXPECT_GE(top, last) << row;
    last = top;
  }
  EXPECT_GT(last, 1 << 29);
  EXPECT_EQ(grid.LastVisibleRow(1000), 1);
  EXPECT_GE(grid.MaxTopRow(1000, rows), rows);
  int column = -1, row = -1;
  EXPECT_TRUE(grid.CellAt(200, grid.Height(0) + 5, column, row));
  EXPECT_EQ(row, 1);
}

}  // namespace
}  // namespace KelvoxTest
