/*
 * Presents the signal list as a table whose shape the page sets with SetShape. SignalAt maps a
 * cell to its place in the list, and the text and drag flag both follow from it, so a cell without
 * a signal is blank and cannot be dragged.
 */
#include "viewer/kx_signal_grid_model.h"

#include <QMimeData>

#include "viewer/model/kx_send_signals.h"

namespace Kelvox {

void TKxSignalGridModel::SetShape(int rows, int visible_rows, int columns) {
  beginResetModel();
  rows_ = rows;
  visible_rows_ = visible_rows;
  columns_ = columns;
  endResetModel();
}

int TKxSignalGridModel::SignalAt(const QModelIndex& index) const {
  if (!index.isValid()) return -1;
  // The mapping counts whole rows, not rows_, so a row cut off at the bottom does not shift the
  // columns.
  return list_.CellIndex(index.row(), index.column(), visible_rows_);
}

QVariant TKxSignalGridModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole) return {};
  const int i = SignalAt(index);
  if (i < 0) return QStringLiteral(" ");
  return QString::fromStdString(SignalCellText(list_.Shown(static_cast<std::size_t>(i))));
}

Qt::ItemFlags TKxSignalGridModel::flags(const QModelIndex& index) const {
  Qt::ItemFlags f = QAbstractTableModel::flags(index);
  if (SignalAt(index) >= 0) f |= Qt::ItemIsDragEnabled;
  return f;
}

QStringList TKxSignalGridModel::mimeTypes() const { return {kSignalNamesMime}; }

QMimeData* TKxSignalGridModel::mimeData(const QModelIndexList& indexes) const {
  return make_mime ? make_mime(indexes) : nullptr;
}

}  // namespace Kelvox
