// The simulation host: owns the kernel facade, the optional worker thread
// and the window's callbacks, and gives the window its operation table.
#pragma once

#include <functional>

#include "host/kx_callback_sets.h"
#include "host/kx_host_protocol.h"
#include "host/kx_thread.h"

namespace Kelvox {

class TKelvox;
class TKelvoxThreadReal;

// What the window side gives the host. The host never includes the window
// toolkit; these functions are its only way to the window.
struct THostWindow {
  // Creates the window once, keeps the host table and returns the window's
  // callback table; null when the window cannot be opened.
  std::function<const TFormOps*(const THostOps* host)> form_open;
  // Destroys the window if it exists.
  std::function<void()> form_close;
  // Runs a function on the window's thread (see TKxWindowPost); only the
  // worker uses it. Empty: run at once.
  TKxWindowPost post;
  // Asks the application to terminate (the exit command).
  std::function<void()> terminate;
};

// The host object: one instance between HostStart and HostStop.
class TKelvoxThread {
 public:
  TKelvox* kernel = nullptr;
};

// Starts the host: fills the host table, opens the window, creates the host
// object (and with with_worker the suspended worker), constructs the facade
// with the host's kernel sink in wrap mode, registers the window's three
// callbacks and sends the status 0x40010000. Null when a step fails or a
// host is already running.
TKelvoxThread* HostStart(bool with_worker, THostWindow window);
// Closes the window, empties the callback sets, pauses and destroys the
// worker, destroys the facade and forgets the host object.
void HostStop();

// The running host object, or null.
TKelvoxThread* Host();
// The worker, or null when the host runs without one.
TKelvoxThreadReal* HostWorker();
// The host's operation table.
const THostOps& HostOps();

// The message sink the facade writes all kernel text to.
void HostKernelSink(const char* text);
// Asks the application to terminate through the window side.
void HostRequestTerminate();

}  // namespace Kelvox
