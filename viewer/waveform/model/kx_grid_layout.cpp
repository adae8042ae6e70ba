/*
 * Keeps the grid's column widths, row heights and top row, and tells where a cell lies and which
 * cell or border lies under a pixel. Row 0 is the header and stays at the top; scrolling changes
 * only topRow_, the first row drawn beneath it. A grid line follows each row, so the walks that
 * find positions all advance by the height plus kLine and have to stay in step. Layout fits the
 * table to the window and the number of rows.
 */
#include "viewer/waveform/model/kx_grid_layout.h"

#include <algorithm>
#include <cstdlib>

namespace Kelvox {

namespace {

constexpr int kLine = 1;          // the grid line under each row
constexpr int kBorderGrip = 2;    // how near a border the mouse grips it
constexpr int kWheelMargin = 26;  // the wheel stops once the rest fits into the client less this
constexpr int kFirstColumnWidth = 64;
constexpr int kColumnMin = 8;  // a column squeezed by a narrow window keeps this much
constexpr int kResetRows = 5;
// Below any window, and room for a row's height under it in an int.
constexpr long long kFarBelow = 1 << 30;

}  // namespace

TKxGridGeometry::TKxGridGeometry() { Reset(); }

void TKxGridGeometry::Reset() {
  widths_ = {kTypeColumnNarrow, kFirstColumnWidth, kFirstColumnWidth, kFirstColumnWidth, 1};
  // This gives the header the default height as well, so its own height has to be written
  // afterwards.
  heights_.assign(kResetRows, defaultRowHeight_);
  heights_[0] = kHeaderHeightReset;
  pending_.clear();
  topRow_ = 1;
  selection_ = TKxGridSelection{};
}

void TKxGridGeometry::SetDefaultRowHeight(int h) {
  defaultRowHeight_ = std::clamp(h, kRowHeightMin, kRowHeightMax);
  // Starts at 1 to spare the header. Heights set by hand for single rows are lost.
  std::fill(heights_.begin() + 1, heights_.end(), defaultRowHeight_);
}

void TKxGridGeometry::SetWidth(int column, int width) {
  if (column < 0 || column >= kGridColumns) return;
  widths_[static_cast<std::size_t>(column)] = std::clamp(width, 1, kColumnWidthMax);
}

void TKxGridGeometry::SetHeight(int row, int height) {
  if (row < 0 || row >= RowCount()) return;
  heights_[static_cast<std::size_t>(row)] = std::clamp(height, kRowHeightMin, kRowHeightMax);
}

void TKxGridGeometry::SetRowCount(int count) {
  // The header and one row always remain, so the last row's index is at least 1. Rows that stay
  // keep their heights.
  heights_.resize(static_cast<std::size_t>(std::max(count, 2)), defaultRowHeight_);
  if (topRow_ >= RowCount()) topRow_ = std::max(1, RowCount() - 1);
}

// Walks up from last_row for as long as whole rows still fit under the header. With a client of
// 135, a header of 34 and rows of 20 the room is 100; four rows take 84, so last_row 10 gives 7.
int TKxGridGeometry::MaxTopRow(int client_height, int last_row) const {
  int room = client_height - Height(0) - kLine;
  int top = std::clamp(last_row, 0, RowCount() - 1) + 1;
  while (top > 1 && room >= Height(top - 1) + kLine) {
    room -= Height(top - 1) + kLine;
    --top;
  }
  return std::clamp(top, 1, std::max(1, RowCount() - 1));
}

bool TKxGridGeometry::SetTopRow(int row) {
  const int top = std::clamp(row, 1, std::max(1, RowCount() - 1));
  // False means that nothing moved, which is also the answer at either end of the table.
  if (top == topRow_) return false;
  topRow_ = top;
  return true;
}

int TKxGridGeometry::LastVisibleRow(int client_height) const {
  int y = Height(0) + kLine;
  int row = topRow_;
  // Stops at the first row whose bottom reaches the client's height, so a row cut off by the lower
  // edge is still the one returned.
  while (row < RowCount() && y + Height(row) < client_height) {
    y += Height(row) + kLine;
    ++row;
  }
  return std::min(row, RowCount() - 1);
}

void TKxGridGeometry::Layout(std::size_t rows, int client_width, int client_height, int text_height) {
  widths_[kColSpare] = 1;
  heights_[0] = 2 * text_height + 2;
  // The cap keeps the count, and the two rows added to it, well inside an int.
  const int n = static_cast<int>(std::min<std::size_t>(rows, 1 << 24));
  if (!pending_.empty()) {
    SetRowCount(std::max(RowCount(), n + 2));
    const int given = std::min(n, static_cast<int>(pending_.size()));
    // Pending heights count from 0 for the first list row, which is grid row 1. They are applied
    // once and then dropped.
    for (int i = 0; i < given; ++i) SetHeight(i + 1, pending_[static_cast<std::size_t>(i)]);
    pending_.clear();
  }
  // The header and the page's rows, as they stand; empty rows fill the rest.
  long long used = 0;
  for (int r = 0; r <= n && r < RowCount(); ++r) used += Height(r) + kLine;
  // Rows that the table does not have yet count with the default height, which SetRowCount will
  // give them.
  for (int r = RowCount(); r <= n; ++r) used += defaultRowHeight_ + kLine;
  int count = n + 2;
  // With n = 3, 100 pixels used, a client of 200 and a default height of 20 the count is 5 + 5 =
  // 10.
  if (used < client_height) count += static_cast<int>((client_height - used) / defaultRowHeight_);
  SetRowCount(count);

  // An earlier layout in a narrow window may have squeezed a column below its minimum, so the
  // minimum is restored before the widths are shared out again.
  widths_[kColSignal] = std::max(widths_[kColSignal], kSignalColumnMin);
  widths_[kColValue] = std::max(widths_[kColValue], kValueColumnMin);
  // The 4 has to match the one in WaveWidthFits, which checks for the width set here.
  const int fixed = 4 + widths_[kColType] + widths_[kColSignal] + widths_[kColValue];
  if (fixed + kWaveColumnMin < client_width) {
    widths_[kColWave] = client_width - fixed;
  } else {
    widths_[kColWave] = kWaveColumnMin;
    const std::size_t wider = widths_[kColValue] < widths_[kColSignal] ? kColSignal : kColValue;
    // The wider of the two columns gives up what is missing, the value column on a tie. With fixed
    // at 400, a client of 450 and a wave minimum of 100 it loses 50 pixels, but it never goes
    // below kColumnMin.
    widths_[wider] = std::max(kColumnMin, widths_[wider] + client_width - fixed - kWaveColumnMin);
  }
  // Each layout drops the selection.
  selection_ = TKxGridSelection{};
  SetTopRow(topRow_);
}

bool TKxGridGeometry::WaveWidthFits(int client_width) const {
  return Width(kColWave) == client_width - Width(kColType) - Width(kColSignal) - Width(kColValue) - 4;
}

int TKxGridGeometry::ColumnLeft(int column) const {
  int x = 0;
  for (int c = 0; c < column && c < kGridColumns; ++c) x += Width(c) + LineAfterColumn(c);
  return x;
}

int TKxGridGeometry::RowTop(int row) const {
  if (row == 0) return 0;
  // CellRect relies on the -1 to give an empty rectangle for a row scrolled away or past the
  // table.
  if (row < topRow_ || row >= RowCount()) return -1;
  // Millions of rows below the top add up past an int: a row that far
  // down starts at kFarBelow, where no window reaches.
  long long y = Height(0) + kLine;
  for (int r = topRow_; r < row && y < kFarBelow; ++r) y += Height(r) + kLine;
  return static_cast<int>(std::min<long long>(y, kFarBelow));
}

TKxGridRect TKxGridGeometry::CellRect(int column, int row) const {
  const int top = RowTop(row);
  if (top < 0 || column < 0 || column >= kGridColumns) return {};
  const int left = ColumnLeft(column);
  return {left, top, left + Width(column), top + Height(row)};
}

bool TKxGridGeometry::CellAt(int x, int y, int& column, int& row) const {
  // On a false return the row is still -1, but the column may already be set.
  column = row = -1;
  for (int c = 0, left = 0; c < kGridColumns; left += Width(c) + LineAfterColumn(c), ++c) {
    if (x >= left && x < left + Width(c)) column = c;
  }
  if (column < 0 || y < 0) return false;
  if (y < Height(0)) {
    row = 0;
    return true;
  }
  for (int r = topRow_, top = Height(0) + kLine; r < RowCount(); top += Height(r) + kLine, ++r) {
    if (y < top) return false;  // on a grid line
    if (y < top + Height(r)) {
      row = r;
      return true;
    }
  }
  return false;
}

int TKxGridGeometry::ColumnBorderAt(int x, int y) const {
  if (y < 0 || y >= Height(0)) return -1;
  for (int c = kColType; c <= kColValue; ++c) {
    const int border = ColumnLeft(c) + Width(c);
    // The time axis starts right after the value column's border: a drag
    // there zooms, so that grip stays on the value column's side.
    const int reach = c == kColValue ? 0 : kBorderGrip;
    // With a border at 100 the grip covers 98 to 102, or 98 to 100 for the value column.
    if (x >= border - kBorderGrip && x <= border + reach) return c;
  }
  return -1;
}

int TKxGridGeometry::RowBorderAt(int x, int y) const {
  if (x < 0 || x >= ColumnLeft(kColValue)) return -1;
  for (int r = topRow_, top = Height(0) + kLine; r < RowCount(); top += Height(r) + kLine, ++r) {
    const int bottom = top + Height(r);
    if (std::abs(y - bottom) <= kBorderGrip) return r;
    // Bottoms only grow from here on, so no later row can be within reach.
    if (bottom > y + kBorderGrip) break;
  }
  return -1;
}

bool TKxGridGeometry::WheelDown(int client_height) {
  // Heights of millions of rows can add up past an int.
  long long rest = 0;
  for (int r = topRow_; r < RowCount(); ++r) rest += Height(r);
  if (rest < client_height - kWheelMargin) return false;
  return SetTopRow(std::min(topRow_ + 1, RowCount() - 1));
}

bool TKxGridGeometry::WheelUp() { return SetTopRow(std::max(1, topRow_ - 1)); }

}  // namespace Kelvox
