/*
 * Runs the kernel on a worker thread, one Run or Step at a time. Execute reports busy, calls the
 * kernel, reports the run state it reached and suspends until Start or Step resumes it.
 * Notifications go through Synchronize, so the worker waits until the sinks have returned.
 */
#include "host/kx_worker.h"

#include "host/kx_callback_sets.h"
#include "host/kx_host_protocol.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

TKelvoxThreadReal::TKelvoxThreadReal(TKelvox* kernel, TKxWindowPost post)
    : TKxThread(std::move(post)), kernel_(kernel) {}

TKelvoxThreadReal::~TKelvoxThreadReal() { Finish(); }

void TKelvoxThreadReal::NotifyText(const char* text) {
  message = text;
  Synchronize([text] { CallTextSinks(text); });
}

void TKelvoxThreadReal::NotifyStatus(unsigned flags) {
  state = flags;
  Synchronize([flags] { CallStatusSinks(flags); });
}

void TKelvoxThreadReal::Execute() {
  try {
    while (!Terminated()) {
      NotifyStatus(kStatusBusy);
      if (step) {
        kernel_->Step();
      } else {
        kernel_->Run();
      }
      NotifyStatus(static_cast<unsigned>(kernel_->QueryState(kQueryStateRunState)));
      Suspend();
    }
  } catch (...) {
    NotifyText(kThreadError);
    Reset(kResetStay, kReportNone, kResetThirdNone);
  }
  NotifyStatus(kStatusClosing);
}

bool TKelvoxThreadReal::Resume(bool as_step, const char* busy_message) {
  // Stored before the worker wakes, so that the pass it resumes reads the new mode.
  step = as_step;
  if (Suspended()) {
    TKxThread::Resume();
    return false;
  }
  NotifyText(busy_message);
  return true;
}

bool TKelvoxThreadReal::Start() { return Resume(false, kStartAlreadyRunning); }

bool TKelvoxThreadReal::Step() { return Resume(true, kStepAlreadyRunning); }

int TKelvoxThreadReal::Pause() {
  kernel_->Pause(kReportNone);
  return 0;
}

bool TKelvoxThreadReal::Reset(int restart, int report_kind, int third) {
  // Pause requests a stop without waiting for it, so the state is tested again: a worker still
  // running leads to the message and true.
  if (!Suspended()) Pause();
  if (Suspended()) {
    kernel_->Reset(restart, report_kind, third);
    NotifyStatus(static_cast<unsigned>(kernel_->QueryState(kQueryStateRunState)));
    return false;
  }
  NotifyText(kCantReset);
  return true;
}

int TKelvoxThreadReal::Abort() {
  if (Suspended()) return 0;
  kernel_->Stop();
  Pause();
  return 0;
}

}  // namespace Kelvox
