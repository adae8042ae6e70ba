// The geometry of a waveform cell: the three levels a trace is drawn at,
// where its texts go, and the box of the value (or "x", "no dump") that a
// walk moves along the cell from change to change.
#pragma once

#include "viewer/waveform/model/kx_grid_layout.h"

namespace Kelvox {

struct TKxCellGeometry {
  TKxGridRect cell;  // L, T, R, B (R and B outside it)
  int d = 1;         // the margin above high and below low
  int high = 0, mid = 0, low = 0;
  int textY = 0;    // the top of a text line centred in the cell
  TKxGridRect box;  // the text box, right and bottom outside it
  int textX = 0;
};

// A rectangle whose right and bottom edges belong to it (an outline).
struct TKxOutline {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The geometry of a cell whose font's text height is text_height.
TKxCellGeometry CellGeometry(const TKxGridRect& cell, int text_height);

// The next box: from the last box's right edge + 1 to x.
void NextBox(TKxCellGeometry& g, int x);

// The box between prevX and x, and its outline: the closed rectangle from
// prevX (prevX + 1 on the cell's left edge) to x (x - 1 on its right
// edge), from high to low.
TKxOutline BoxFrom(TKxCellGeometry& g, int x, int prevX);

}  // namespace Kelvox
