/*
 * Turns press, drag and release on the signal rows into one of two gestures. A press on an
 * unselected row starts a range selection from that anchor; a press on a selected one arms a move,
 * marked by a nonzero pressedRow_. Release finishes the gesture and clears its state, Cancel only
 * clears it. The results tell the caller whether something to show has changed.
 */
#include "viewer/waveform/model/kx_row_selection.h"

#include <algorithm>

#include "viewer/waveform/model/kx_grid_layout.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_wave_rows.h"

namespace Kelvox {

namespace {

bool IsListRow(const TKxWaveRows& rows, int row) {
  return row >= 1 && static_cast<std::size_t>(row) <= rows.Count();
}

}  // namespace

bool TKxRowSelection::Press(TKxWaveRows& rows, int row) {
  if (dragSelecting_ || !IsListRow(rows, row)) return false;
  TKxWaveWire& wire = rows[static_cast<std::size_t>(row - 1)];
  if (wire.selected) {
    pressedRow_ = row;
    moving_ = false;
    // The gap above the pressed row is the starting value, so the first Drag reports a change only
    // for a different gap.
    gap_ = static_cast<std::size_t>(row - 1);
    return false;
  }
  wire.selected = true;
  dragSelecting_ = true;
  anchorRow_ = row;
  return true;
}

bool TKxRowSelection::Drag(TKxWaveRows& rows, int column, int row, std::size_t gap) {
  if (pressedRow_ != 0) {
    // Leaving the pressed row starts the move; from then on every gap counts.
    if (!moving_ && row == pressedRow_) return false;
    moving_ = true;
    const bool changed = gap != gap_;
    gap_ = gap;
    return changed;
  }
  if (!dragSelecting_ || column != kColSignal || !IsListRow(rows, row)) return false;
  TKxWaveWire& wire = rows[static_cast<std::size_t>(row - 1)];
  const bool changed = !wire.selected;
  wire.selected = true;
  return changed;
}

bool TKxRowSelection::Release(TKxWaveRows& rows, int row, std::size_t gap) {
  if (pressedRow_ != 0) {
    const int pressed = pressedRow_;
    const bool moved = moving_;
    pressedRow_ = 0;
    moving_ = false;
    if (moved) return MoveSelectedRows(rows, gap);
    // The mouse never left the selected row, so this was a plain click, which unselects it.
    if (IsListRow(rows, pressed)) rows[static_cast<std::size_t>(pressed - 1)].selected = false;
    return true;
  }
  if (!dragSelecting_) return false;
  dragSelecting_ = false;
  if (rows.Empty()) return false;
  const int n = static_cast<int>(rows.Count());
  if (row < 0) {
    // Outside the grid: the drag ends at the last selected row.
    const std::vector<std::size_t> chosen = SelectedRows(rows);
    if (chosen.empty()) return false;
    row = static_cast<int>(chosen.back()) + 1;
    // With rows 4 and 6 selected and anchor 4, the range 4 to 6 is filled. If the first selected
    // row is not the anchor, the range shrinks to the last selected row and adds nothing.
    if (static_cast<int>(chosen.front()) + 1 != anchorRow_) anchorRow_ = row;
  }
  row = std::clamp(row, 1, n);
  // Fills in rows for which no Drag call came, as when the mouse moves fast.
  SelectRowRange(rows, static_cast<std::size_t>(anchorRow_ - 1), static_cast<std::size_t>(row - 1));
  return true;
}

// Rows the drag has already selected stay selected.
void TKxRowSelection::Cancel() {
  dragSelecting_ = false;
  pressedRow_ = 0;
  moving_ = false;
}

bool TKxRowSelection::ShowHintOf(int row) {
  if (row == hintRow_) return false;
  hintRow_ = row;
  return true;
}

std::size_t DropGapAt(const TKxGridGeometry& grid, int y, std::size_t row_count) {
  const int n =
      static_cast<int>(std::min<std::size_t>(row_count, static_cast<std::size_t>(grid.RowCount() - 1)));
  // Over the header the drop goes above the first visible row: top row 5 gives gap 4.
  if (y < grid.Height(0)) return static_cast<std::size_t>(std::max(grid.TopRow() - 1, 0));
  int top = grid.RowTop(grid.TopRow());
  for (int r = grid.TopRow(); r <= n && top >= 0; top += grid.Height(r) + 1, ++r) {
    // The upper half means the gap above the row, the rest and the line below it the gap after.
    // For row 1 at top 33 with height 24, y = 44 gives 0 and y = 45 to 57 gives 1.
    if (y < top + grid.Height(r) / 2) return static_cast<std::size_t>(r - 1);
    if (y <= top + grid.Height(r)) return static_cast<std::size_t>(r);
  }
  return row_count;
}

}  // namespace Kelvox
