// The waveform grid's mouse, wheel and keys: dragging column widths and
// row heights, choosing a signal cell, selecting rows on their names and
// dragging them, the rows' hints, a drag along the time axis, clicks that
// the page turns into actions, and the wheel and keys.
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include "viewer/model/kx_display_settings.h"
#include "viewer/model/kx_send_signals.h"
#include "viewer/waveform/kx_qt_geometry.h"
#include "viewer/waveform/kx_waveform_grid.h"
#include "viewer/waveform/model/kx_grid_clicks.h"
#include "viewer/waveform/model/kx_grid_keys.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_row_groups.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// A press and release this close together is a click, not an axis drag.
constexpr int kDragThreshold = 3;

// Buttons other than these three give -1; mouseReleaseEvent still hands that to OpensRowMenu, but
// emits Clicked only for 0 and above.
int ButtonCode(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton: return kButtonLeft;
    case Qt::RightButton: return kButtonRight;
    case Qt::MiddleButton: return kButtonMiddle;
    default: return -1;
  }
}

// Translates Qt's key codes into the model's own keys, so that KeyCommand can decide without them.
// A key that is not listed becomes Other and still goes through KeyCommand.
TKxGridKey GridKey(int key) {
  switch (key) {
    case Qt::Key_Delete: return TKxGridKey::Delete;
    case Qt::Key_Escape: return TKxGridKey::Escape;
    case Qt::Key_F3: return TKxGridKey::F3;
    case Qt::Key_F10: return TKxGridKey::F10;
    case Qt::Key_Plus: return TKxGridKey::Plus;
    case Qt::Key_Equal: return TKxGridKey::Equal;
    case Qt::Key_Minus: return TKxGridKey::Minus;
    case Qt::Key_Home: return TKxGridKey::Home;
    case Qt::Key_Left: return TKxGridKey::Left;
    case Qt::Key_Right: return TKxGridKey::Right;
    case Qt::Key_A: return TKxGridKey::A;
    case Qt::Key_C: return TKxGridKey::C;
    case Qt::Key_F: return TKxGridKey::F;
    case Qt::Key_V: return TKxGridKey::V;
    case Qt::Key_X: return TKxGridKey::X;
    case Qt::Key_G: return TKxGridKey::G;
    case Qt::Key_J: return TKxGridKey::J;
    case Qt::Key_M: return TKxGridKey::M;
    case Qt::Key_Y: return TKxGridKey::Y;
    case Qt::Key_Z: return TKxGridKey::Z;
    case Qt::Key_BracketLeft: return TKxGridKey::BracketLeft;
    case Qt::Key_BracketRight: return TKxGridKey::BracketRight;
    default: return TKxGridKey::Other;
  }
}

// Stops at the first selected row; an empty list gives false. keyPressEvent asks this anew for
// each key, so no count of selected rows has to be kept in step.
bool AnyRowSelected(const TKxWaveRows& rows) {
  for (const TKxWaveWire& row : rows.Rows()) {
    if (row.selected) return true;
  }
  return false;
}

}  // namespace

// The band of a running axis drag, whichever way it goes. Both ends are held inside the axis cell,
// and the pixel columns of both belong to the band, hence the + 1: from x 150 back to 120 it
// starts at 120 and is 31 wide.
QRect TKxWaveformGrid::AxisBand() const {
  const QRect axis = CellRect(kColWave, 0);
  const int a = std::clamp(dragStart_.x(), axis.left(), axis.right());
  const int b = std::clamp(dragX_, axis.left(), axis.right());
  return QRect(std::min(a, b), axis.top(), std::abs(a - b) + 1, axis.height());
}

// Replaces the selection with this one cell and repaints where the frame was and where it goes.
void TKxWaveformGrid::SelectCell(int column, int row) {
  // Only the signal cells of rows can be chosen (a row to add signals after).
  if (row < 1 || column > kColSignal) return;
  TKxGridSelection& chosen = model_.grid.Selection();
  // Taken before the selection is overwritten; afterwards the old frame's place would be lost and
  // the frame would stay on the screen.
  const QRect before = CellRect(chosen.left, chosen.top);
  chosen = {column, row, column, row};
  // united() gives the bounding rectangle, so cells lying between the two are repainted as well. A
  // cell out of view gives a null rectangle and adds nothing.
  viewport()->update(before.united(CellRect(column, row)));
}

// Tests the column border before the row border, as mousePressEvent does, so the pointer's shape
// announces the drag a press would start there. Keep the two in the same order. Row 0 does not
// count as a row border here.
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

