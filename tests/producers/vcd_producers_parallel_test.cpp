// The dumps of real simulators loaded in parts on several threads, cut at
// every time mark and in a few big parts: the same as the load on one
// thread, record for record and message for message.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kernel/kelvox.h"
#include "tests/support/vcd_load_compare.h"

using namespace Kelvox;

namespace {

class VcdProducerParallelTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VcdProducerParallelTest, PartsLoadAsOneThreadDoes) {
  const std::string dump = std::string(KELVOX_PRODUCER_OUT) + "/" + GetParam() + ".vcd";
  std::ifstream file(dump, std::ios::ate);
  if (!file) GTEST_SKIP() << GetParam() << " is not installed";
  const uint64_t size = static_cast<uint64_t>(file.tellg());
  TKelvox kernel(KelvoxTest::CaptureSink, false);
  const KelvoxTest::TLoaded one = KelvoxTest::LoadWith(dump, 1, 0);
  ASSERT_EQ(one.result, 0);
  EXPECT_GT(one.snapshot.signals.size(), 10u);
  for (int threads : {2, 3, 8}) {
    for (uint64_t part_bytes : {uint64_t{1}, size / 4}) {
      KelvoxTest::ExpectSameLoads(KelvoxTest::LoadWith(dump, threads, part_bytes), one,
                                  std::string(GetParam()) + ", " + std::to_string(threads) +
                                      " threads, parts of " + std::to_string(part_bytes));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Producers, VcdProducerParallelTest, ::testing::Values("icarus", "verilator", "ghdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
