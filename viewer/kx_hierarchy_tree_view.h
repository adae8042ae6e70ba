// The hierarchy page's tree view: Qt's own, except for "*", which opens
// the current module's whole subtree. Qt opens every level below it and
// lays the tree out by recursion, which a dump of tens of thousands of
// nested scopes overflows: here the model says which nodes to open, at
// most kExpandAllDepth levels deep, and the tree is laid out once.
#pragma once

#include <QTreeView>
#include <functional>
#include <vector>

namespace Kelvox {

class TKxHierarchyTreeView : public QTreeView {
  Q_OBJECT
 public:
  using QTreeView::QTreeView;

  // The indexes that "*" on `current` opens, parents first.
  std::function<std::vector<QModelIndex>(const QModelIndex& current)> expand_all;

  // Opens them all with a single layout afterwards.
  void ExpandIndexes(const std::vector<QModelIndex>& indexes);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace Kelvox