// The tests run from the narrowest target to the widest: a column border, a row border, the time
// axis, a group's triangle, and last the cell itself. The first that matches takes the press. The
// start point is recorded for every button, before the others are turned away.
void TKxWaveformGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  dragStart_ = at;
  dragX_ = at.x();
  if (event->button() != Qt::LeftButton) return;
  TKxGridGeometry& grid = model_.grid;
  // dragIndex_ is set by the test itself: -1 when no border is near, after which the row test may
  // set it again. It has a meaning only while drag_ is Column or Row.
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
  // Without a span there is nothing to zoom into; the press then goes on to SelectCell, which
  // turns row 0 away.
  if (row == 0 && column == kColWave && model_.view.HasSpan()) {
    drag_ = Drag::Axis;
    return;
  }
  // A group's triangle opens or closes it, and selects nothing.
  if (column == kColSignal && row >= 1 && static_cast<std::size_t>(row) <= model_.rows.Count() &&
      OnGroupTriangle(model_.rows[static_cast<std::size_t>(row - 1)], at.x() - grid.ColumnLeft(kColSignal))) {
    // The grid only asks; the page changes the group. The return keeps the press from reaching the
    // selection below.
    emit GroupToggleAsked(row);
    return;
  }
  SelectCell(column, row);
  // Only a press in the signal column takes part in selecting rows. The false in RowsRearranged
  // says that no row changed its place, and the page then leaves its rows as they are.
  if (column == kColSignal && model_.selection.Press(model_.rows, row)) {
    PaintCell(kColSignal, row);
    emit RowsRearranged(false);
  }
}

// Row 0 is the header, and the grid may have rows below the last signal: with 3 signals, rows 1 to
// 3 are returned, while 0 and 4 give -1.
int TKxWaveformGrid::ListRowAt(const QPoint& at) const {
  int column = -1, row = -1;
  if (!model_.grid.CellAt(at.x(), at.y(), column, row)) return -1;
  return row >= 1 && static_cast<std::size_t>(row) <= model_.rows.Count() ? row : -1;
}

// Passes the mouse on to the selection while a row is held. The gap comes from the height alone,
// so it is also worked out where the mouse is over no cell and row is -1.
void TKxWaveformGrid::DragRows(const QPoint& at) {
  int column = -1, row = -1;
  if (!model_.grid.CellAt(at.x(), at.y(), column, row) || static_cast<std::size_t>(row) > model_.rows.Count()) {
    row = -1;
  }
  const std::size_t gap = DropGapAt(model_.grid, at.y(), model_.rows.Count());
  if (model_.selection.Drag(model_.rows, column, row, gap)) viewport()->update();
  // Asked after Drag, so that a move begun by this very call already shows the closed hand.
  if (model_.selection.MovingRows()) viewport()->setCursor(Qt::ClosedHandCursor);
}

// Ends what a press on a row began, either a selection or a move of rows to the gap under the
// mouse.
void TKxWaveformGrid::ReleaseRows(const QPoint& at) {
  int column = -1, row = -1;
  if (!model_.grid.CellAt(at.x(), at.y(), column, row)) row = -1;
  // Read before Release, which may end the move; the signal below must still tell a move from a
  // mere selection.
  const bool moving = model_.selection.MovingRows();
  const std::size_t gap = DropGapAt(model_.grid, at.y(), model_.rows.Count());
  viewport()->unsetCursor();
  const bool changed = model_.selection.Release(model_.rows, row, gap);
  // Repainted even when Release changed nothing, because the drop line of a move has to go.
  viewport()->update();
  if (changed) emit RowsRearranged(moving);
}

// Serves both kinds of drag: rows moved within the grid, whose gap the selection holds, and
// signals coming from the hierarchy page, whose gap is dropGap_ and takes precedence.
void TKxWaveformGrid::PaintDropLine(QPainter& painter) {
  if (!model_.selection.MovingRows() && dropGap_ < 0) return;
  const TKxGridGeometry& grid = model_.grid;
  const int n = static_cast<int>(model_.rows.Count());
  // The grid row the rows go above.
  const int below = (dropGap_ >= 0 ? dropGap_ : static_cast<int>(model_.selection.DropGap())) + 1;
  // Gaps count from 0 and grid rows from 1. With 3 rows, gap 1 gives below 2 and the line goes on
  // the upper edge of row 2; gap 3 gives below 4, past the list, and the line goes under row 3.
  // When the row needed has no place on the screen, or the list is empty, y stays -1 and nothing
  // is drawn.
  int y = -1;
  if (below <= n && grid.RowTop(below) >= 0) {
    y = grid.RowTop(below) - 1;
  } else if (below == n + 1 && n >= 1 && grid.RowTop(n) >= 0) {
    y = grid.RowTop(n) + grid.Height(n);
  }
  if (y < 0) return;
  // Three pixels around the border: for a row whose top is 60, y is 59 and the line covers 58 to
  // 60. It ends where the waveform column begins.
  painter.fillRect(QRect(0, y - 1, grid.ColumnLeft(kColWave), 3), QColor(0, 0, 128));
}

