/*
 * Checks how raised codes are counted, printed and silenced, and how a fatal one finishes the
 * simulation. The tests raise codes through kx_exception or ReportFault, then compare the exact
 * text gathered by the capture sink, the counts and the state left in gKxSim. Counts and captured
 * text are reached through free functions, not through the kernel, so the fixture clears them
 * around each test that uses it.
 */
#include "kernel/kx_exception.h"

#include <gtest/gtest.h>

#include "kernel/design/kx_module.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/sim/kx_user_process.h"
#include "tests/support/capture_sink.h"

using namespace Kelvox;

namespace {

class ExceptionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearExceptionCounts();
    KelvoxTest::ClearCaptured();
  }
  void TearDown() override {
    // The test body's local processes are gone by now, so the pointer must not outlive them into
    // the kernel's destruction.
    gRunningProcess = nullptr;
    ClearExceptionCounts();
  }
  TKelvox kernel{KelvoxTest::CaptureSink, true};
};

TEST_F(ExceptionTest, ThreeTimesThenSilent) {
  const char* header = "#error(82002011h):\n-#internal process\n";
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(kx_exception(kErrBitSelectNonVector));
  EXPECT_TRUE(kx_exception(kErrBitSelectNonVector));
  const std::string after_three = KelvoxTest::CapturedText();
  EXPECT_EQ(after_three, std::string(header) + header + header +
                             "** this exception has occurred 3 times and will not be displayed again**\n");
  // The fourth call returns false and prints nothing, yet it still counts, hence 4 occurrences
  // below.
  EXPECT_FALSE(kx_exception(kErrBitSelectNonVector));
  EXPECT_EQ(KelvoxTest::CapturedText(), after_three);
  EXPECT_EQ(ExceptionOccurrences(kErrBitSelectNonVector), 4u);
}

// A report's two detail lines follow its header while it is told, a
// consequence may be left out, and the texts are never formats.
TEST_F(ExceptionTest, ReportFaultPrintsTheDetailLinesWhileTheCodeIsTold) {
  const std::string header = "#error(82002011h):\n-#internal process\n";
  // The %s must come out literally, which shows that the text is not used as a format.
  ReportFault(kErrBitSelectNonVector, "bit select of %s", "ignored");
  EXPECT_EQ(KelvoxTest::CapturedText(), header + " #bit select of %s\n ##ignored\n");
  KelvoxTest::ClearCaptured();
  ReportFault(kErrBitSelectNonVector, "no consequence");
  EXPECT_EQ(KelvoxTest::CapturedText(), header + " #no consequence\n");
  // The third report uses up the last telling, so the next one must leave the cleared capture
  // empty.
  ReportFault(kErrBitSelectNonVector, "third", "ignored");
  KelvoxTest::ClearCaptured();
  ReportFault(kErrBitSelectNonVector, "silenced", "ignored");
  EXPECT_EQ(KelvoxTest::CapturedText(), "");
}

TEST_F(ExceptionTest, FatalStopsSimulationUntilSilenced) {
  EXPECT_TRUE(kx_exception(kFatalCantAllocate));
  EXPECT_EQ(KelvoxTest::CapturedText(),
            "#error(A200E000h):\n-#internal process\n#simulation will be finished\n");
  EXPECT_EQ(gKxSim->run_state, kStateFinished);
  EXPECT_EQ(gKxSim->finish_report_kind, 9);
  EXPECT_EQ(gKxSim->external_request, kRequestFinish);
  EXPECT_EQ(gKxSim->stop_request, 1);

  // Calls two and three use up the tellings. The state is then set back by hand, so that any
  // effect of the fourth call would show.
  kx_exception(kFatalCantAllocate);
  kx_exception(kFatalCantAllocate);
  gKxSim->run_state = kStateReady;
  gKxSim->stop_request = 0;
  EXPECT_FALSE(kx_exception(kFatalCantAllocate));
  EXPECT_EQ(gKxSim->run_state, kStateReady);
  EXPECT_EQ(gKxSim->stop_request, 0);
}

TEST_F(ExceptionTest, InvalidCodeIsReportedAndMadeFatal) {
  EXPECT_TRUE(kx_exception(0x00001234));
  EXPECT_EQ(KelvoxTest::CapturedText(),
            "#warning(4200E020h):\n-#internal process\n"
            " #invalid argument to kx_exception(), 1234h\n -#assumed fatal error\n"
            "-#internal process\n#simulation will be finished\n");
  // One call leaves two distinct codes counted as warnings and none as an error, although the
  // simulation is finished.
  EXPECT_EQ(WarningCodeCount(), 2u);
  EXPECT_EQ(ErrorCodeCount(), 0u);
  EXPECT_EQ(gKxSim->run_state, kStateFinished);
}

TEST_F(ExceptionTest, InvalidCodeStaysUnchangedOnceItsReportIsSilenced) {
  // With its own report silenced, the invalid code 42h is no longer made fatal: only the location
  // line appears and the run state stays as it was.
  for (int i = 0; i < 3; ++i) kx_exception(kInvalidExceptionCode);
  KelvoxTest::ClearCaptured();
  EXPECT_TRUE(kx_exception(0x00000042));
  EXPECT_EQ(KelvoxTest::CapturedText(), "-#internal process\n");
  EXPECT_EQ(gKxSim->run_state, kStateNoDesign);
}

TEST_F(ExceptionTest, LocationOfRunningProcess) {
  auto* module = new TKxModule("u1");  // the module tree owns it
  gKxSim->top_module->EndModule();
  TKxProcess named("clockgen", 0);
  named.module = module;
  TKxProcess unnamed(nullptr, 0);
  unnamed.module = nullptr;
  // Not a TKxProcess, so its report has a header but no location line.
  TKxProcessBase detached;

  gRunningProcess = &named;
  // A different code for each process keeps every count at one; a third raise of the same code
  // would add the closing line about silencing.
  kx_exception(0x42002033);
  gRunningProcess = &unnamed;
  kx_exception(0x42002034);
  gRunningProcess = &detached;
  kx_exception(0x42002035);
  EXPECT_EQ(KelvoxTest::CapturedText(),
            "#warning(42002033h):\n-#u1.clockgen\n"
            "#warning(42002034h):\n-#(unknown module).(unnamed process)\n"
            "#warning(42002035h):\n");
}

TEST_F(ExceptionTest, CountsSeenThroughQueryState) {
  kx_exception(kErrBitSelectNonVector);
  kx_exception(kErrBitSelectNonVector);
  kx_exception(kErrBitSelectNonVector);
  kx_exception(kFatalStringToNumber);
  kx_exception(kWarnNonDecimalCharacter);
  // Codes are counted, not occurrences: three raises of one error and one fatal give 2.
  EXPECT_EQ(kernel.QueryState(kQueryStateErrorCodes), 2);
  EXPECT_EQ(kernel.QueryState(kQueryStateWarningCodes), 1);
}

// A plain TEST, without the fixture, so no kernel exists and gKxSim is null. The call must return
// false and count nothing.
TEST(ExceptionWithoutSimulator, DoesNothing) {
  ClearExceptionCounts();
  ASSERT_EQ(gKxSim, nullptr);
  EXPECT_FALSE(kx_exception(kErrBitSelectNonVector));
  EXPECT_EQ(ErrorCodeCount(), 0u);
}

}  // namespace
