/*
 * Answers Qt's questions about the module tree by translating between model indexes and the tree's
 * node numbers. An index carries its node number as internal id, so Node() gets it back without a
 * search, and IndexOf() rebuilds an index by asking the tree for the node's row. Changes of the
 * tree must happen between BeginReset and EndReset, as views hold indexes with these numbers.
 */
#include "viewer/kx_module_tree_model.h"

namespace Kelvox {

QModelIndex TKxModuleTreeModel::IndexOf(int node) const {
  if (node < 0) return {};
  // The hidden root has no index of its own.
  if (node == 0 && tree_.TopCount() > 0 && tree_.Top(0) != 0) return {};
  return createIndex(tree_.Row(node), 0, static_cast<quintptr>(node));
}

QModelIndex TKxModuleTreeModel::index(int row, int column, const QModelIndex& parent) const {
  if (column != 0 || tree_.Empty()) return {};
  if (!parent.isValid()) {
    // A negative node means no such row and becomes an invalid index.
    const int top = tree_.Top(row);
    return top < 0 ? QModelIndex() : createIndex(row, 0, static_cast<quintptr>(top));
  }
  const int child = tree_.Child(Node(parent), row);
  return child < 0 ? QModelIndex() : createIndex(row, 0, static_cast<quintptr>(child));
}

QModelIndex TKxModuleTreeModel::parent(const QModelIndex& child) const {
  if (!child.isValid()) return {};
  // A top node's shown parent has to come out as an invalid index; IndexOf gives that for -1 and
  // for the hidden root.
  return IndexOf(tree_.ShownParent(Node(child)));
}

int TKxModuleTreeModel::rowCount(const QModelIndex& parent) const {
  if (tree_.Empty()) return 0;
  if (!parent.isValid()) return tree_.TopCount();
  return tree_.ChildCount(Node(parent));
}

bool TKxModuleTreeModel::hasChildren(const QModelIndex& parent) const {
  if (tree_.Empty()) return false;
  if (!parent.isValid()) return tree_.TopCount() > 0;
  return tree_.HasChildren(Node(parent));
}

QVariant TKxModuleTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return QString::fromStdString(tree_.Text(Node(index)));
}

}  // namespace Kelvox
