/*
 * Drives the simulation worker thread through a fake window that records each status notification
 * and the console text. The fixtures start a host, and the tests then order runs, steps, resets
 * and aborts, directly or as host commands, and read back the recorded statuses. Since the worker
 * runs on a thread of its own, a test must either wait for it to go idle or hold it inside its
 * busy notification before it checks anything. A second fixture queues the notifications instead,
 * so the worker advances only while the test pumps the queue.
 */
#include <gtest/gtest.h>

#include "host/kx_host.h"
#include "host/kx_worker.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"
#include "tests/host/fake_window.h"

using namespace Kelvox;
using namespace KelvoxTest;

namespace {

// Each test gets a host of its own, and the window log is emptied before the start so that the
// first recorded status comes from this host.
class WorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLog();
    host_ = HostStart(true, FakeWindow());
    ASSERT_NE(host_, nullptr);
    worker_ = HostWorker();
    ASSERT_NE(worker_, nullptr);
  }
  void TearDown() override {
    // The hold is lifted first because a test may have left the worker inside its notification
    // after a failed assertion, and HostStop() has to be able to end it.
    SetHoldBusy(false);
    HostStop();
  }

  // Starts a run and keeps the worker inside its "busy" notification, so
  // that the run is reliably in progress until Release().
  void StartHeld() {
    // The hold has to be in place before Start(), or a short run could be over before the caller
    // looks. Start() returns false when it accepts the run and true when it drops it.
    SetHoldBusy(true);
    ASSERT_FALSE(worker_->Start());
    WaitForStatus(kStatusBusy);
  }
  void Release() {
    SetHoldBusy(false);
    worker_->WaitIdle();
  }
  // Cast to unsigned so that the kernel's run state can be compared directly with the recorded
  // statuses.
  unsigned RunState() const { return static_cast<unsigned>(host_->kernel->QueryState(kQueryStateRunState)); }

  TKelvoxThread* host_ = nullptr;
  TKelvoxThreadReal* worker_ = nullptr;
};

TEST_F(WorkerTest, CreatedSuspendedAndRunsOnePassPerStart) {
  EXPECT_TRUE(worker_->Suspended());
  EXPECT_EQ(Statuses(), std::vector<unsigned>{0x40010000u});
  // The first pass uses Start() and the second Step(); both must run exactly one pass and suspend
  // again.
  for (int pass = 1; pass <= 2; ++pass) {
    EXPECT_FALSE(pass == 1 ? worker_->Start() : worker_->Step());
    worker_->WaitIdle();
  }
  EXPECT_TRUE(worker_->step);
  // One status from the start of the host, then a busy status and a final run state for each of
  // the two passes, five in all. RunState() is read after both passes, so they must have ended in
  // the same state.
  EXPECT_EQ(Statuses(), (std::vector<unsigned>{0x40010000u, kStatusBusy, RunState(), kStatusBusy, RunState()}));
  EXPECT_EQ(ConsoleText(), "");
}

TEST_F(WorkerTest, RunOrStepWhileRunningIsDropped) {
  StartHeld();
  EXPECT_TRUE(worker_->Start());
  EXPECT_TRUE(worker_->Step());
  EXPECT_EQ(ConsoleText(), std::string(kStartAlreadyRunning) + kStepAlreadyRunning);
  Release();
  EXPECT_EQ(Statuses().size(), 3u);  // one run only
}

TEST_F(WorkerTest, ResetWaitsForTheRunToStop) {
  StartHeld();
  EXPECT_TRUE(worker_->Reset(kResetStay, kReportNone, kResetThirdNone));
  EXPECT_EQ(ConsoleText(), kCantReset);
  Release();
  // Counted after Release(), when the statuses of the held run are already in, so the accepted
  // reset must add exactly one more.
  const std::size_t before = Statuses().size();
  EXPECT_FALSE(worker_->Reset(kResetStay, kReportNone, kResetThirdNone));
  ASSERT_EQ(Statuses().size(), before + 1);
  EXPECT_EQ(Statuses().back(), RunState());
}

