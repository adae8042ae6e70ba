/*
 * Checks the pools that hand out variables, descriptors and update records for reuse. An object is
 * taken, altered, given back and taken again, and must then look new. The variable pools mostly
 * count how many of their objects are in use and release them together, whereas literals and
 * update records can also go back one at a time.
 */
#include "kernel/design/kx_pools.h"

#include <gtest/gtest.h>

#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/values/kx_data.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

TEST(PoolsTest, CounterPoolsGrowByBatchesAndTrimOnFullRelease) {
  TKxVarPool pool;
  for (int i = 0; i < 300; ++i) pool.TakeNode();
  EXPECT_EQ(pool.NodeSize(), 512u);
  // The pools trim differently. After 300 takes the nodes stay at 512 even through a full release,
  // while 40 bare variables shrink to 32 and 70 evaluations to 64.
  pool.Release(true);
  EXPECT_EQ(pool.NodeSize(), 512u);
  EXPECT_EQ(pool.NodeUsed(), 0u);
  for (int i = 0; i < 40; ++i) pool.TakeBare();
  EXPECT_EQ(pool.BareSize(), 40u);
  pool.Release(true);
  EXPECT_EQ(pool.BareSize(), 32u);
  for (int i = 0; i < 70; ++i) pool.TakeEvaluation();
  pool.Release(false);
  EXPECT_EQ(pool.EvaluationUsed(), 70u);  // only a full release resets evaluations
  pool.Release(true);
  EXPECT_EQ(pool.EvaluationSize(), 64u);
  EXPECT_EQ(pool.EvaluationUsed(), 0u);
}

TEST(PoolsTest, TakenObjectsComeBackInTheirShape) {
  TKxVarPool pool;
  TKxVar* node = pool.TakeNode();
  // Flags and data type are both spoiled on purpose; the next take must restore them, since the
  // same object comes back.
  node->flags |= kVarNode | 0x40;
  node->data->ChangeToReal();
  pool.ReleaseNodes();
  TKxVar* again = pool.TakeNode();
  ASSERT_EQ(again, node);
  EXPECT_EQ(again->flags, 0xA0000000u);
  EXPECT_EQ(again->data->type, kDataLogic);
  EXPECT_EQ(again->data->Width(), 32u);
  TKxVar* e = pool.TakeEvaluation();
  EXPECT_TRUE(e->data->IsTemporary());
  EXPECT_EQ(e->data->Capacity(), kKxTemporaryWords);
}

TEST(PoolsTest, LiteralsReturnOnce) {
  TKxVarPool pool;
  TKxVar* literal = pool.TakeLiteral();
  EXPECT_EQ(literal->data->Width(), kKxTemporaryWidth);
  // Changes the width and a flag, so that the return has something to undo.
  literal->data->Resize(8);
  literal->flags |= kVarSigned;
  EXPECT_EQ(pool.LiteralUsed(), 1u);
  pool.ReturnLiteral(literal);
  EXPECT_EQ(pool.LiteralUsed(), 0u);
  EXPECT_EQ(literal->flags, 0xA0000000u);
  EXPECT_EQ(literal->data->Width(), kKxTemporaryWidth);
  const std::size_t size = pool.LiteralSize();
  // Returning the same literal again must change nothing; a second entry would let two callers
  // receive one object.
  pool.ReturnLiteral(literal);
  EXPECT_EQ(pool.LiteralSize(), size);
  for (int i = 0; i < 40; ++i) pool.TakeLiteral();
  pool.Release(true);
  EXPECT_EQ(pool.LiteralUsed(), 0u);
  EXPECT_EQ(pool.LiteralSize(), 32u);
}

TEST(PoolsTest, DescriptorsAreReused) {
  TKelvox kernel{KelvoxTest::CaptureSink, true};
  ClearExceptionCounts();
  TKxVarDescPool pool;
  EXPECT_EQ(pool.FreeCount(), 16u);
  TKxVarDesc* first = pool.Take();
  first->width = 8;
  TKxVarDesc* second = pool.Take();
  EXPECT_EQ(pool.InUse(), first);
  EXPECT_EQ(first->next, second);
  pool.Reset();
  EXPECT_EQ(pool.InUse(), nullptr);
  EXPECT_EQ(pool.FreeCount(), 16u);
  // Reset() keeps the order, so the first descriptor is handed out first again, with its width and
  // its link cleared.
  EXPECT_EQ(pool.Take(), first);
  EXPECT_EQ(first->width, 0u);
  EXPECT_EQ(first->next, nullptr);
  // Together with the one already taken, 21 are in use, more than the initial 16. The additional
  // ones stay in the pool after the reset.
  for (int i = 0; i < 20; ++i) pool.Take();
  pool.Reset();
  EXPECT_EQ(pool.FreeCount(), 21u);
  EXPECT_EQ(ExceptionOccurrences(kFatalInconsistentData), 0u);
}

TEST(PoolsTest, UpdateRecordsBySizeClass) {
  TKxDataPool pool;
  // 33 bits need two 32-bit words. 60 bits need two as well, so the returned record serves the
  // second request although the widths differ.
  TKxUpdateRecord* r33 = pool.Take(33);
  EXPECT_EQ(r33->capacity, 2u);
  EXPECT_EQ(r33->width, 33u);
  pool.Give(r33);
  EXPECT_EQ(pool.StackSize(1), 1u);
  EXPECT_EQ(pool.Take(60), r33);
  TKxUpdateRecord* small = pool.Take(1);
  // A record of one word points to a word inside itself, so it must not be copied bytewise: the
  // copy would still point into the original.
  EXPECT_EQ(small->a, &small->word_a);
  pool.Give(small);
  EXPECT_EQ(pool.StackSize(0), 1u);
  TKxUpdateRecord* big = pool.Take(2000);
  // 2000 / 32 is 62.5, rounded up to 63 words.
  EXPECT_EQ(big->capacity, 63u);
  pool.Give(big);
  for (int c = 0; c < 6; ++c) EXPECT_LE(pool.StackSize(c), 1u);
  pool.Give(r33);
  EXPECT_NE(pool.Scratch(3), nullptr);
  // Writes the last word, so that a buffer shorter than the constant promises would be overrun
  // here and show up under a sanitizer.
  pool.Scratch(3)[kDataPoolScratchWords - 1] = 1;
}

}  // namespace
