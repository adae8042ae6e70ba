// The dumps of real simulators exported whole and loaded again: the same
// design tree, the same histories, the same first and last times.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "kernel/kelvox.h"
#include "kernel/vcd/kx_vcd_export.h"
#include "tests/support/unique_temp_path.h"
#include "tests/support/vcd_snapshot.h"

using namespace Kelvox;

namespace {

void Quiet(const char*) {}

class VcdProducerExportTest : public ::testing::TestWithParam<const char*> {};

TEST_P(VcdProducerExportTest, WholeExportLoadsBackTheSame) {
  const std::string dump = std::string(KELVOX_PRODUCER_OUT) + "/" + GetParam() + ".vcd";
  if (!std::ifstream(dump)) GTEST_SKIP() << GetParam() << " is not installed";
  const std::string copy = KelvoxTest::UniqueDumpPath("producer_export_");
  // Declared outside the block because it must outlive the first kernel, which is destroyed before
  // the second one loads the copy.
  KelvoxTest::TSnapshot before;
  {
    TKelvox kernel(Quiet, false);
    ASSERT_EQ(kernel.LoadVcd(dump.c_str()), 0);
    before = KelvoxTest::TakeSnapshot();
    // Only the path is set, so the defaults have to select the whole dump. The export is handed no
    // kernel and must run while this one still holds the design.
    TKxVcdExportRequest request;
    request.path = copy;
    const TKxVcdExportResult result = ExportVcd(request);
    ASSERT_TRUE(result.ok) << result.message;
  }
  TKelvox kernel(Quiet, false);
  ASSERT_EQ(kernel.LoadVcd(copy.c_str()), 0);
  EXPECT_EQ(kernel.QueryState(0x10001), 0);
  KelvoxTest::ExpectSameSnapshots(KelvoxTest::TakeSnapshot(), before, GetParam());
  // Two empty snapshots would compare equal, so a minimum of signals shows that the comparison
  // covered something.
  EXPECT_GT(before.signals.size(), 10u);
  std::remove(copy.c_str());
}

INSTANTIATE_TEST_SUITE_P(Producers, VcdProducerExportTest, ::testing::Values("icarus", "verilator", "ghdl"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // Ends the test name in the producer's name instead of an index, as in
                           // WholeExportLoadsBackTheSame/icarus.
                           return std::string(info.param);
                         });

}  // namespace
