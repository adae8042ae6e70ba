/*
 * Drives the TKelvox facade as a host program would and checks the codes it returns, the text it
 * prints and the fields it leaves in the global simulator gKxSim. Each test builds its kernel on
 * the stack, so a simulator exists only inside the test body. Exception counts and captured text
 * live outside the kernel, which is why the fixture clears them. Two tests build a second kernel
 * beside the first, to show that the simulator goes with the newer one.
 */
#include "kernel/kelvox.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/design/kx_module.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_sim.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class FacadeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
  }
  void TearDown() override { ClearExceptionCounts(); }
};

TEST_F(FacadeTest, StateAndVersionAfterConstruction) {
  TKelvox kernel(KelvoxTest::CaptureSink, true);
  ASSERT_NE(gKxSim, nullptr);
  EXPECT_EQ(kernel.QueryState(static_cast<int>(0xFF000000u)), 0x40000000);
  EXPECT_EQ(kernel.QueryState(0x12345), 0x00040113);
  EXPECT_EQ(kernel.QueryState(4), 0);
  EXPECT_EQ(kernel.FindModule(nullptr), gKxSim->top_module);
  EXPECT_STREQ(gKxSim->top_module->GetString(130), "Kelvox");
  EXPECT_TRUE(KelvoxTest::CapturedText().empty());
}

TEST_F(FacadeTest, InfoTexts) {
  TKelvox kernel(KelvoxTest::CaptureSink, true);
  EXPECT_STREQ(kernel.GetInfoText(2), "version 0.4.275");
  const std::string notice = kernel.GetInfoText(1);
  // The 69 characters include the closing line feed, so text 0 can be composed as the notice
  // directly followed by the title line.
  EXPECT_EQ(notice.size(), 69u);
  EXPECT_EQ(notice.back(), '\n');
  EXPECT_EQ(std::string(kernel.GetInfoText(0)), notice + "Kelvox Simulator (version 0.4.275)\n\n");
  EXPECT_EQ(kernel.GetInfoText(3), nullptr);
  EXPECT_EQ(kernel.GetInfoText(5), nullptr);
}

TEST_F(FacadeTest, SecondFacadeReplacesSimulator) {
  TKelvox first(KelvoxTest::CaptureSink, true);
  // Marks the old simulator, so that the state read from the second kernel, equal to that of a
  // newly built one, cannot have been carried over.
  gKxSim->run_state = kStateFinished;
  TKxSim* old = gKxSim;
  {
    TKelvox second(KelvoxTest::CaptureSink, true);
    EXPECT_EQ(KelvoxTest::CapturedText(),
              "TKelvox:Warning: A TKelvox object already instantiated will be deleted\n");
    ASSERT_NE(gKxSim, nullptr);
    EXPECT_EQ(gKxSim->owner, &second);
    EXPECT_EQ(second.QueryState(static_cast<int>(0xFF000000u)), 0x40000000);
    (void)old;
  }
  // The first kernel is still alive here, but the pointer is null: ending the second does not
  // bring the first one's simulator back.
  EXPECT_EQ(gKxSim, nullptr);
}

TEST_F(FacadeTest, ResetEmptiesCountsAndReportsThem) {
  TKelvox kernel(KelvoxTest::CaptureSink, true);
  // A code prints three times only, so the fourth raise leaves it silenced. The raise after Reset
  // returns true only if the count was emptied.
  for (int i = 0; i < 4; ++i) kx_exception(kErrBitSelectNonVector);
  EXPECT_FALSE(kernel.Reset(0, 0, 0));
  EXPECT_EQ(kernel.QueryState(static_cast<int>(0x80000000u)), 0);
  KelvoxTest::ClearCaptured();
  EXPECT_TRUE(kx_exception(kErrBitSelectNonVector));  // prints again after the reset
  EXPECT_FALSE(KelvoxTest::CapturedText().empty());
}

TEST_F(FacadeTest, StopAndPauseWriteTheirFields) {
  TKelvox kernel(KelvoxTest::CaptureSink, true);
  kernel.Pause(1);
  EXPECT_EQ(gKxSim->stop_report_kind, 1);
  EXPECT_EQ(gKxSim->external_request, kRequestStop);
  // Runs on the simulator that Pause has just changed, so the stop request must give way to the
  // finish request.
  kernel.Stop();
  EXPECT_EQ(gKxSim->finish_report_kind, 0);
  EXPECT_EQ(gKxSim->external_request, kRequestFinish);
  EXPECT_EQ(gKxSim->run_state, kStateAborted);
  EXPECT_EQ(gKxSim->stop_request, 1);
}

TEST_F(FacadeTest, LoadOfMissingFile) {
  TKelvox kernel(KelvoxTest::CaptureSink, true);
  EXPECT_EQ(kernel.LoadVcd("/nonexistent/dir/missing.vcd"), -1);
  EXPECT_NE(KelvoxTest::CapturedText().find("VCD Parser: can't open /nonexistent/dir/missing.vcd"),
            std::string::npos);
}

TEST_F(FacadeTest, WithoutSimulator) {
  TKelvox first(KelvoxTest::CaptureSink, true);
  { TKelvox second(KelvoxTest::CaptureSink, true); }  // takes the simulator with it
  ASSERT_EQ(gKxSim, nullptr);
  // A missing simulator has its own result, distinct from the -1 that LoadVcd gives for a file it
  // can't open.
  EXPECT_EQ(first.LoadVcd("x.vcd"), static_cast<int>(0x80000000u));
  EXPECT_EQ(first.ExecuteCommand("?"), -1);
}

}  // namespace
