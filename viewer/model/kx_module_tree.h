// TKxModuleTree: the hierarchy page's module tree. Nodes are made when
// their parent's children are first asked for, so a design of 10^5
// modules opens at once and costs only what the user expands.
#pragma once

#include <string>
#include <vector>

#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

// The depth "expand all" stops at.
inline constexpr int kExpandAllDepth = 1000;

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

  // The tree as shown: the design's top modules at the top level. The
  // kernel's own root "Kelvox" stays out of sight unless it holds signals
  // of its own (then it is shown, as the design's root).
  int TopCount();
  int Top(int row);
  // The shown parent: -1 at the top level.
  int ShownParent(int node);
  // The node of the design's first top module; -1 without a design.
  int DesignTopNode() { return TopCount() > 0 ? Top(0) : -1; }

  // What "expand all" (the tree's "*" key) opens below `node`: node and
  // every node with children at most `depth_limit` levels below it, parents
  // first. A chain of tens of thousands of scopes is more than the tree
  // view's own layout can take: below the limit nodes stay closed (and
  // `cut` says so), to be opened by hand.
  std::vector<int> ExpandAllNodes(int node, int depth_limit, bool& cut);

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
  // -1 until asked: whether the root is left out of the shown tree.
  int root_hidden_ = -1;
  void LoadChildren(int node);
  bool RootHidden();
  int CountModules();

  TKxViewerHost& host_;
  std::vector<TNode> nodes_;
};

}  // namespace Kelvox
