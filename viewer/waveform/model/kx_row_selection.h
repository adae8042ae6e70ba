// Selecting rows with the mouse on their name cells, and dragging them to
// a new place. A press on an unselected name selects it and starts a drag
// that selects every row up to where the button is let go. A press on a
// selected name picks the selected rows up: let go on another row they move
// there together, let go where it was pressed that row is unselected.
#pragma once

#include <cstddef>

namespace Kelvox {

class TKxGridGeometry;
class TKxWaveRows;

class TKxRowSelection {
 public:
  bool DragSelecting() const { return dragSelecting_; }
  bool MovingRows() const { return moving_; }
  // A press on a name cell is being followed (a drag or a click).
  bool Holding() const { return dragSelecting_ || pressedRow_ != 0; }
  int AnchorRow() const { return anchorRow_; }
  std::size_t DropGap() const { return gap_; }

  // The left button pressed on the name cell of grid row `row` (1..n).
  // True when a row's selection changed.
  bool Press(TKxWaveRows& rows, int row);
  // The mouse moved with the left button held, over grid row `row` in
  // `column` (row -1: no row of the list), with `gap` the place between
  // rows nearest to it. True when something is to be repainted.
  bool Drag(TKxWaveRows& rows, int column, int row, std::size_t gap);
  // The button let go over grid row `row` (-1: outside the grid; rows past
  // the list count as its last). True when the rows changed.
  bool Release(TKxWaveRows& rows, int row, std::size_t gap);
  // Escape: no drag any more.
  void Cancel();

  // The row whose hint shows; false when the hint stays what it was.
  bool ShowHintOf(int row);
  int HintRow() const { return hintRow_; }

 private:
  bool dragSelecting_ = false;
  int anchorRow_ = 0;
  int hintRow_ = -1;
  int pressedRow_ = 0;  // a selected row picked up, 0 for none
  bool moving_ = false;
  std::size_t gap_ = 0;
};

// The place between rows nearest to viewport height y: before list
// position k is k; past the last row (or below the list) the row count.
std::size_t DropGapAt(const TKxGridGeometry& grid, int y, std::size_t row_count);

}  // namespace Kelvox
