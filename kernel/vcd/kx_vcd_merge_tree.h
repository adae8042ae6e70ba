// TKxMergeTree: a tournament over the next keys of many sorted sequences,
// which merges them in key order. Each inner node keeps the loser of its
// match, so when the winner's sequence moves on only the nodes on its path
// are played again, without a branch on their outcome.
//
// The tree is shaped by how often each sequence will win (the Huffman
// shape): a sequence that wins often sits near the root and costs few
// matches, one that seldom wins sits deep. In a dump a few signals (the
// clocks) make most of the changes, so a change costs far fewer matches
// than in a balanced tree.
#pragma once

#include <cstdint>
#include <vector>

namespace Kelvox {

class TKxMergeTree {
 public:
  // The key of a sequence that has nothing left; it never wins against a
  // real key of a smaller value.
  static constexpr uint64_t kDone = UINT64_MAX;

  struct TEntry {
    uint64_t key;
    uint32_t leaf;
  };

  // Sequences 0 .. n-1 with their first keys and their expected number of
  // wins (their lengths).
  void Build(const std::vector<uint64_t>& keys, const std::vector<uint64_t>& weights);
  // The sequence with the smallest key (on a tie any of them).
  TEntry Top() const { return top_; }
  // The winner's sequence has a new key: its matches are played again.
  // Returns the new winner.
  TEntry Replay(uint32_t leaf, uint64_t key) {
    TEntry winner{key, leaf};
    for (uint32_t node = leaf_parent_[leaf]; node != kNoNode;) {
      TNode& loser = nodes_[node];
      // On a tie the sequence that won stays ahead, so that its keys of one
      // value come out together.
      const uint64_t swap = 0 - static_cast<uint64_t>(loser.key < winner.key);
      const uint64_t keys = (loser.key ^ winner.key) & swap;
      const uint32_t leaves = (loser.leaf ^ winner.leaf) & static_cast<uint32_t>(swap);
      loser.key ^= keys;
      winner.key ^= keys;
      loser.leaf ^= leaves;
      winner.leaf ^= leaves;
      node = loser.parent;
    }
    top_ = winner;
    return winner;
  }

 private:
  static constexpr uint32_t kNoNode = UINT32_MAX;
  // An inner node: the loser of its match and the node above.
  struct TNode {
    uint64_t key;
    uint32_t leaf;
    uint32_t parent;
  };

  std::vector<TNode> nodes_;
  std::vector<uint32_t> leaf_parent_;
  TEntry top_{kDone, 0};
};

}  // namespace Kelvox
