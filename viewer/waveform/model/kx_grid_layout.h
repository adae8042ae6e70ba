// The geometry of the waveform grid: five columns (type, signal, value,
// waveform, a one-pixel spare), a header row and one grid row per page row
// plus empty rows to fill the window; rows scroll below the header. The
// layout rules, cell rectangles and hit tests live here, free of any
// widget, so that they can be checked in tables.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace Kelvox {

inline constexpr int kColType = 0;
inline constexpr int kColSignal = 1;
inline constexpr int kColValue = 2;
inline constexpr int kColWave = 3;
inline constexpr int kColSpare = 4;
inline constexpr int kGridColumns = 5;

// Column 0's two widths: narrow, and wide enough for a type text.
inline constexpr int kTypeColumnNarrow = 8;
inline constexpr int kSignalColumnMin = 64;
inline constexpr int kValueColumnMin = 32;
inline constexpr int kWaveColumnMin = 80;
inline constexpr int kRowHeightMin = 3;
// Rows and columns have a size that the grid's arithmetic, a repaint and
// a picture of a cell can take, whatever a signal list or a
// configuration file says: a row at most this tall, a column this wide.
inline constexpr int kRowHeightMax = 4000;
inline constexpr int kColumnWidthMax = 1 << 16;
inline constexpr int kHeaderHeightReset = 32;
// Rows get this much more than the text's height by default.
inline constexpr int kRowTextPadding = 6;

// A rectangle with its right and bottom edges outside it.
struct TKxGridRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Empty() const { return right <= left || bottom <= top; }
  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// The grid's selected cells; parked on the spare column when no signal
// cell is chosen.
struct TKxGridSelection {
  int left = kColSpare, top = 0, right = kColSpare, bottom = 4;
  bool InSignalColumns() const { return right <= kColSignal; }
};

class TKxGridGeometry {
 public:
  TKxGridGeometry();

  int Width(int column) const { return widths_[static_cast<std::size_t>(column)]; }
  void SetWidth(int column, int width);
  int RowCount() const { return static_cast<int>(heights_.size()); }
  int Height(int row) const { return heights_[static_cast<std::size_t>(row)]; }
  void SetHeight(int row, int height);
  int DefaultRowHeight() const { return defaultRowHeight_; }
  // Every row below the header takes the new default height.
  void SetDefaultRowHeight(int h);
  // Row heights read from a signal list, for the rows to come.
  void SetPendingHeights(std::vector<int> heights) { pending_ = std::move(heights); }

  int TopRow() const { return topRow_; }
  // The first row shown below the header, kept within 1..RowCount - 1.
  bool SetTopRow(int row);
  // The last top row that still shows `last_row` whole (the vertical
  // scroll bar's end: the empty rows that fill the window need no scrolling).
  int MaxTopRow(int client_height, int last_row) const;
  // The last row at least partly visible.
  int LastVisibleRow(int client_height) const;

  TKxGridSelection& Selection() { return selection_; }
  const TKxGridSelection& Selection() const { return selection_; }

  // Back to the widths and heights of an empty page (column 0 narrow).
  void Reset();
  // Lays the grid out for `rows` page rows in a client area, with the text
  // height of the grid's font: header height, row count, column widths;
  // the selection parks on the spare column.
  void Layout(std::size_t rows, int client_width, int client_height, int text_height);
  // The waveform column has the width Layout gives it (no column was
  // dragged since).
  bool WaveWidthFits(int client_width) const;

  int ColumnLeft(int column) const;
  // Where a grid row starts, or -1 when it is scrolled out of view.
  int RowTop(int row) const;
  // A cell's rectangle; empty when its row is scrolled out of view.
  TKxGridRect CellRect(int column, int row) const;
  // The cell under a point; false outside every cell.
  bool CellAt(int x, int y, int& column, int& row) const;
  // A column whose right border lies within two pixels of x on the header
  // row (columns 0 to 2; the waveform column takes what is left), or -1.
  int ColumnBorderAt(int x, int y) const;
  // A row whose bottom border lies within two pixels of y in the type or
  // signal column, or -1.
  int RowBorderAt(int x, int y) const;

  // The wheel: down moves the top row by one while the rows from it on
  // fill the client area (less 26 pixels), up by one to at least 1.
  bool WheelDown(int client_height);
  bool WheelUp();

 private:
  void SetRowCount(int count);
  static int LineAfterColumn(int column) { return column < kColWave ? 1 : 0; }

  std::array<int, kGridColumns> widths_{};
  std::vector<int> heights_;
  std::vector<int> pending_;
  int defaultRowHeight_ = 24;
  int topRow_ = 1;
  TKxGridSelection selection_;
};

}  // namespace Kelvox
