/*
 * Drives the simulator through the kernel's Run, Step, Pause, Stop and Reset calls, then checks
 * the captured text, the run state and the log of process runs. Tests put processes straight into
 * the time blocks or hook sets of gKxSim, which gives them a known queue without loading a design.
 * A run before any reset does nothing, so tests that queue processes call MakeReady first. The log
 * and the exception counts outlive a single test and are therefore cleared around each one.
 */
#include "kernel/sim/kx_sim.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kelvox.h"
#include "kernel/kx_exception.h"
#include "kernel/sim/kx_process.h"
#include "tests/support/capture_sink.h"
#include "tests/support/unique_temp_path.h"

using namespace Kelvox;

namespace {

std::vector<std::string>& RunLog() {
  static std::vector<std::string> log;
  return log;
}

// Logs its name and the time at every run.
class LogProcess : public TKxProcessBase {
 public:
  // Only the pointer to the tag is kept, so the tag must outlive the process; string literals do.
  explicit LogProcess(const char* tag, uint32_t extra = 0) : TKxProcessBase(kProcessOfModule | extra), tag_(tag) {}
  void Run() override { RunLog().push_back(std::string(tag_) + "@" + gKxSim->NowText()); }

 private:
  const char* tag_;
};

class SimTest : public ::testing::Test {
 protected:
  // Counted errors would make Run refuse to start, so the counts must be zero before a test
  // begins. The kernel member is already constructed here, so its text is cleared too.
  void SetUp() override {
    ClearExceptionCounts();
    RunLog().clear();
    KelvoxTest::ClearCaptured();
  }
  void TearDown() override { ClearExceptionCounts(); }

  // Brings the simulator to ready, as a reset after a load does.
  void MakeReady() {
    kernel.Reset(kResetStay, kReportNone, kResetThirdNone);
    // A failed ASSERT returns only from this helper, and the calling test would go on.
    ASSERT_EQ(gKxSim->run_state, kStateReady);
    KelvoxTest::ClearCaptured();
  }
  // Files the process directly, without Schedule. The block keeps a bare pointer, so p has to live
  // until the run is over.
  void At(uint64_t time, TKxProcessBase* p) { gKxSim->FindOrInsertBlock(time)->processes.insert(p); }

  TKelvox kernel{KelvoxTest::CaptureSink, true};
};

TEST_F(SimTest, RunWithoutDesignDoesNothing) {
  EXPECT_TRUE(kernel.Run());
  EXPECT_EQ(KelvoxTest::CapturedText(), "");
  EXPECT_EQ(gKxSim->run_state, kStateNoDesign);
}

TEST_F(SimTest, StepThroughEventsThenRunToTheEnd) {
  MakeReady();
  LogProcess p0("a"), p5("b"), p9("c");
  At(0, &p0);
  At(5, &p5);
  At(9, &p9);
  EXPECT_TRUE(kernel.Step());
  std::string out = KelvoxTest::CapturedText();
  EXPECT_EQ(out.rfind("simulator timescale 1 ns\nsimulation started\n", 0), 0u) << out;
  EXPECT_NE(out.find("0: simulation stopped\n"), std::string::npos);
  EXPECT_EQ(gKxSim->run_state, kStateStopped);
  // One step handles the earliest time in the queue and stops there, leaving times 5 and 9
  // waiting.
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"a@0"}));

  KelvoxTest::ClearCaptured();
  EXPECT_TRUE(kernel.Step());
  EXPECT_EQ(KelvoxTest::CapturedText(), "5: simulation stopped\n");
  EXPECT_EQ(RunLog().back(), "b@5");

  KelvoxTest::ClearCaptured();
  EXPECT_FALSE(kernel.Run());  // ends by its own request: the queue ran empty
  out = KelvoxTest::CapturedText();
  // The text begins with the finish line: the timescale and start lines belong to the first start
  // and are not repeated when a stopped run continues.
  EXPECT_EQ(out.rfind("\n9: simulation finished\n", 0), 0u) << out;
  EXPECT_EQ(RunLog().back(), "c@9");
  EXPECT_EQ(gKxSim->run_state, kStateFinished);
  EXPECT_EQ(gKxSim->Now(), 9u);
}

TEST_F(SimTest, SameTimeRunsOnceInAddressOrder) {
  MakeReady();
  // One array, so that address order is p, q, r.
  LogProcess procs[3] = {LogProcess("p"), LogProcess("q"), LogProcess("r")};
  At(3, &procs[2]);
  At(3, &procs[0]);
  // procs[2] is entered a second time, but the block holds a set, so it still runs once.
  At(3, &procs[2]);
  At(3, &procs[1]);
  kernel.Run();
  EXPECT_EQ(RunLog(), (std::vector<std::string>{"p@3", "q@3", "r@3"}));
}

TEST_F(SimTest, PauseReportKinds) {
  MakeReady();
  LogProcess p("a"), q("b");
  At(0, &p);
  At(1, &q);
  // The request is made before the run and kept for it: time 0 is still handled, then the run
  // stops with q waiting at time 1.
  kernel.Pause(kReportBrief);
  EXPECT_TRUE(kernel.Run());
  const std::string out = KelvoxTest::CapturedText();
  EXPECT_NE(out.find("0: simulation stopped\n\n// Kelvox: at simulation time 0\n"
                     "// Kelvox: simulation stopped by the user\n"),
            std::string::npos)
      << out;

  KelvoxTest::ClearCaptured();
  kernel.Pause(kReportElapsed);
  kernel.Step();
  EXPECT_NE(KelvoxTest::CapturedText().find("//  elapsed time = "), std::string::npos);
}

