#include "kernel/sim/kx_report_hooks.h"

#include "kernel/design/kx_module.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

// "-#module.process" for a process of a module; "-#internal process"
// outside any process; nothing for a process of the kernel's own.
void PrintLocation() {
  const TKxProcessBase* process = gRunningProcess;
  if (!process) {
    print_message("-#internal process\n");
    return;
  }
  if (!(process->flags & kProcessOfModule)) return;
  const char* module_name = process->module ? process->module->GetString(kModuleTextPath) : nullptr;
  if (module_name) {
    print_message("-#%s.", module_name);
  } else {
    print_message("-#(unknown module).");
  }
  if (const char* name = const_cast<TKxProcessBase*>(process)->PropertyText(kProcessTextName)) {
    print_message("%s\n", name);
  } else {
    print_message("(unnamed process)\n");
  }
}

// A running loop leaves after its current pass; the simulation stays
// finished.
void FinishRun() {
  if (!gKxSim) return;
  gKxSim->finish_report_kind = kReportAfterFatal;
  gKxSim->external_request = kRequestFinish;
  gKxSim->run_state = kStateFinished;
  gKxSim->stop_request = 1;
}

}  // namespace

const TKxReportHooks kSimReportHooks = {PrintLocation, FinishRun};

}  // namespace Kelvox
