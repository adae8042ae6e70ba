#include "viewer/waveform/kx_waveform_grid.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_waveform_cells.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

const QColor kGridLine = QColor(192, 192, 192);
// Rows get this much more than the text's height by default.
constexpr int kRowPadding = 6;

}  // namespace

TKxWaveformGrid::TKxWaveformGrid(TKxWaveformModel& model, const TKxDisplaySettings& settings, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), settings_(settings) {
  setObjectName("DrawGridWaveform");
  setFocusPolicy(Qt::StrongFocus);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
    if (model_.grid.SetTopRow(top)) viewport()->update();
  });
  model_.grid.SetDefaultRowHeight(TextHeight() + kRowPadding);
}

int TKxWaveformGrid::TextHeight() const { return QFontMetrics(font()).boundingRect("WpMgjq").height() + 2; }

void TKxWaveformGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  model_.grid.SetDefaultRowHeight(TextHeight() + kRowPadding);
  LayoutGrid();
}

int TKxWaveformGrid::ClientWidth() const { return viewport()->width(); }

int TKxWaveformGrid::ClientHeight() const { return viewport()->height(); }

void TKxWaveformGrid::LayoutGrid() {
  TKxGridGeometry& grid = model_.grid;
  grid.Layout(model_.rows.Count(), ClientWidth(), ClientHeight(), TextHeight());
  const TKxGridRect wave = grid.CellRect(kColWave, 0);
  model_.SyncRuler(wave.left, wave.right);
  SyncRowScrollBar();
  viewport()->update();
}

void TKxWaveformGrid::SyncRowScrollBar() {
  TKxGridGeometry& grid = model_.grid;
  const int last = std::min(grid.RowCount() - 1, static_cast<int>(model_.rows.Count()) + 1);
  const int top_max = std::max(grid.MaxTopRow(ClientHeight(), last), grid.TopRow());
  // Not blocked: the scroll area shows and hides the bar on its range
  // signal, and the value it reports is the top row already.
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(1, top_max);
  bar->setPageStep(std::max(1, grid.LastVisibleRow(ClientHeight()) - grid.TopRow()));
  bar->setValue(grid.TopRow());
}

QRect TKxWaveformGrid::CellRect(int column, int row) const {
  const TKxGridRect cell = model_.grid.CellRect(column, row);
  if (cell.Empty() || cell.top >= ClientHeight()) return {};
  return QtRect(cell);
}

void TKxWaveformGrid::PaintCell(int column, int row) {
  const QRect cell = CellRect(column, row);
  if (!cell.isEmpty()) viewport()->update(cell);
}

void TKxWaveformGrid::RepaintColumn(int column) {
  const TKxGridGeometry& grid = model_.grid;
  if (column < 0 || column >= kGridColumns) return;
  const int left = grid.ColumnLeft(column);
  viewport()->update(QRect(left, 0, grid.Width(column), ClientHeight()));
}

void TKxWaveformGrid::RepaintGrid() { viewport()->update(); }

void TKxWaveformGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  painter.setFont(font());
  const QRect dirty = event->rect();
  painter.fillRect(dirty, palette().color(QPalette::Base));
  const TKxGridGeometry& grid = model_.grid;
  const int last = grid.LastVisibleRow(ClientHeight());
  TKxCellPainter cells(painter, model_, settings_, TextHeight());
  // The header first: the axis cell maps the ruler the rows draw with.
  for (int row = 0; row <= last; row = row == 0 ? grid.TopRow() : row + 1) {
    for (int column = 0; column < kGridColumns; ++column) {
      const QRect cell = CellRect(column, row);
      if (!cell.isEmpty() && cell.intersects(dirty)) cells.Paint(column, row, cell);
    }
  }
  PaintGridLines(painter, last);
  PaintFocus(painter);
  PaintDropLine(painter);
  if (drag_ == Drag::Axis) painter.fillRect(AxisBand(), QColor(0, 0, 255, 48));
}

void TKxWaveformGrid::PaintGridLines(QPainter& painter, int last_row) {
  const TKxGridGeometry& grid = model_.grid;
  painter.setPen(kGridLine);
  int bottom = 0;
  for (int row = 0; row <= last_row; row = row == 0 ? grid.TopRow() : row + 1) {
    const int y = grid.RowTop(row) + grid.Height(row);
    painter.drawLine(0, y, ClientWidth(), y);
    bottom = y;
  }
  for (int column = kColType; column < kColWave; ++column) {
    const int x = grid.ColumnLeft(column) + grid.Width(column);
    painter.drawLine(x, 0, x, bottom);
  }
}

void TKxWaveformGrid::PaintFocus(QPainter& painter) {
  const TKxGridSelection& chosen = model_.grid.Selection();
  if (!hasFocus() || !chosen.InSignalColumns()) return;
  const QRect cell = CellRect(chosen.left, chosen.top).united(CellRect(chosen.right, chosen.bottom));
  if (cell.isEmpty()) return;
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

void TKxWaveformGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  LayoutGrid();
}

void TKxWaveformGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void TKxWaveformGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  viewport()->update();
}

}  // namespace Kelvox
