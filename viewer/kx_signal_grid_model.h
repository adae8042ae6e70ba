// The hierarchy page's signal grid as a Qt table model: the shown signals
// of TKxSignalList, column by column in R fully visible rows.
#pragma once

#include <QAbstractTableModel>

#include <functional>

#include "viewer/model/kx_signal_list.h"

namespace Kelvox {

class TKxSignalGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TKxSignalGridModel(TKxSignalList& list, QObject* parent = nullptr)
      : QAbstractTableModel(parent), list_(list) {}

  // A new shape: `rows` grid rows of which `visible_rows` (R) are whole.
  void SetShape(int rows, int visible_rows, int columns);
  int VisibleRows() const { return visible_rows_; }
  // The shown signal of a cell, or -1.
  int SignalAt(const QModelIndex& index) const;

  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : rows_; }
  int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns_; }
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  // Signal cells can be dragged; the page makes what they carry.
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  std::function<QMimeData*(const QModelIndexList&)> make_mime;

 private:
  TKxSignalList& list_;
  int rows_ = 0;
  int visible_rows_ = 1;
  int columns_ = 0;
};

}  // namespace Kelvox
