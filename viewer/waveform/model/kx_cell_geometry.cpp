/*
 * Works out a cell's fixed levels once, then moves its text box as a walk meets changes. NextBox
 * carries on from the last box, while BoxFrom sets both edges anew.
 */
#include "viewer/waveform/model/kx_cell_geometry.h"

namespace Kelvox {

namespace {

// Cells up to this height keep a margin of one pixel.
constexpr int kSmallCell = 7;

}  // namespace

TKxCellGeometry CellGeometry(const TKxGridRect& cell, int text_height) {
  TKxCellGeometry g;
  g.cell = cell;
  const int h = cell.Height();
  // A height of 7 gives a margin of 1, a height of 20 gives 2.
  g.d = h > kSmallCell ? h / 8 : 1;
  g.high = cell.top + g.d;
  g.mid = (cell.top + cell.bottom) / 2;
  g.low = cell.bottom - g.d;
  g.textY = (cell.top + cell.bottom - text_height + 1) / 2;
  // Starts empty left of the cell, so the first NextBox opens at cell.left.
  g.box = {cell.left - 1, cell.top + g.d + 1, cell.left - 1, cell.bottom - g.d};
  g.textX = cell.left + 1;
  return g;
}

void NextBox(TKxCellGeometry& g, int x) {
  g.textX = g.box.right + 2;
  g.box.left = g.box.right + 1;
  g.box.right = x;
}

TKxOutline BoxFrom(TKxCellGeometry& g, int x, int prevX) {
  g.box.left = prevX + 1;
  g.box.right = x;
  g.textX = prevX + 2;
  const int c = prevX == g.cell.left ? prevX + 1 : prevX;
  const int a = x == g.cell.right ? x - 1 : x;
  return {c, g.high, a, g.low};
}

}  // namespace Kelvox
