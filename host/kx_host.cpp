#include "host/kx_host.h"

#include <memory>
#include <new>

#include "console/kx_debugger.h"
#include "host/kx_host_requests.h"
#include "host/kx_worker.h"
#include "kernel/kelvox.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

struct THostState {
  THostWindow window;
  const TFormOps* form = nullptr;
  std::unique_ptr<TKelvoxThread> host;
  std::unique_ptr<TKelvoxThreadReal> worker;
  std::unique_ptr<TKelvox> kernel;
};

THostState& State() {
  // The output first: a host still running at exit destroys its facade,
  // which writes through the output, so the output must outlive it.
  static TKxOutput& output = KxOutput();
  static THostState state;
  (void)output;
  return state;
}

const THostOps kHostOps = {HostQuery, HostCommand, HostQueryReal, HostArrayElements, HostArrayIndexList};

// Empties the callback sets, then ends the worker, the facade and the
// host object, in this order; also undoes a start that failed half way.
void Teardown(THostState& state) {
  ClearCallbackSets();
  if (state.worker && !state.worker->Suspended()) state.worker->Pause();
  state.worker.reset();
  state.kernel.reset();
  state.host.reset();
  state.form = nullptr;
  state.window = {};
}

}  // namespace

TKelvoxThread* HostStart(bool with_worker, THostWindow window) {
  THostState& state = State();
  if (state.host) return nullptr;
  InstallConsoleInterpreter();
  state.window = std::move(window);
  state.form = state.window.form_open ? state.window.form_open(&kHostOps) : nullptr;
  if (!state.form) {
    state.window = {};
    return nullptr;
  }
  state.host.reset(new (std::nothrow) TKelvoxThread);
  if (!state.host) {
    HostStop();
    return nullptr;
  }
  state.kernel = std::make_unique<TKelvox>(HostKernelSink, true);
  if (!gKxSim) {  // the facade could not allocate its simulator
    HostStop();
    return nullptr;
  }
  if (with_worker) state.worker = std::make_unique<TKelvoxThreadReal>(state.kernel.get(), state.window.post);
  state.host->kernel = state.kernel.get();
  AddTextSink(state.form->ConsoleText);
  AddStatusSink(state.form->Status);
  AddAfterLoadSink(state.form->AfterLoad);
  if (state.form->Status) state.form->Status(kStatusVcdNoDesign);
  return state.host.get();
}

void HostStop() {
  THostState& state = State();
  if (state.window.form_close) state.window.form_close();
  Teardown(state);
}

TKelvoxThread* Host() { return State().host.get(); }

TKelvoxThreadReal* HostWorker() { return State().worker.get(); }

const THostOps& HostOps() { return kHostOps; }

void HostKernelSink(const char* text) {
  if (TKelvoxThreadReal* worker = HostWorker()) {
    worker->NotifyText(text);
  } else {
    CallTextSinks(text);
  }
}

void HostRequestTerminate() {
  if (State().window.terminate) State().window.terminate();
}

}  // namespace Kelvox