TEST_F(SimTest, StopAbortsUntilReset) {
  MakeReady();
  LogProcess p("a");
  At(0, &p);
  // Unlike a pause, a stop takes effect before the first time is handled, so p never runs. Further
  // runs change nothing until a reset brings the state back to ready.
  kernel.Stop();
  EXPECT_TRUE(kernel.Run());
  EXPECT_EQ(gKxSim->run_state, kStateAborted);
  EXPECT_TRUE(kernel.Run());
  EXPECT_TRUE(RunLog().empty());
  EXPECT_EQ(KelvoxTest::CapturedText(), "");
  EXPECT_TRUE(kernel.Reset(kResetStay, kReportBrief, kResetThirdNone));
  EXPECT_NE(KelvoxTest::CapturedText().find("// Kelvox: simulation reset by the user\n"), std::string::npos);
  EXPECT_EQ(gKxSim->run_state, kStateReady);
}

TEST_F(SimTest, ResetWithRestartRunsAtOnce) {
  // The reset itself starts the run, with no call to Run. The queue is empty, so it finishes at
  // time 0.
  kernel.Reset(kResetRestart, kReportNone, kResetThirdNone);
  const std::string out = KelvoxTest::CapturedText();
  EXPECT_NE(out.find("simulation started\n"), std::string::npos);
  EXPECT_NE(out.find("\n0: simulation finished\n"), std::string::npos);
  EXPECT_EQ(gKxSim->run_state, kStateFinished);
}

// A process whose run raises a fatal error: the loop leaves after the pass
// and finishes without a report.
class FatalProcess : public TKxProcessBase {
 public:
  FatalProcess() : TKxProcessBase(kProcessOfModule) {}
  void Run() override { kx_exception(kFatalProgrammingFault); }
};

TEST_F(SimTest, FatalErrorFinishesWithoutReport) {
  MakeReady();
  FatalProcess fatal;
  LogProcess later("later");
  At(0, &fatal);
  // With work still waiting at time 7, finishing at time 0 can only come from the fatal error and
  // not from an empty queue.
  At(7, &later);
  kernel.Run();
  const std::string out = KelvoxTest::CapturedText();
  EXPECT_NE(out.find("#simulation will be finished\n"), std::string::npos);
  EXPECT_NE(out.find("\n0: simulation finished\n"), std::string::npos);
  EXPECT_EQ(out.find("// Kelvox:"), std::string::npos);
  EXPECT_TRUE(RunLog().empty());
}

TEST_F(SimTest, RunRefusedWhileErrorsAreCounted) {
  MakeReady();
  kx_exception(kErrBitSelectNonVector);
  // Drops the text of the error itself, so that the refusal is all the next check sees.
  KelvoxTest::ClearCaptured();
  EXPECT_TRUE(kernel.Run());
  EXPECT_EQ(KelvoxTest::CapturedText(), "can't start simulation due to error(s) during design elaboration\n");
  EXPECT_EQ(gKxSim->run_state, kStateReady);
}

TEST_F(SimTest, HooksRunOnceUnlessAlwaysAndStatic) {
  MakeReady();
  auto* once = new LogProcess("once", kProcessExecAtEnd);
  LogProcess kept("kept", kProcessExecAtEnd | kProcessAlways);
  gKxSim->hooks[kHookEnd].insert(once);
  // once counts as dynamic through this set; its flags do not carry kProcessDynamic.
  gKxSim->dynamic_processes.insert(once);
  gKxSim->hooks[kHookEnd].insert(&kept);
  kernel.Run();
  std::vector<std::string> ran = RunLog();
  // The set is ordered by address, and the order of a heap object and a stack object is not fixed,
  // so the names are sorted before comparing.
  std::sort(ran.begin(), ran.end());
  EXPECT_EQ(ran, (std::vector<std::string>{"kept@0", "once@0"}));
  EXPECT_EQ(gKxSim->hooks[kHookEnd].count(&kept), 1u);
  // One entry remains and the line above shows it is kept, so once has been taken out after its
  // run.
  EXPECT_EQ(gKxSim->hooks[kHookEnd].size(), 1u);
}

// After a load and a reset, a run reports the dump's time scale and
// finishes at once at time 0; the histories are empty again.
TEST_F(SimTest, RunAfterLoadUsesTheDumpsTimeScale) {
  const std::string path = KelvoxTest::UniqueDumpPath("sim_timescale");
  std::FILE* f = std::fopen(path.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("$timescale 1 s $end\n$scope module top $end\n$var wire 1 ! a $end\n$upscope $end\n"
             "$enddefinitions $end\n#0\n0!\n#7\n1!\n",
             f);
  std::fclose(f);
  ASSERT_EQ(kernel.LoadVcd(path.c_str()), 0);
  // The file can go as soon as it is loaded; the reset and the run below work without it.
  std::remove(path.c_str());
  // Loading leaves the time at the dump's last time mark, #7, and the reset takes it back to 0.
  EXPECT_EQ(gKxSim->Now(), 7u);
  kernel.Reset(kResetStay, kReportNone, kResetThirdNone);
  EXPECT_EQ(gKxSim->Now(), 0u);
  KelvoxTest::ClearCaptured();
  kernel.Run();
  const std::string out = KelvoxTest::CapturedText();
  EXPECT_EQ(out.rfind("simulator timescale 1 s\nsimulation started\n", 0), 0u) << out;
  EXPECT_NE(out.find("\n0: simulation finished\n"), std::string::npos);
  EXPECT_EQ(gKxSim->run_state, kStateFinished);
  TKxVar* a = kernel.FindVar("top.a");
  ASSERT_NE(a, nullptr);
  // The variable itself survives the reset, but its recorded change to 1 at time 7 does not.
  EXPECT_EQ(gKxSim->dump_control.ValueAt(a, 7), nullptr);
}

}  // namespace
