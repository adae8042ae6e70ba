/*
 * Builds the tournament from the leaves up: the winners of two subtrees meet in a new inner node,
 * which stores the loser, and the winner of the last subtree becomes the top. Parents are linked
 * on the way, so that Replay can climb from a leaf.
 */
#include "kernel/vcd/kx_vcd_merge_tree.h"

#include <functional>
#include <queue>
#include <utility>

namespace Kelvox {

void TKxMergeTree::Build(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& weights) {
  const uint32_t n = static_cast<uint32_t>(keys.size());
  nodes_.clear();
  leaf_parent_.assign(n, kNoNode);
  top_ = {kDone, 0};
  if (n == 0) return;
  nodes_.reserve(n - 1);
  // Subtrees by weight, the lightest first; ids below n are leaves, id n + k
  // is inner node k. Each new node joins the two lightest subtrees.
  using TItem = std::pair<uint64_t, uint32_t>;
  std::priority_queue<TItem, std::vector<TItem>, std::greater<TItem>> lightest;
  // Sized in full at once, so the references wa and wb stay valid.
  std::vector<TEntry> winner(2 * static_cast<std::size_t>(n) - 1);
  for (uint32_t i = 0; i < n; ++i) {
    lightest.push({i < weights.size() ? weights[i] : 0, i});
    winner[i] = {keys[i], i};
  }
  const auto attach = [&](uint32_t id, uint32_t node) {
    if (id < n)
      leaf_parent_[id] = node;
    else
      nodes_[id - n].parent = node;
  };
  // Weights 5, 1, 2: leaves 1 and 2 join at 3, then meet leaf 0, which plays one match per replay
  // instead of two.
  while (lightest.size() > 1) {
    const TItem a = lightest.top();
    lightest.pop();
    const TItem b = lightest.top();
    lightest.pop();
    const uint32_t node = static_cast<uint32_t>(nodes_.size());
    const TEntry& wa = winner[a.second];
    const TEntry& wb = winner[b.second];
    const bool a_wins = wa.key <= wb.key;
    const TEntry loser = a_wins ? wb : wa;
    nodes_.push_back({loser.key, loser.leaf, kNoNode});
    winner[n + node] = a_wins ? wa : wb;
    attach(a.second, node);
    attach(b.second, node);
    // A sum that wrapped would make a heavy subtree look light and sink it.
    const uint64_t weight = a.first + b.first < a.first ? UINT64_MAX : a.first + b.first;
    lightest.push({weight, n + node});
  }
  top_ = winner[lightest.top().second];
}

}  // namespace Kelvox
