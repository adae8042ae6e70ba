// The waveform grid's mouse, wheel and keys: dragging column widths and
// row heights, choosing a signal cell, clicks in the waveform cells, a
// drag along the time axis, and the wheel and keys that zoom and scroll.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "viewer/model/kx_display_settings.h"
#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_waveform_grid.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// A press and release this close together is a click, not an axis drag.
constexpr int kDragThreshold = 3;

bool AnyRowSelected(const TKxWaveRows& rows) {
  for (const TKxWaveWire& row : rows.Rows()) {
    if (row.selected) return true;
  }
  return false;
}

}  // namespace

QRect TKxWaveformGrid::AxisBand() const {
  const QRect axis = CellRect(kColWave, 0);
  const int a = std::clamp(dragStart_.x(), axis.left(), axis.right());
  const int b = std::clamp(dragX_, axis.left(), axis.right());
  return QRect(std::min(a, b), axis.top(), std::abs(a - b) + 1, axis.height());
}

void TKxWaveformGrid::SelectCell(int column, int row) {
  // Only the signal cells of rows can be chosen (a row to add signals after).
  if (row < 1 || column > kColSignal) return;
  TKxGridSelection& chosen = model_.grid.Selection();
  const QRect before = CellRect(chosen.left, chosen.top);
  chosen = {column, row, column, row};
  viewport()->update(before.united(CellRect(column, row)));
}

void TKxWaveformGrid::UpdateBorderShape(const QPoint& at) {
  const TKxGridGeometry& grid = model_.grid;
  if (grid.ColumnBorderAt(at.x(), at.y()) >= 0) {
    viewport()->setCursor(Qt::SplitHCursor);
  } else if (!settings_.lock_row_sizes && grid.RowBorderAt(at.x(), at.y()) >= 1) {
    viewport()->setCursor(Qt::SplitVCursor);
  } else {
    viewport()->unsetCursor();
  }
}

void TKxWaveformGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  dragStart_ = at;
  dragX_ = at.x();
  if (event->button() != Qt::LeftButton) return;
  TKxGridGeometry& grid = model_.grid;
  if ((dragIndex_ = grid.ColumnBorderAt(at.x(), at.y())) >= 0) {
    drag_ = Drag::Column;
    dragOrigin_ = grid.Width(dragIndex_);
    return;
  }
  if (!settings_.lock_row_sizes && (dragIndex_ = grid.RowBorderAt(at.x(), at.y())) >= 1) {
    drag_ = Drag::Row;
    dragOrigin_ = grid.Height(dragIndex_);
    return;
  }
  int column = -1, row = -1;
  if (!grid.CellAt(at.x(), at.y(), column, row)) return;
  if (row == 0 && column == kColWave && model_.view.HasSpan()) {
    drag_ = Drag::Axis;
    return;
  }
  SelectCell(column, row);
}

void TKxWaveformGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  TKxGridGeometry& grid = model_.grid;
  switch (drag_) {
    case Drag::Column:
      grid.SetWidth(dragIndex_, dragOrigin_ + at.x() - dragStart_.x());
      viewport()->update();
      break;
    case Drag::Row:
      grid.SetHeight(dragIndex_, dragOrigin_ + at.y() - dragStart_.y());
      viewport()->update();
      break;
    case Drag::Axis:
      dragX_ = at.x();
      RepaintColumn(kColWave);
      break;
    case Drag::None:
      UpdateBorderShape(at);
      break;
  }
}

void TKxWaveformGrid::FinishDrag(QMouseEvent* event) {
  const Drag drag = drag_;
  drag_ = Drag::None;
  if (drag == Drag::Axis) {
    RepaintColumn(kColWave);
    const QRect axis = CellRect(kColWave, 0);
    const int x0 = std::clamp(dragStart_.x(), axis.left(), axis.left() + axis.width());
    const int x1 = std::clamp(static_cast<int>(event->position().x()), axis.left(), axis.left() + axis.width());
    if (std::abs(x1 - x0) >= kDragThreshold) emit AxisDragged(x0, x1);
    return;
  }
  // A changed width or height: the waveform column takes the rest again.
  LayoutGrid();
}

void TKxWaveformGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ != Drag::None) {
    FinishDrag(event);
    return;
  }
  const QPoint at = event->position().toPoint();
  int column = -1, row = -1;
  if (!model_.grid.CellAt(at.x(), at.y(), column, row)) return;
  if (column == kColWave && row >= 1 && static_cast<std::size_t>(row) <= model_.rows.Count()) {
    emit WaveformClicked(row, at.x(), ModifierBits(event->modifiers()), event->button());
  }
}

void TKxWaveformGrid::wheelEvent(QWheelEvent* event) {
  // Shift turns a vertical wheel into a horizontal one on some platforms.
  const QPoint delta = event->angleDelta();
  const int amount = delta.y() != 0 ? delta.y() : delta.x();
  event->accept();
  if (amount == 0) return;
  const int modifiers = ModifierBits(event->modifiers());
  if (modifiers == kModCtrl) {
    emit WheelZoom(static_cast<int>(event->position().x()), amount > 0);
  } else if (modifiers == kModShift) {
    emit Command(amount > 0 ? TKxGridCommand::Earlier : TKxGridCommand::Later);
  } else if (amount < 0 ? model_.grid.WheelDown(ClientHeight()) : model_.grid.WheelUp()) {
    SyncRowScrollBar();
    viewport()->update();
  }
}

void TKxWaveformGrid::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
      emit Command(TKxGridCommand::ZoomIn);
      return;
    case Qt::Key_Minus:
      emit Command(TKxGridCommand::ZoomOut);
      return;
    case Qt::Key_F:
    case Qt::Key_Home:
      emit Command(TKxGridCommand::ZoomFull);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
      // With rows selected the arrows are left to what works on them.
      if (!AnyRowSelected(model_.rows)) {
        emit Command(event->key() == Qt::Key_Left ? TKxGridCommand::Earlier : TKxGridCommand::Later);
        return;
      }
      break;
    default:
      break;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

}  // namespace Kelvox