// Only tooltip requests are handled here; they are answered with true in both cases, so the base
// class does not see them. The model makes the text, and an empty one takes down a hint still
// showing from another cell.
bool TKxWaveformGrid::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QAbstractScrollArea::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  int column = -1, row = -1;
  if (!model_.grid.CellAt(help->pos().x(), help->pos().y(), column, row)) row = -1;
  const std::string hint = model_.Hint(column, row);
  if (hint.empty()) {
    QToolTip::hideText();
    event->ignore();
  } else {
    QToolTip::showText(help->globalPos(), QString::fromStdString(hint), viewport());
  }
  return true;
}

void TKxWaveformGrid::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu opens at the button's release (mouseReleaseEvent);
  // the keyboard's opens on the first selected row, or on the chosen one.
  if (event->reason() != QContextMenuEvent::Keyboard) return;
  const std::vector<std::size_t> chosen = SelectedRows(model_.rows);
  // List positions count from 0 and grid rows from 1, hence the + 1. The fallback may name no row
  // of the list, which the next line catches.
  int row = chosen.empty() ? model_.grid.Selection().top : static_cast<int>(chosen.front()) + 1;
  if (row < 1 || static_cast<std::size_t>(row) > model_.rows.Count()) return;
  const QRect cell = CellRect(kColSignal, row);
  // A row scrolled out of view has an empty rectangle; its menu then opens at the viewport's top
  // left corner.
  const QPoint at = cell.isEmpty() ? QPoint(0, 0) : cell.center();
  emit MenuAsked(row, viewport()->mapToGlobal(at));
}

// Signals dragged from the hierarchy page go in between the rows, where
// the line shows.
void TKxWaveformGrid::dragEnterEvent(QDragEnterEvent* event) {
  // A drag without signal names is left unaccepted, here and in dragMoveEvent.
  if (!event->mimeData()->hasFormat(kSignalNamesMime)) return;
  event->acceptProposedAction();
  // Places the line at once where the drag enters, not only with the first move after it.
  dragMoveEvent(event);
}

void TKxWaveformGrid::dragMoveEvent(QDragMoveEvent* event) {
  if (!event->mimeData()->hasFormat(kSignalNamesMime)) return;
  event->acceptProposedAction();
  const int gap = static_cast<int>(DropGapAt(model_.grid, static_cast<int>(event->position().y()), model_.rows.Count()));
  // Moves come far more often than the gap changes, so the viewport is updated only when the line
  // has to go elsewhere.
  if (gap != dropGap_) {
    dropGap_ = gap;
    viewport()->update();
  }
}

void TKxWaveformGrid::dragLeaveEvent(QDragLeaveEvent* /*event*/) {
  // -1 means that no signals hover, which is what PaintDropLine tests.
  dropGap_ = -1;
  viewport()->update();
}

void TKxWaveformGrid::dropEvent(QDropEvent* event) {
  if (DropSignals(event->mimeData(), static_cast<int>(event->position().y()))) event->acceptProposedAction();
}

// Takes plain data and a height rather than the event, so a drop can also be made without one. The
// line is cleared first, so it goes even when the data holds no signals.
bool TKxWaveformGrid::DropSignals(const QMimeData* data, int y) {
  dropGap_ = -1;
  viewport()->update();
  if (!data || !data->hasFormat(kSignalNamesMime)) return false;
  // Worked out again from y, not taken from dropGap_, which is already cleared and would be unset
  // without a hover before the drop.
  const int gap = static_cast<int>(DropGapAt(model_.grid, y, model_.rows.Count()));
  QStringList names;
  for (const std::string& name : SplitSignalNames(data->data(kSignalNamesMime).toStdString())) {
    names << QString::fromStdString(name);
  }
  // The names go out as they came; the page looks them up and passes over those it does not find.
  emit SignalsDropped(names, gap);
  return true;
}

void TKxWaveformGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  TKxGridGeometry& grid = model_.grid;
  switch (drag_) {
    case Drag::Column:
      // Worked out from the size at the press plus the whole way the mouse went, not step by step,
      // so nothing adds up. A column 120 wide, pressed at x 300, is asked to be 160 at x 340 and
      // 120 again back at 300. The layout follows at the release, in FinishDrag.
      grid.SetWidth(dragIndex_, dragOrigin_ + at.x() - dragStart_.x());
      viewport()->update();
      break;
    case Drag::Row:
      grid.SetHeight(dragIndex_, dragOrigin_ + at.y() - dragStart_.y());
      viewport()->update();
      break;
    case Drag::Axis:
      dragX_ = at.x();
      // The band lies inside the axis cell, so the other columns need no repaint.
      RepaintColumn(kColWave);
      break;
    case Drag::None:
      // A new row under the mouse: the old row's hint goes, the next
      // pause shows the new one.
      if (model_.selection.ShowHintOf(ListRowAt(at))) QToolTip::hideText();
      // The button is checked besides the selection's own state, so a move without it pressed only
      // updates the pointer's shape.
      if ((event->buttons() & Qt::LeftButton) && model_.selection.Holding()) {
        DragRows(at);
      } else {
        UpdateBorderShape(at);
      }
      break;
  }
}

