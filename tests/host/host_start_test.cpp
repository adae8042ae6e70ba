/*
 * Starts and stops the host on the fake window and checks what each step leaves behind. A start
 * hands the host's table to form_open and takes the window's callbacks in return; a stop closes
 * the window, empties the callback sets and makes a new start possible. Effects are read from the
 * shared window log, which is why it is reset before each test.
 */
#include <gtest/gtest.h>

#include "host/kx_host.h"
#include "host/kx_host_requests.h"
#include "kernel/kelvox.h"
#include "tests/host/fake_window.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// The host and the log outlive a single test, so both are put back around each one. TearDown also
// runs after tests that stopped the host themselves or never got one, so HostStop must accept
// having nothing to stop.
class HostStartTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetWindowLog(); }
  void TearDown() override { HostStop(); }
};

TEST_F(HostStartTest, StartWithoutWorkerSendsOneStatusAndRegistersTheWindow) {
  TKelvoxThread* host = HostStart(false, FakeWindow());
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->kernel, nullptr);
  EXPECT_EQ(HostWorker(), nullptr);
  EXPECT_EQ(Statuses(), std::vector<unsigned>{0x40010000u});
  EXPECT_EQ(WindowLog().opens, 1);
  // The window's callbacks are in the sets already.
  EXPECT_FALSE(AddTextSink(FakeConsoleText));
  // A sink that is already registered is refused with false, which shows that the start has added
  // it.
  EXPECT_FALSE(AddStatusSink(FakeStatus));
  EXPECT_FALSE(AddAfterLoadSink(FakeAfterLoad));
  // Kernel text reaches the console within the call, re-flowed by lines.
  host->kernel->Print("first ");
  // Text without a line end is held back; the newline in the next Print releases the whole line.
  EXPECT_EQ(ConsoleText(), "");
  host->kernel->Print("line\n");
  EXPECT_EQ(ConsoleText(), "first line\n");
  EXPECT_EQ(WindowLog().after_loads, 0);  // the host never calls it
}

TEST_F(HostStartTest, SecondStartIsRefusedAndStopEmptiesEverything) {
  ASSERT_NE(HostStart(false, FakeWindow()), nullptr);
  EXPECT_EQ(HostStart(false, FakeWindow()), nullptr);
  HostStop();
  EXPECT_EQ(Host(), nullptr);
  // One close for one open: the refused second start has not closed the running host's window.
  EXPECT_EQ(WindowLog().closes, 1);
  // The sets are empty again: registering succeeds.
  EXPECT_TRUE(AddTextSink(FakeConsoleText));
  // Takes out the sink added just above, so that the next start finds the sets empty.
  ClearCallbackSets();
  // A fresh start works after a stop.
  EXPECT_NE(HostStart(false, FakeWindow()), nullptr);
}

TEST_F(HostStartTest, WindowThatDoesNotOpenFailsTheStart) {
  THostWindow window = FakeWindow();
  window.form_open = [](const THostOps*) -> const TFormOps* { return nullptr; };
  EXPECT_EQ(HostStart(false, window), nullptr);
  EXPECT_EQ(Host(), nullptr);
  // A failed start sends no status word, and a window with nothing filled in is refused the same
  // way.
  EXPECT_TRUE(Statuses().empty());
  EXPECT_EQ(HostStart(false, THostWindow{}), nullptr);
}

TEST_F(HostStartTest, FormOpenReceivesTheHostTable) {
  // Static, so that the lambda can write to it without a capture.
  static const THostOps* seen = nullptr;
  THostWindow window = FakeWindow();
  window.form_open = [](const THostOps* ops) {
    seen = ops;
    return &kFakeFormOps;
  };
  ASSERT_NE(HostStart(false, window), nullptr);
  ASSERT_EQ(seen, &HostOps());
  EXPECT_EQ(seen->Query, HostQuery);
  EXPECT_EQ(seen->Command, HostCommand);
  EXPECT_EQ(seen->QueryReal, HostQueryReal);
  EXPECT_EQ(seen->ArrayElements, HostArrayElements);
  EXPECT_EQ(seen->ArrayIndexList, HostArrayIndexList);
}

TEST_F(HostStartTest, UnknownCodesAndRequestsWithoutTheirObject) {
  ASSERT_NE(HostStart(false, FakeWindow()), nullptr);
  const THostOps& ops = HostOps();
  THostRequest request;
  EXPECT_EQ(ops.Query(99, &request), 0);
  EXPECT_EQ(ops.Command(99, &request), -1);
  EXPECT_EQ(ops.QueryReal(99, &request), -1.0L);
  // Run control with an unknown sub-code, and run commands without a
  // worker, do nothing and answer 0.
  for (int sub_code : {4, 1, 2, 16, 128, 256}) {
    request.code = sub_code;
    EXPECT_EQ(ops.Command(kCommandRunControl, &request), 0) << sub_code;
  }
  // None of these sub-codes reached the window: no terminate, and still only the status word of
  // the start.
  EXPECT_EQ(WindowLog().terminates, 0);
  EXPECT_EQ(Statuses().size(), 1u);
  // No array reaches the viewer: empty host-owned lists, ranges refused.
  const std::vector<TKxData*>* elements = ops.ArrayElements(nullptr, 16);
  ASSERT_NE(elements, nullptr);
  EXPECT_TRUE(elements->empty());
  const std::vector<int>* indices = ops.ArrayIndexList(nullptr, 0);
  ASSERT_NE(indices, nullptr);
  EXPECT_TRUE(indices->empty());
  request.text = "(0,3)";
  // Only the low byte is tested: nonzero there means the ranges were refused.
  EXPECT_NE(ops.Command(kCommandArrayRanges, &request) & 0xFF, 0);
  // A request record that is missing is answered like an unknown code.
  EXPECT_EQ(ops.Query(kQueryFindVar, nullptr), 0);
  EXPECT_EQ(ops.Command(kCommandLoadVcd, nullptr), -1);
}

TEST_F(HostStartTest, ExitCommandAsksTheApplicationToTerminate) {
  ASSERT_NE(HostStart(false, FakeWindow()), nullptr);
  THostRequest request;
  request.code = kRunControlExit;
  // Unlike the run commands, exit needs no worker, and terminate has been called by the time
  // Command returns.
  EXPECT_EQ(HostOps().Command(kCommandRunControl, &request), 0);
  EXPECT_EQ(WindowLog().terminates, 1);
}

TEST_F(HostStartTest, RequestsAfterStopAnswerNothing) {
  ASSERT_NE(HostStart(false, FakeWindow()), nullptr);
  HostStop();
  THostRequest request;
  request.text = "x.vcd";
  // The table can still be called after a stop; its answers are those given for unknown codes.
  EXPECT_EQ(HostOps().Command(kCommandLoadVcd, &request), -1);
  EXPECT_EQ(HostOps().Query(kQueryFindVar, &request), 0);
  EXPECT_EQ(HostOps().QueryReal(kQueryRealFetch, &request), -1.0L);
}

}  // namespace
