#include "viewer/waveform/kx_grid_painter.h"

#include <QPainter>

#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_waveform_cells.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

const QColor kGridLine = QColor(192, 192, 192);

QRect VisibleCell(const TKxWaveformModel& model, int column, int row, int height) {
  const TKxGridRect cell = model.grid.CellRect(column, row);
  if (cell.Empty() || cell.top >= height) return {};
  return QtRect(cell);
}

void PaintGridLines(QPainter& painter, const TKxGridGeometry& grid, int width, int last_row) {
  painter.setPen(kGridLine);
  int bottom = 0;
  for (int row = 0; row <= last_row; row = row == 0 ? grid.TopRow() : row + 1) {
    const int y = grid.RowTop(row) + grid.Height(row);
    painter.drawLine(0, y, width, y);
    bottom = y;
  }
  for (int column = kColType; column < kColWave; ++column) {
    const int x = grid.ColumnLeft(column) + grid.Width(column);
    painter.drawLine(x, 0, x, bottom);
  }
}

}  // namespace

void PaintGrid(QPainter& painter, const TKxGridPicture& picture) {
  TKxWaveformModel& model = *picture.model;
  const TKxGridGeometry& grid = model.grid;
  const int last = grid.LastVisibleRow(picture.height);
  TKxCellPainter cells(painter, model, *picture.settings, picture.textHeight, *picture.fit, picture.cache);
  for (int row = 0; row <= last; row = row == 0 ? grid.TopRow() : row + 1) {
    for (int column = 0; column < kGridColumns; ++column) {
      const QRect cell = VisibleCell(model, column, row, picture.height);
      if (!cell.isEmpty() && cell.intersects(picture.dirty)) cells.Paint(column, row, cell);
    }
  }
  PaintGridLines(painter, grid, picture.width, last);
}

}  // namespace Kelvox
