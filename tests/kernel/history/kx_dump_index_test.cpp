#include "kernel/history/kx_dump_index.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <vector>

#include "kernel/values/kx_data.h"

using namespace Kelvox;

namespace {

// The keys are value objects one after another, as a pool or an array
// holds them: addresses that differ only in a few low bits, which the
// hash has to spread.
class HistoryIndexTest : public ::testing::Test {
 protected:
  static constexpr std::size_t kValues = 5000;
  const TKxData* Key(std::size_t i) const { return &values_[i]; }
  // Distinct stand-ins for the histories, aligned as history objects are;
  // the index never reads them.
  struct alignas(64) TTag {
    unsigned char byte;
  };
  TKxDumpRef Buffer(std::size_t i) { return TKxDumpRef::Of(reinterpret_cast<TKxDumpBuffer*>(&tags_[i])); }

  std::unique_ptr<TKxData[]> values_ = std::make_unique<TKxData[]>(kValues);
  std::vector<TTag> tags_ = std::vector<TTag>(kValues);
  TKxDumpIndex index_;
};

// Every second value gets a history, in growing steps across the table's
// doublings: at each step every key inserted so far finds its own history
// and the keys between them find none.
TEST_F(HistoryIndexTest, FindsEveryKeyAcrossGrowth) {
  EXPECT_TRUE(index_.Find(Key(0)).IsNull());
  std::size_t inserted = 0;
  for (std::size_t upto : {1u, 31u, 32u, 33u, 64u, 65u, 500u, 2500u}) {
    for (; inserted < upto; ++inserted) index_.Insert(Key(2 * inserted), Buffer(2 * inserted));
    ASSERT_EQ(index_.Size(), inserted);
    for (std::size_t i = 0; i < 2 * inserted; ++i) {
      const TKxDumpRef expected = i % 2 == 0 ? Buffer(i) : TKxDumpRef();
      ASSERT_EQ(index_.Find(Key(i)), expected) << "key " << i << " of " << inserted;
    }
  }
}

TEST_F(HistoryIndexTest, ClearForgetsEveryKey) {
  for (std::size_t i = 0; i < 100; ++i) index_.Insert(Key(i), Buffer(i));
  index_.Clear();
  EXPECT_EQ(index_.Size(), 0u);
  for (std::size_t i = 0; i < 100; ++i) ASSERT_TRUE(index_.Find(Key(i)).IsNull());
  EXPECT_TRUE(index_.Find(nullptr).IsNull());
  EXPECT_EQ(index_.Bytes(), 0u);
  // A key can come back with another history.
  index_.Insert(Key(7), Buffer(8));
  EXPECT_EQ(index_.Find(Key(7)), Buffer(8));
}

}  // namespace
