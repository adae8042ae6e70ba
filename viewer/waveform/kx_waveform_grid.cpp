#include "viewer/waveform/kx_waveform_grid.h"

#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>

#include "viewer/waveform/kx_grid_painter.h"
#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// A new waveform font widens or narrows the signal and value columns as it
// does this text.
constexpr const char* kFontScaleText = "Here is some text, blah";
// How long the view rests after a paint before the cells' images are made.
constexpr int kIdleImagesMs = 150;

}  // namespace

TKxWaveformGrid::TKxWaveformGrid(TKxWaveformModel& model, const TKxDisplaySettings& settings, QWidget* parent)
    : QAbstractScrollArea(parent), model_(model), settings_(settings) {
  setObjectName("DrawGridWaveform");
  setFocusPolicy(Qt::StrongFocus);
  // Signals dragged from the hierarchy page land on the viewport.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setMouseTracking(true);
  viewport()->setAutoFillBackground(false);
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int top) {
    if (model_.grid.SetTopRow(top)) viewport()->update();
  });
  model_.grid.SetDefaultRowHeight(TextHeight() + kRowTextPadding);
  idle_.setSingleShot(true);
  idle_.setInterval(kIdleImagesMs);
  connect(&idle_, &QTimer::timeout, this, &TKxWaveformGrid::MakeCellImagesWhenIdle);
}

int TKxWaveformGrid::TextHeight() const { return QFontMetrics(font()).boundingRect("WpMgjq").height() + 2; }

void TKxWaveformGrid::SetWaveformFont(const QFont& chosen) {
  if (chosen == font()) return;  // no font change would come to rescale
  // Measured before setFont, because changeEvent runs with the new font already in place and could
  // no longer get the old width.
  scaleFrom_ = QFontMetrics(font()).horizontalAdvance(kFontScaleText);
  setFont(chosen);
}

void TKxWaveformGrid::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  // Nonzero only for a change made by SetWaveformFont; a font change from elsewhere leaves the
  // widths alone.
  if (scaleFrom_ > 0) {
    const int to = QFontMetrics(font()).horizontalAdvance(kFontScaleText);
    TKxGridGeometry& grid = model_.grid;
    // Multiplied before dividing, to keep the fraction: a width of 120 with the text growing from
    // 150 to 180 becomes 144, where 180 / 150 in integers would be 1 and change nothing.
    grid.SetWidth(kColSignal, std::max(kSignalColumnMin, grid.Width(kColSignal) * to / scaleFrom_));
    grid.SetWidth(kColValue, std::max(kValueColumnMin, grid.Width(kColValue) * to / scaleFrom_));
    // Cleared so that the next font change does not scale the columns again.
    scaleFrom_ = 0;
  }
  model_.grid.SetDefaultRowHeight(TextHeight() + kRowTextPadding);
  // The kept images hold value texts in the old font.
  InvalidateCells();
  fit_.SetFont(font());
  LayoutGrid();
}

void TKxWaveformGrid::InvalidateCells() { cache_.Invalidate(); }

int TKxWaveformGrid::ClientWidth() const { return viewport()->width(); }

int TKxWaveformGrid::ClientHeight() const { return viewport()->height(); }

void TKxWaveformGrid::LayoutGrid() {
  TKxGridGeometry& grid = model_.grid;
  // Must come first: the column's edges for the ruler and the scroll bar's limits are read from
  // this layout.
  grid.Layout(model_.rows.Count(), ClientWidth(), ClientHeight(), TextHeight());
  const TKxGridRect wave = grid.CellRect(kColWave, 0);
  model_.SyncRuler(wave.left, wave.right);
  SyncRowScrollBar();
  viewport()->update();
}

void TKxWaveformGrid::SyncRowScrollBar() {
  TKxGridGeometry& grid = model_.grid;
  // Allows one row past the last signal row, as far as the grid has it: with 5 signals in rows 1
  // to 5 and 20 grid rows, last is 6.
  const int last = std::min(grid.RowCount() - 1, static_cast<int>(model_.rows.Count()) + 1);
  // Never below the current top row, as a smaller maximum would make the bar clamp its value and
  // scroll the grid.
  const int top_max = std::max(grid.MaxTopRow(ClientHeight(), last), grid.TopRow());
  // Not blocked: the scroll area shows and hides the bar on its range
  // signal, and the value it reports is the top row already.
  QScrollBar* bar = verticalScrollBar();
  bar->setRange(1, top_max);
  // At least 1, so that paging still moves when no more than the top row is visible.
  bar->setPageStep(std::max(1, grid.LastVisibleRow(ClientHeight()) - grid.TopRow()));
  bar->setValue(grid.TopRow());
}