void TKxWaveformGrid::FinishDrag(QMouseEvent* event) {
  // Cleared before anything else, so that neither the repaint nor a slot of AxisDragged finds the
  // drag still running; paintEvent would go on drawing the band.
  const Drag drag = drag_;
  drag_ = Drag::None;
  if (drag == Drag::Axis) {
    RepaintColumn(kColWave);
    const QRect axis = CellRect(kColWave, 0);
    // The upper limit is one pixel past the cell, so that a drag can reach the column's very end:
    // a cell at 200 that is 800 wide allows 200 to 1000.
    const int x0 = std::clamp(dragStart_.x(), axis.left(), axis.left() + axis.width());
    const int x1 = std::clamp(static_cast<int>(event->position().x()), axis.left(), axis.left() + axis.width());
    // x0 is where the press was and x1 where the release is, so x0 is the greater one after a drag
    // to the left. From 400 to 402 nothing is sent, to 403 it is.
    if (std::abs(x1 - x0) >= kDragThreshold) emit AxisDragged(x0, x1);
    return;
  }
  // A changed width or height: the waveform column takes the rest again.
  LayoutGrid();
}

// A running drag comes first, so that widths, heights and the axis also work with an empty list. A
// held row comes next and uses up the left button's release; what remains opens the row menu or is
// reported as a click.
void TKxWaveformGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ != Drag::None) {
    FinishDrag(event);
    return;
  }
  if (model_.rows.Empty()) return;
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::LeftButton && model_.selection.Holding()) {
    ReleaseRows(at);
    return;
  }
  int column = -1, row = -1;
  if (!model_.grid.CellAt(at.x(), at.y(), column, row)) return;
  const int modifiers = ModifierBits(event->modifiers());
  const bool list_row = row >= 1 && static_cast<std::size_t>(row) <= model_.rows.Count();
  const int button = ButtonCode(event->button());
  // The header and the grid rows below the list have no row behind them and pass null.
  if (OpensRowMenu(column, row, button, modifiers, list_row ? &model_.rows[static_cast<std::size_t>(row - 1)] : nullptr)) {
    emit MenuAsked(row, viewport()->mapToGlobal(at));
    return;
  }
  if (button >= 0) emit Clicked(column, row, button, modifiers, at.x());
}

void TKxWaveformGrid::wheelEvent(QWheelEvent* event) {
  // Shift turns a vertical wheel into a horizontal one on some platforms.
  const QPoint delta = event->angleDelta();
  const int amount = delta.y() != 0 ? delta.y() : delta.x();
  // Accepted before the test for zero, so that the parent does not scroll on a wheel event the
  // grid makes nothing of.
  event->accept();
  if (amount == 0) return;
  const int modifiers = ModifierBits(event->modifiers());
  // The modifiers are compared as a whole: Ctrl and Shift together match neither branch and scroll
  // the rows. Only the sign of the amount counts, so each event is one step however far the wheel
  // turned.
  if (modifiers == kModCtrl) {
    emit WheelZoom(static_cast<int>(event->position().x()), amount > 0);
  } else if (modifiers == kModShift) {
    emit Command(amount > 0 ? TKxGridAction::Earlier : TKxGridAction::Later);
  } else if (amount < 0 ? model_.grid.WheelDown(ClientHeight()) : model_.grid.WheelUp()) {
    // Reached only when the top row changed; the bar has to be told, as the step went to the
    // grid's geometry and not through the bar.
    SyncRowScrollBar();
    viewport()->update();
  }
}

void TKxWaveformGrid::keyPressEvent(QKeyEvent* event) {
  const TKxGridAction action =
      KeyCommand(GridKey(event->key()), ModifierBits(event->modifiers()), AnyRowSelected(model_.rows));
  // A key without an action is left to the scroll area.
  if (action == TKxGridAction::None) {
    QAbstractScrollArea::keyPressEvent(event);
  } else if (action == TKxGridAction::OpenRowMenu) {
    // The reason must be Keyboard, or contextMenuEvent returns at once. The empty positions do no
    // harm, as it finds the place from the row.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, QPoint(), QPoint());
    contextMenuEvent(&menu);
  } else {
    emit Command(action);
  }
}

}  // namespace Kelvox