TEST_F(WorkerTest, AbortStopsARunAndIgnoresAnIdleWorker) {
  const unsigned idle_state = RunState();
  // Abort() returns 0 whether or not there was a run to stop, so only the run state shows the
  // difference.
  EXPECT_EQ(worker_->Abort(), 0);
  EXPECT_EQ(RunState(), idle_state);  // nothing happened
  StartHeld();
  EXPECT_EQ(worker_->Abort(), 0);
  Release();
  EXPECT_EQ(RunState(), kStateAborted);
  EXPECT_EQ(Statuses().back(), kStateAborted);
}

TEST_F(WorkerTest, ExceptionInARunEndsTheWorker) {
  {
    // The worker's thread also uses the log, hence the lock around setting the flag.
    std::lock_guard<std::mutex> lock(WindowLog().mutex);
    WindowLog().throw_on_busy = true;
  }
  EXPECT_FALSE(worker_->Start());
  worker_->WaitIdle();
  EXPECT_TRUE(worker_->Ended());
  EXPECT_EQ(ConsoleText(), std::string(kThreadError) + kCantReset);
  EXPECT_EQ(Statuses().back(), kStatusClosing);
  // The ended worker answers like a busy one.
  EXPECT_TRUE(worker_->Start());
}

TEST_F(WorkerTest, RunControlCommandsReachTheWorker) {
  THostRequest request;
  request.code = kRunControlRun;
  SetHoldBusy(true);
  // Command() returns 0 even for the step and the reset that the busy worker refuses; the refusals
  // show only in the console text.
  EXPECT_EQ(HostOps().Command(kCommandRunControl, &request), 0);
  WaitForStatus(kStatusBusy);
  request.code = kRunControlStep;
  EXPECT_EQ(HostOps().Command(kCommandRunControl, &request), 0);
  request.code = kRunControlReset;
  EXPECT_EQ(HostOps().Command(kCommandRunControl, &request), 0);
  EXPECT_EQ(ConsoleText(), std::string(kStepAlreadyRunning) + kCantReset);
  request.code = kRunControlExit;
  EXPECT_EQ(HostOps().Command(kCommandRunControl, &request), 0);
  EXPECT_EQ(WindowLog().terminates, 1);
  Release();
}

TEST_F(WorkerTest, KernelTextFromTheWorkerReachesTheConsole) {
  host_->kernel->Print("from the window's thread\n");
  EXPECT_EQ(ConsoleText(), "from the window's thread\n");
}

// With a window that queues calls for its event loop, the worker waits for
// each notification until the loop runs it.
class QueuedWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetWindowLog();
    ASSERT_NE(HostStart(true, FakeWindow(TPost::kQueued)), nullptr);
  }
  void TearDown() override { HostStop(); }
};

TEST_F(QueuedWorkerTest, NotificationsRunWhenTheWindowPumps) {
  TKelvoxThreadReal* worker = HostWorker();
  ASSERT_FALSE(worker->Start());
  {
    // A filled queue means the worker has posted its busy notification and is now waiting for it
    // to run.
    std::unique_lock<std::mutex> lock(WindowLog().mutex);
    WindowLog().changed.wait(lock, [] { return !WindowLog().queue.empty(); });
  }
  EXPECT_EQ(Statuses().size(), 1u);  // posted, not yet run
  EXPECT_FALSE(worker->Suspended());
  while (!worker->Suspended()) PumpWindowQueue();
  // One more pump covers a call still queued when the worker was seen suspended, so the count
  // below is not taken too early.
  PumpWindowQueue();
  EXPECT_EQ(Statuses().size(), 3u);
  EXPECT_EQ(Statuses()[1], kStatusBusy);
}

TEST_F(QueuedWorkerTest, StopWhileTheWorkerWaitsForTheWindowDoesNotHang) {
  ASSERT_FALSE(HostWorker()->Start());
  {
    std::unique_lock<std::mutex> lock(WindowLog().mutex);
    WindowLog().changed.wait(lock, [] { return !WindowLog().queue.empty(); });
  }
  // The worker is blocked on a call that nobody will run, so HostStop() must release it by itself;
  // if it only joined the thread, the test would hang here.
  HostStop();  // the window's loop never ran the posted call
  EXPECT_EQ(HostWorker(), nullptr);
  // The loop runs the stale call after the worker is gone: nothing happens.
  PumpWindowQueue();
  EXPECT_EQ(Statuses().size(), 1u);
}

}  // namespace
