// TKelvoxThreadReal: the host's optional worker thread. It runs the
// scheduler one Run or Step at a time and suspends itself in between; every
// notification to the window is a synchronous call on the window's thread.
#pragma once

#include <atomic>

#include "host/kx_thread.h"

namespace Kelvox {

class TKelvox;

// Texts the worker hands to the text sinks.
inline constexpr const char* kStartAlreadyRunning = "Start: simulator is already running";
inline constexpr const char* kStepAlreadyRunning = "Step: simulator is already running";
inline constexpr const char* kCantReset = "Reset(): can't reset simulator";
inline constexpr const char* kThreadError = "error in thread execution";

class TKelvoxThreadReal : public TKxThread {
 public:
  TKelvoxThreadReal(TKelvox* kernel, TKxWindowPost post);
  ~TKelvoxThreadReal() override;

  // Run (Start) or step (Step): false when the suspended worker was
  // resumed, true (with the "already running" message) when it was busy.
  bool Start();
  bool Step();
  // A stop request without report; a run ends at the end of its time step.
  int Pause();
  // Resets the simulator once the worker is suspended: false on success;
  // true with "Reset(): can't reset simulator" while a run goes on.
  bool Reset(int restart, int report_kind, int third);
  // Aborts a run in progress; nothing when suspended.
  int Abort();

  // The text and status notifiers: the message or state to the sinks, on
  // the window's thread.
  void NotifyText(const char* text);
  void NotifyStatus(unsigned flags);

  // Written by the window's thread and read by the worker, hence atomic.
  std::atomic<bool> step{false};
  std::atomic<const char*> message{nullptr};
  std::atomic<unsigned> state{0};

 protected:
  void Execute() override;

 private:
  bool Resume(bool as_step, const char* busy_message);

  TKelvox* kernel_;
};

}  // namespace Kelvox
