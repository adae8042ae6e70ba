// A load in which an allocation fails, at every allocation the load makes
// in turn: the load fails as a load, the kernel is left as after start-up
// (no design, no history, no variable of the dump), nothing leaks (the
// sanitizer build checks), and the next load of the same file is whole.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "tests/faults/allocation_faults.h"
#include "tests/kernel/vcd/vcd_test_file.h"
#include "tests/support/capture_sink.h"
#include "tests/support/vcd_snapshot.h"

namespace {

using namespace Kelvox;
using namespace KelvoxTest;

// Every kind of thing a load makes: nested and reopened scopes, shared
// codes, wide, real and zero-width values, a parameter that turns real,
// events, dump sections, and enough changes for histories of several
// chunks.
std::string Dump() {
  std::string text =
      "$timescale 10 ps $end\n"
      "$scope module top $end\n"
      "$var wire 1 ! clk $end\n$var reg 8 \" bus [7:0] $end\n$var reg 100 # wide $end\n"
      "$var real 64 $ level $end\n$var parameter 4 % p $end\n$var event 1 & go $end\n"
      "$var wire 0 ' empty $end\n$var integer 32 ( count $end\n"
      "$scope module u1 $end\n$var wire 1 ! clk $end\n$var wire 8 \" bus $end\n$upscope $end\n"
      "$upscope $end\n"
      "$scope module top $end\n$scope task t $end\n$var reg 1 ) flag $end\n$upscope $end\n$upscope $end\n"
      "$enddefinitions $end\n"
      "#0\n$dumpvars\n0!\nb0 \"\nbx #\nr0 $\nb101 %\nb '\nb0 (\n0)\n$end\n"
      "r1.5 %\n";
  for (int t = 1; t <= 60; ++t) {
    text += "#" + std::to_string(t * 5) + "\n" + std::to_string(t & 1) + "!\nb" + std::to_string(t % 2 ? 1011 : 110) +
            " \"\nr" + std::to_string(t) + ".25 $\nb" + std::to_string(t) + " (\n";
    if (t % 7 == 0) text += "1&\nb1" + std::string(99, t % 2 ? '0' : '1') + " #\n";
    if (t % 20 == 0) text += "$comment step " + std::to_string(t) + " $end\n$dumpall\n1)\n$end\n";
  }
  return text;
}

class VcdLoadOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    kernel_ = std::make_unique<TKelvox>(CaptureSink, false);
    KxOutput().Configure(CaptureSink, false, 80);
    top_variables_ = TopVariables();
    path_ = WriteTempFile("faults.vcd", Dump());
  }
  void TearDown() override {
    StopAllocationFaults();
    kernel_.reset();
    ClearExceptionCounts();
  }

  static int TopVariables() {
    int n = 0;
    for (const TKxVar* v = gKxSim->top_module->variable_list; v; v = v->next) ++n;
    return n;
  }

  // The kernel as after start-up, and the failure said as such.
  void ExpectFailedCleanly(int result, const std::string& context) {
    const std::string out = CapturedText();
    EXPECT_EQ(result, kLoadOutOfMemory) << context;
    EXPECT_NE(out.find(" #can't allocate memory\n ##abort\n"), std::string::npos) << context;
    EXPECT_NE(out.find("VCD Parser: loading failed: out of memory\n"), std::string::npos) << context;
    EXPECT_EQ(out.find("Last dump at"), std::string::npos) << context;
    EXPECT_EQ(gKxSim->top_module->first_child, nullptr) << context;
    EXPECT_EQ(TopVariables(), top_variables_) << context;
    EXPECT_EQ(gKxSim->dump_control.HistoryCount(), 0u) << context;
    EXPECT_EQ(gKxSim->dump_control.Arena().MappedBytes(), 0u) << context;
    EXPECT_EQ(gKxSim->vcd_reader->VariableCount(), 0u) << context;
    EXPECT_EQ(kernel_->QueryState(kQueryStateRunState), static_cast<int>(kStateNoDesign)) << context;
    EXPECT_EQ(kernel_->QueryState(kQueryStateReaderErrors), 1) << context;
  }

  // Loads with the nth allocation failing; false when the load made
  // fewer allocations than that.
  bool LoadFailingAt(long n, int& result) {
    ClearCaptured();
    ClearExceptionCounts();
    FailAllocation(n);
    result = kernel_->LoadVcd(path_.c_str());
    return StopAllocationFaults();
  }

  std::unique_ptr<TKelvox> kernel_;
  int top_variables_ = 0;
  std::string path_;
};

TEST_F(VcdLoadOutOfMemory, MakingTheReaderFailsTheLoad) {
  int result = 0;
  ASSERT_TRUE(LoadFailingAt(1, result));
  EXPECT_EQ(result, kLoadOutOfMemory);
  EXPECT_NE(CapturedText().find(" #can't allocate memory\n ##abort\n"), std::string::npos);
  ClearCaptured();
  EXPECT_EQ(kernel_->LoadVcd(path_.c_str()), 0) << CapturedText();
}

// A failed allocation either fails the load cleanly or is one the
// history can do without (a scratch copy for re-coding a chunk: it opens a
// new chunk instead); then the load is whole.
TEST_F(VcdLoadOutOfMemory, EveryFailedAllocationFailsTheLoadOrLosesNothing) {
  ASSERT_EQ(kernel_->LoadVcd(path_.c_str()), 0) << CapturedText();
  const TSnapshot whole = TakeSnapshot();
  ASSERT_GT(whole.signals.size(), 8u);
  long n = 1;
  int failed = 0;
  for (int result = 0; LoadFailingAt(n, result); ++n) {
    const std::string context = "allocation " + std::to_string(n);
    if (result == 0) {
      EXPECT_EQ(CapturedText().find("can't allocate memory"), std::string::npos) << context;
      ExpectSameSnapshots(TakeSnapshot(), whole, context);
      if (HasFailure()) break;
      continue;
    }
    ++failed;
    ExpectFailedCleanly(result, context);
    ClearCaptured();
    ASSERT_EQ(kernel_->LoadVcd(path_.c_str()), 0) << context << "\n" << CapturedText();
    ExpectSameSnapshots(TakeSnapshot(), whole, context);
    if (HasFailure()) break;
  }
  // The dump does make allocations of every kind: the loop went through them.
  EXPECT_GT(n, 100);
  EXPECT_GT(failed, n / 2);
}

}  // namespace
