#include "viewer/kx_hierarchy_tree_view.h"

#include <QKeyEvent>

namespace Kelvox {

void TKxHierarchyTreeView::ExpandIndexes(const std::vector<QModelIndex>& indexes) {
  // With a layout pending, expand() only notes the index.
  scheduleDelayedItemsLayout();
  for (const QModelIndex& index : indexes) expand(index);
}

void TKxHierarchyTreeView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Asterisk && expand_all && currentIndex().isValid()) {
    ExpandIndexes(expand_all(currentIndex()));
    event->accept();
    return;
  }
  QTreeView::keyPressEvent(event);
}

}  // namespace Kelvox
