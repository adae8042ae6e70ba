// The module tree as a Qt item model: nodes come from TKxModuleTree, which
// makes them when a parent is expanded.
#pragma once

#include <QAbstractItemModel>

#include "viewer/model/kx_module_tree.h"

namespace Kelvox {

class TKxModuleTreeModel : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TKxModuleTreeModel(TKxModuleTree& tree, QObject* parent = nullptr) : QAbstractItemModel(parent), tree_(tree) {}

  // Call around changes of the tree.
  void BeginReset() { beginResetModel(); }
  void EndReset() { endResetModel(); }

  int Node(const QModelIndex& index) const { return index.isValid() ? static_cast<int>(index.internalId()) : -1; }
  QModelIndex IndexOf(int node) const;

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& = {}) const override { return 1; }
  bool hasChildren(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 private:
  TKxModuleTree& tree_;
};

}  // namespace Kelvox
