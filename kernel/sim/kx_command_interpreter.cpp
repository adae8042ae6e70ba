/*
 * Holds the one factory for command interpreters, makes interpreters from it on request, and tells
 * the simulator's own interpreter when the design is emptied.
 */
#include "kernel/sim/kx_command_interpreter.h"

#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

TKxInterpreterFactory interpreter_factory = nullptr;

}  // namespace

void SetCommandInterpreterFactory(TKxInterpreterFactory factory) { interpreter_factory = factory; }

std::unique_ptr<TKxCommandInterpreter> MakeCommandInterpreter() {
  if (!interpreter_factory) return nullptr;
  return interpreter_factory();
}

void NotifyDesignCleared() {
  if (gKxSim && gKxSim->debugger) gKxSim->debugger->ForgetDesign();
}

}  // namespace Kelvox
