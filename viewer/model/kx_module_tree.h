// TKxModuleTree: the hierarchy page's module tree. Nodes are made when
// their parent's children are first asked for, so a design of 10^5
// modules opens at once and costs only what the user expands.
#pragma once

#include <string>
#include <vector>

#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

class TKxModuleTree {
 public:
  explicit TKxModuleTree(TKxViewerHost& host) : host_(host) {}

  // Forgets every node.
  void Clear();
  // A new tree from the kernel's top module; the number of modules in the
  // design (the top counts), 0 without one.
  int Build();

  bool Empty() const { return nodes_.empty(); }
  // Node indices: the root is 0; -1 is "none".
  int Root() const { return nodes_.empty() ? -1 : 0; }
  int Parent(int node) const { return nodes_[node].parent; }
  int Row(int node) const { return nodes_[node].row; }
  int ChildCount(int node);
  int Child(int node, int row);
  bool HasChildren(int node);
  // name, or name(kind) for scopes other than modules: blk(begin).
  const std::string& Text(int node);
  TKxModule* Module(int node) const { return nodes_[node].module; }

  // The node of the design's first top module: the root's first child
  // when the root is the kernel's own "Kelvox"; -1 without a design.
  int DesignTopNode();
  // For the status bar: a blank and the design's top modules, joined by
  // ", " (the children of the kernel's own root "Kelvox").
  std::string TopModuleNames();

 private:
  struct TNode {
    TKxModule* module = nullptr;
    int parent = -1;
    int row = 0;
    bool loaded = false;
    bool text_made = false;
    std::vector<int> children;
    std::string text;
  };
  void LoadChildren(int node);
  int CountModules();

  TKxViewerHost& host_;
  std::vector<TNode> nodes_;
};

}  // namespace Kelvox
