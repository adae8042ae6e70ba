#include "viewer/waveform/kx_grid_painter.h"

#include <QPainter>
#include <vector>

#include "viewer/waveform/kx_cell_painter.h"
#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_wave_cell_cache.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

const QColor kGridLine = QColor(192, 192, 192);

QRect VisibleCell(const TKxWaveformModel& model, int column, int row, int height) {
  const TKxGridRect cell = model.grid.CellRect(column, row);
  // A cell that starts at or below the bottom edge gives an empty rectangle; one that merely
  // reaches past the edge is kept whole.
  if (cell.Empty() || cell.top >= height) return {};
  return QtRect(cell);
}

// The heights of the lines under the header and the signal rows shown,
// the last of which is the bottom of the lines and of what they divide.
// Below the last signal row the page is blank.
std::vector<int> RowLines(const TKxGridGeometry& grid, int last_row, std::size_t signal_rows) {
  std::vector<int> ys;
  const int last = std::min(last_row, static_cast<int>(signal_rows));
  for (int row = 0; row <= last; row = row == 0 ? grid.TopRow() : row + 1)
    ys.push_back(grid.RowTop(row) + grid.Height(row));
  return ys;
}

// The lines under the rows and right of the first columns, where they
// cross the part being painted: a repaint of a few pixel columns draws a
// few pixels of them.
void PaintGridLines(QPainter& painter, const TKxGridGeometry& grid, int width, int last_row,
                    std::size_t signal_rows, const QRegion& dirty) {
  const std::vector<int> ys = RowLines(grid, last_row, signal_rows);
  const int bottom = ys.empty() ? 0 : ys.back();
  for (const QRect& part : dirty) {
    const QRect lines = part.intersected(QRect(0, 0, width + 1, bottom + 1));
    if (lines.isEmpty()) continue;
    for (int y : ys) {
      if (y >= lines.top() && y <= lines.bottom())
        painter.fillRect(QRect(lines.left(), y, lines.width(), 1), kGridLine);
    }
    for (int column = kColType; column < kColWave; ++column) {
      const int x = grid.ColumnLeft(column) + grid.Width(column);
      if (x >= lines.left() && x <= lines.right())
        painter.fillRect(QRect(x, lines.top(), 1, lines.height()), kGridLine);
    }
  }
}

// The pixel columns of a cursor's line in the waveform cells, as
// DrawCursorLines puts it.
QRect CursorStrip(const TKxGridRect& wave, int x, int height) {
  return QRect(wave.left + CursorLineLeft(x, wave.Width()), 0, kCursorLineWidth, height);
}

}  // namespace

TKxCursorMarks CursorMarks(const TKxWaveformModel& model) {
  TKxCursorMarks marks;
  for (int c = 0; c < kCursorCount; ++c) {
    marks.drawn[c] = model.cursors[c].drawn;
    marks.x[c] = model.cursors[c].x;
  }
  return marks;
}

QRegion CursorChangeRegion(const TKxWaveformModel& model, const TKxCursorMarks& before, int height) {
  const TKxGridGeometry& grid = model.grid;
  const TKxGridRect wave = grid.CellRect(kColWave, 0);
  QRegion dirty(QRect(0, 0, wave.right, grid.Height(0)));
  dirty += QRect(grid.ColumnLeft(kColValue), 0, grid.Width(kColValue), height);
  const TKxWaveView& view = model.view;
  for (int c = 0; c < kCursorCount; ++c) {
    if (before.drawn[c]) dirty += CursorStrip(wave, before.x[c], height);
    const TKxCursor& cursor = model.cursors[c];
    // The new place is computed from the time, as cursor.x is the drawn place that CursorMarks
    // reports. A cursor outside the view adds nothing but its old line.
    if (cursor.active && view.ViewStart() <= cursor.time && cursor.time <= view.ViewEnd())
      dirty += CursorStrip(wave, view.CellX(cursor.time, wave.Width()), height);
  }
  return dirty;
}

QRect PaintedWhole(const TKxWaveformModel& model, int width, int height) {
  const TKxGridGeometry& grid = model.grid;
  const std::vector<int> ys = RowLines(grid, grid.LastVisibleRow(height), model.rows.Count());
  if (ys.empty()) return {};
  const int right = grid.ColumnLeft(kColWave) + grid.Width(kColWave);
  return QRect(0, 0, right, ys.back() + 1).intersected(QRect(0, 0, width, height));
}

void PaintGrid(QPainter& painter, const TKxGridPicture& picture) {
  TKxWaveformModel& model = *picture.model;
  const TKxGridGeometry& grid = model.grid;
  const int last = grid.LastVisibleRow(picture.height);
  TKxCellPainter cells(painter, model, *picture.settings, picture.textHeight, *picture.fit, picture.cache,
                       picture.dirty, picture.walk);
  for (int row = 0; row <= last; row = row == 0 ? grid.TopRow() : row + 1) {
    for (int column = 0; column < kGridColumns; ++column) {
      const QRect cell = VisibleCell(model, column, row, picture.height);
      if (!cell.isEmpty() && picture.dirty.intersects(cell)) cells.Paint(column, row, cell);
    }
  }
  PaintGridLines(painter, grid, picture.width, last, model.rows.Count(), picture.dirty);
}

void MakeCellImages(const TKxGridPicture& picture, const QFont& font, qreal ratio) {
  if (!picture.cache || !picture.cache->HasDeferred()) return;
  // The cell painter draws each image with a painter of its own; this one
  // only lends it the font, and nothing is painted onto it.
  QImage none(1, 1, QImage::Format_RGB32);
  QPainter painter(&none);
  painter.setFont(font);
  const QRegion nothing;
  TKxCellPainter cells(painter, *picture.model, *picture.settings, picture.textHeight, *picture.fit,
                       picture.cache, nothing, picture.walk);
  cells.MakeDeferredImages(QRect(0, 0, picture.width, picture.height), ratio);
}

}  // namespace Kelvox
