#include "host/kx_host_requests.h"

#include "host/kx_host.h"
#include "host/kx_worker.h"
#include "kernel/kelvox.h"

namespace Kelvox {

namespace {

TKelvox* Kernel() {
  TKelvoxThread* host = Host();
  return host ? host->kernel : nullptr;
}

int RunControl(int sub_code) {
  TKelvoxThreadReal* worker = HostWorker();
  switch (sub_code) {
    case kRunControlRun:
      if (worker) worker->Start();
      break;
    case kRunControlStep:
      if (worker) worker->Step();
      break;
    case kRunControlPause:
      if (worker) worker->Pause();
      break;
    case kRunControlAbort:
      if (worker) worker->Abort();
      break;
    case kRunControlReset:
      if (worker) worker->Reset(0, 0, 0);
      break;
    case kRunControlExit:
      if (worker) worker->Pause();
      HostRequestTerminate();
      break;
    default:
      break;
  }
  return 0;
}

}  // namespace

intptr_t HostQuery(int code, THostRequest* request) {
  TKelvox* kernel = Kernel();
  if (!kernel || !request) return 0;
  switch (code) {
    case kQueryFindVar:
      return reinterpret_cast<intptr_t>(kernel->FindVar(request->text));
    default:
      return 0;
  }
}

int HostCommand(int code, THostRequest* request) {
  TKelvox* kernel = Kernel();
  if (!kernel || !request) return -1;
  switch (code) {
    case kCommandRunControl:
      return RunControl(request->code);
    case kCommandPrecision:
      return kernel->QueryState(4);
    case kCommandArrayRanges:
      return 1;  // no VCD declaration makes an array, so there are no ranges to set
    case kCommandConsoleLine:
      return kernel->ExecuteCommand(request->text);
    case kCommandLoadVcd:
      return kernel->LoadVcd(request->text);
    default:
      return -1;
  }
}

long double HostQueryReal(int code, THostRequest* request) {
  TKelvox* kernel = Kernel();
  if (!kernel || !request) return -1.0L;
  switch (code) {
    default:
      return -1.0L;
  }
}

// The kernel keeps no array storage that a VCD file can reach, so both
// lists are always the host's own empty ones.
const std::vector<TKxData*>* HostArrayElements(TKxVar* /*array*/, int /*selection*/) {
  static const std::vector<TKxData*> none;
  return &none;
}

const std::vector<int>* HostArrayIndexList(TKxVar* /*array*/, int /*key*/) {
  static const std::vector<int> none;
  return &none;
}

}  // namespace Kelvox