QRect TKxWaveformGrid::CellRect(int column, int row) const {
  const TKxGridRect cell = model_.grid.CellRect(column, row);
  // The empty rectangle makes PaintCell do nothing and lets PaintFocus ignore a corner that is out
  // of view.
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

void TKxWaveformGrid::RepaintCursors() {
  // Compares the model's cursors with the marks taken at the last paint, so the old lines are
  // wiped as well as the new ones drawn.
  viewport()->update(CursorChangeRegion(model_, painted_, ClientHeight()));
}

void TKxWaveformGrid::SetHeld(bool held) {
  if (held == held_) return;
  if (held) {
    // Drawn now, while the histories may still be read; a hidden grid
    // needs no picture.
    held_picture_ = viewport()->isVisible() ? viewport()->grab() : QPixmap();
    painted_while_held_ = false;
    held_ = true;
    return;
  }
  held_ = false;
  held_picture_ = QPixmap();
  if (painted_while_held_) viewport()->update();
  if (cache_.HasDeferred()) idle_.start();
}

TKxGridPicture TKxWaveformGrid::Picture(const QRegion& dirty) {
  TKxGridPicture picture;
  picture.model = &model_;
  picture.settings = &settings_;
  picture.fit = &fit_;
  picture.cache = &cache_;
  picture.walk = &walk_;
  picture.textHeight = TextHeight();
  picture.width = ClientWidth();
  picture.height = ClientHeight();
  picture.dirty = dirty;
  return picture;
}

void TKxWaveformGrid::MakeCellImagesWhenIdle() {
  // While held another thread reads into the histories: after the hold.
  if (held_ || !viewport()->isVisible()) return;
  MakeCellImages(Picture(QRegion()), font(), viewport()->devicePixelRatioF());
}

void TKxWaveformGrid::paintEvent(QPaintEvent* event) {
  QPainter painter(viewport());
  if (held_) {
    painted_while_held_ = true;
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    if (!held_picture_.isNull()) painter.drawPixmap(0, 0, held_picture_);
    return;
  }
  painter.setFont(font());
  // The cells and their lines cover the header and the signal rows whole:
  // only the rest is filled beneath them, not every pixel twice (on a
  // HiDPI screen four times the pixels).
  const QRegion rest = event->region() - PaintedWhole(model_, ClientWidth(), ClientHeight());
  for (const QRect& part : rest) painter.fillRect(part, palette().color(QPalette::Base));
  PaintGrid(painter, Picture(event->region()));
  painted_ = CursorMarks(model_);
  if (cache_.HasDeferred()) idle_.start();
  PaintFocus(painter);
  PaintDropLine(painter);
  if (drag_ == Drag::Axis) painter.fillRect(AxisBand(), QColor(0, 0, 255, 48));
}

// The chosen cells' frame, which only the focused grid shows; empty when
// no cell is chosen.
QRect TKxWaveformGrid::FocusRect() const {
  const TKxGridSelection& chosen = model_.grid.Selection();
  if (!chosen.InSignalColumns()) return {};
  return CellRect(chosen.left, chosen.top).united(CellRect(chosen.right, chosen.bottom));
}

void TKxWaveformGrid::PaintFocus(QPainter& painter) {
  if (!hasFocus()) return;
  const QRect cell = FocusRect();
  if (cell.isEmpty()) return;
  painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(cell.adjusted(0, 0, -1, -1));
}

void TKxWaveformGrid::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  LayoutGrid();
}

// Focus comes and goes with every dialog: only the frame is repainted.
void TKxWaveformGrid::focusInEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusInEvent(event);
  if (const QRect frame = FocusRect(); !frame.isEmpty()) viewport()->update(frame);
}

void TKxWaveformGrid::focusOutEvent(QFocusEvent* event) {
  QAbstractScrollArea::focusOutEvent(event);
  if (const QRect frame = FocusRect(); !frame.isEmpty()) viewport()->update(frame);
}

}  // namespace Kelvox
