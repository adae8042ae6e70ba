/*
 * Keeps the module tree as one flat vector of nodes that refer to each other by index. Build makes
 * just the root node; LoadChildren adds a node's children when ChildCount or Child first needs
 * them, while HasChildren can ask the host without making nodes. The shown tree is a view of the
 * same nodes: when RootHidden says so, the root's children stand at the top level in its place.
 */
#include "viewer/model/kx_module_tree.h"

namespace Kelvox {

void TKxModuleTree::Clear() {
  nodes_.clear();
  // The cached answer belongs to the old root, so it must be worked out again for the next design.
  root_hidden_ = -1;
}

int TKxModuleTree::Build() {
  Clear();
  TKxModule* top = host_.TopModule();
  if (!top) return 0;
  nodes_.emplace_back();
  nodes_.back().module = top;
  return CountModules();
}

// Every module once, without recursion: a deep design must not overflow
// the stack. First child, else next sibling, else the next sibling of the
// nearest ancestor that has one.
int TKxModuleTree::CountModules() {
  TKxModule* top = nodes_[0].module;
  int count = 0;
  TKxModule* m = top;
  while (m) {
    ++count;
    if (TKxModule* child = host_.Navigate(m, kNavigateFirstChild)) {
      m = child;
      continue;
    }
    // At this point m has no child. The climb stops at top without asking for its siblings, so the
    // walk stays within the tree. For a top with children a and b, where a has a child x, it
    // counts top, a, x, climbs to a, counts b and ends with 4.
    while (m && m != top) {
      if (TKxModule* sibling = host_.Navigate(m, kNavigateNextSibling)) {
        m = sibling;
        break;
      }
      m = host_.Navigate(m, kNavigateParent);
    }
    if (m == top) break;
  }
  return count;
}

void TKxModuleTree::LoadChildren(int node) {
  if (nodes_[node].loaded) return;
  nodes_[node].loaded = true;
  // Indices are gathered in a local vector because push_back may move nodes_, which would leave a
  // reference to this node's own list dangling.
  std::vector<int> children;
  for (TKxModule* m = host_.Navigate(nodes_[node].module, kNavigateFirstChild); m;
       m = host_.Navigate(m, kNavigateNextSibling)) {
    TNode child;
    child.module = m;
    child.parent = node;
    child.row = static_cast<int>(children.size());
    children.push_back(static_cast<int>(nodes_.size()));
    nodes_.push_back(std::move(child));
  }
  nodes_[node].children = std::move(children);
}

std::vector<int> TKxModuleTree::ExpandAllNodes(int node, int depth_limit, bool& cut) {
  cut = false;
  std::vector<int> opened;
  if (node < 0 || node >= static_cast<int>(nodes_.size())) return opened;
  // Depth first with a list of the nodes still to visit and their depths.
  std::vector<std::pair<int, int>> pending{{node, 0}};
  while (!pending.empty()) {
    const auto [n, depth] = pending.back();
    pending.pop_back();
    if (!HasChildren(n)) continue;
    // Leaves were skipped above, so `cut` is set just for a node that really has something left
    // closed. With a limit of 1, the start node and its children can open, but not its
    // grandchildren.
    if (depth > depth_limit) {
      cut = true;
      continue;
    }
    opened.push_back(n);
    // Pushed last row first, so that row 0 is popped next and the result runs in tree order.
    for (int row = ChildCount(n) - 1; row >= 0; --row) pending.emplace_back(Child(n, row), depth + 1);
  }
  return opened;
}

int TKxModuleTree::ChildCount(int node) {
  LoadChildren(node);
  return static_cast<int>(nodes_[node].children.size());
}

int TKxModuleTree::Child(int node, int row) {
  LoadChildren(node);
  const std::vector<int>& children = nodes_[node].children;
  return row >= 0 && row < static_cast<int>(children.size()) ? children[row] : -1;
}

bool TKxModuleTree::HasChildren(int node) {
  if (nodes_[node].loaded) return !nodes_[node].children.empty();
  return host_.Navigate(nodes_[node].module, kNavigateFirstChild) != nullptr;
}

// The reference points into nodes_, so loading children of any node may invalidate it.
const std::string& TKxModuleTree::Text(int node) {
  TNode& n = nodes_[node];
  if (!n.text_made) {
    n.text_made = true;
    n.text = host_.ModuleText(n.module, kModuleName);
    // A scope without a name, as paths write it.
    if (n.text.empty()) n.text.assign(1, '\\');
    const std::string kind = host_.ModuleText(n.module, kModuleKind);
    if (kind != "module") n.text += "(" + kind + ")";
  }
  return n.text;
}

bool TKxModuleTree::RootHidden() {
  if (nodes_.empty()) return false;
  if (root_hidden_ < 0) {
    TKxModule* root = nodes_[0].module;
    // ChildCount loads the root's children. A root without children stays visible, or the shown
    // tree would be empty.
    root_hidden_ = host_.ModuleText(root, kModuleName) == "Kelvox" && ChildCount(0) > 0 && !host_.FirstVariable(root);
  }
  return root_hidden_ != 0;
}

int TKxModuleTree::TopCount() {
  if (nodes_.empty()) return 0;
  return RootHidden() ? ChildCount(0) : 1;
}

int TKxModuleTree::Top(int row) {
  if (row < 0 || row >= TopCount()) return -1;
  return RootHidden() ? Child(0, row) : 0;
}

int TKxModuleTree::ShownParent(int node) {
  const int parent = nodes_[node].parent;
  return parent == 0 && RootHidden() ? -1 : parent;
}

std::string TKxModuleTree::TopModuleNames() {
  if (nodes_.empty()) return {};
  TKxModule* top = nodes_[0].module;
  TKxModule* first = top;
  // Here the name alone decides, so this root is left out even when RootHidden keeps it visible
  // for its signals.
  if (host_.ModuleText(top, kModuleName) == "Kelvox") first = host_.Navigate(top, kNavigateFirstChild);
  std::string names;
  for (TKxModule* m = first; m; m = host_.Navigate(m, kNavigateNextSibling)) {
    names += names.empty() ? " " : ", ";
    names += host_.ModuleText(m, kModuleName);
  }
  return names;
}

}  // namespace Kelvox
