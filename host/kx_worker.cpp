#include "host/kx_worker.h"

#include "host/kx_callback_sets.h"
#include "host/kx_host_protocol.h"
#include "kernel/kelvox.h"

namespace Kelvox {

namespace {

inline constexpr int kQueryRunState = static_cast<int>(0xFF000000u);

}  // namespace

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
      NotifyStatus(static_cast<unsigned>(kernel_->QueryState(kQueryRunState)));
      Suspend();
    }
  } catch (...) {
    NotifyText(kThreadError);
    Reset(0, 0, 0);
  }
  NotifyStatus(kStatusClosing);
}

bool TKelvoxThreadReal::Resume(bool as_step, const char* busy_message) {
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
  kernel_->Pause(0);
  return 0;
}

bool TKelvoxThreadReal::Reset(int a, int b, int c) {
  if (!Suspended()) Pause();
  if (Suspended()) {
    kernel_->Reset(a, b, c);
    NotifyStatus(static_cast<unsigned>(kernel_->QueryState(kQueryRunState)));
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
