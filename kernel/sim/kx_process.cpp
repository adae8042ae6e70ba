/*
 * Ties a process to its module's linked list and to the simulator's sets for as long as it lives.
 * The constructor only picks the module; the process is listed once JoinModule is called.
 * Scheduling ends in File, which marks the process and passes it to the simulator, and the
 * destructor undoes both ties.
 */
#include "kernel/sim/kx_process.h"

#include <string>

#include "kernel/design/kx_module.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_link.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

TKxProcessBase* gRunningProcess = nullptr;

namespace {

// The module a new process belongs to: the running process's, or the
// module under construction.
TKxModule* ModuleForNewProcess() {
  if (gRunningProcess) {
    if (!gRunningProcess->module)
      ReportFault(kFatalProcessData, "fault in dynamic process data structure",
                  "simulation result not reliable");
    return gRunningProcess->module;
  }
  TKelvoxModule* top = TopModule();
  return top ? top->under_construction : nullptr;
}

}  // namespace

TKxProcessBase::TKxProcessBase(uint32_t f) : flags(f ? f : 1), module(ModuleForNewProcess()) {}

TKxProcessBase::~TKxProcessBase() {
  LeaveModule();
  if (gKxSim) gKxSim->ForgetProcess(this);
}

void TKxProcessBase::JoinModule() {
  if (!module || listed_in_) return;
  // Walking the links rather than the nodes lets an empty list need no special case, and keeps the
  // list in joining order.
  TKxProcessBase** link = &module->ProcessListHead();
  while (*link) link = &(*link)->next_in_module;
  *link = this;
  next_in_module = nullptr;
  listed_in_ = module;
}

void TKxProcessBase::LeaveModule() {
  if (!listed_in_) return;
  // The list to search is the one joined, even if the public module field has changed since.
  TKxModule* holder = listed_in_;
  listed_in_ = nullptr;
  for (TKxProcessBase** link = &holder->ProcessListHead(); *link; link = &(*link)->next_in_module) {
    if (*link == this) {
      *link = next_in_module;
      next_in_module = nullptr;
      return;
    }
  }
}

void TKxProcessBase::File() {
  flags |= kProcessScheduled;
  if (gKxSim) gKxSim->FileProcess(this);
}

void TKxProcessBase::Schedule() {
  // The scheduled mark keeps a process whose values change several times from being filed again
  // while it waits.
  if (flags & (kProcessHeld | kProcessScheduled)) return;
  File();
}

bool TKxProcessBase::Activate() {
  // File is called directly because Schedule would return while the hold is still set.
  if (!(flags & kProcessWireEvents)) File();
  flags &= ~kProcessHeld;
  return true;
}

const char* TKxProcessBase::PropertyText(int code) {
  static std::string text;
  switch (code) {
    case kProcessTextName:
      text = "UNNAMED";
      break;
    case kProcessTextKind:
      // The internal kind bits win over the module bit: flags 0x1000409 give "Internal
      // process:ALWAYS".
      text = (flags & kProcessInternalKindMask) ? "Internal process"
             : (flags & kProcessOfModule)       ? "Process"
                                                : "Base";
      if (flags & kProcessThread) text += ":THREAD";
      if (flags & kProcessAlways) text += ":ALWAYS";
      break;
    default:
      text.clear();
      break;
  }
  return text.c_str();
}

void TKxProcessBase::SensitiveTo(TKxVar* expression) {
  flags |= kProcessWireEvents;
  if (gKxSim) BuildSensitivity(this, expression, gKxSim->sensitivity_variables);
}

}  // namespace Kelvox
