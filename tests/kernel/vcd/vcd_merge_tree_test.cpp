// The tournament that merges the export's walks: every key comes out once,
// in order, whatever the shape the weights give the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel/vcd/kx_vcd_merge_tree.h"

using namespace Kelvox;

namespace {

TEST(MergeTree, MergesSortedSequencesInKeyOrder) {
  std::mt19937_64 rng(11);
  for (const std::size_t count :
       {std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{17}, std::size_t{200}}) {
    // Sequences of very different lengths with many equal keys; the
    // weights are their lengths, or wrong on purpose.
    std::vector<std::vector<uint64_t>> sequences(count);
    std::vector<uint64_t> all;
    for (std::size_t s = 0; s < count; ++s) {
      const std::size_t length = s % 5 == 0 ? 500 : rng() % 20;
      uint64_t key = rng() % 50;
      for (std::size_t i = 0; i < length; ++i) {
        key += rng() % 4;
        sequences[s].push_back(key);
        all.push_back(key);
      }
    }
    std::sort(all.begin(), all.end());
    for (const bool true_weights : {true, false}) {
      std::vector<std::size_t> next(count, 0);
      std::vector<uint64_t> keys(count), weights(count);
      for (std::size_t s = 0; s < count; ++s) {
        keys[s] = sequences[s].empty() ? TKxMergeTree::kDone : sequences[s][0];
        weights[s] = true_weights ? sequences[s].size() : rng() % 3;
      }
      TKxMergeTree tree;
      tree.Build(keys, weights);
      std::vector<uint64_t> merged;
      for (TKxMergeTree::TEntry top = tree.Top(); top.key != TKxMergeTree::kDone;) {
        const std::vector<uint64_t>& sequence = sequences[top.leaf];
        ASSERT_LT(next[top.leaf], sequence.size());
        ASSERT_EQ(sequence[next[top.leaf]], top.key);
        merged.push_back(top.key);
        const std::size_t i = ++next[top.leaf];
        top = tree.Replay(top.leaf, i < sequence.size() ? sequence[i] : TKxMergeTree::kDone);
      }
      EXPECT_EQ(merged, all) << count << " sequences";
    }
  }
}

}  // namespace
