#include "viewer/model/kx_module_tree.h"

namespace Kelvox {

void TKxModuleTree::Clear() { nodes_.clear(); }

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

int TKxModuleTree::DesignTopNode() {
  if (nodes_.empty()) return -1;
  if (host_.ModuleText(nodes_[0].module, kModuleName) != "Kelvox") return 0;
  return ChildCount(0) > 0 ? Child(0, 0) : 0;
}

std::string TKxModuleTree::TopModuleNames() {
  if (nodes_.empty()) return {};
  TKxModule* top = nodes_[0].module;
  TKxModule* first = top;
  if (host_.ModuleText(top, kModuleName) == "Kelvox") first = host_.Navigate(top, kNavigateFirstChild);
  std::string names;
  for (TKxModule* m = first; m; m = host_.Navigate(m, kNavigateNextSibling)) {
    names += names.empty() ? " " : ", ";
    names += host_.ModuleText(m, kModuleName);
  }
  return names;
}

}  // namespace Kelvox
