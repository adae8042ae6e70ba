// The console command interpreter as the simulator sees it.
//
// The interpreter (TKxDebugger) lives in the console library, which is built
// on top of the kernel. The simulator owns one interpreter, so that its
// command history and scope live exactly as long as the simulator, but it
// holds it only through this interface and creates it through a factory the
// console library installs. No link dependency runs from the kernel upwards.
#pragma once

#include <memory>

namespace Kelvox {

class TKxCommandInterpreter {
 public:
  virtual ~TKxCommandInterpreter() = default;

  // Interprets one console line: 0 for success, -1 for a failed, unknown,
  // ambiguous or blank command.
  virtual int Execute(const char* line) = 0;

  // The module tree was emptied: every module pointer the interpreter holds
  // is invalid from now on.
  virtual void ForgetDesign() = 0;
};

using TKxInterpreterFactory = std::unique_ptr<TKxCommandInterpreter> (*)();

// Installs the factory that MakeCommandInterpreter uses; null removes it.
void SetCommandInterpreterFactory(TKxInterpreterFactory factory);

// A new interpreter from the installed factory; null when none is installed.
std::unique_ptr<TKxCommandInterpreter> MakeCommandInterpreter();

// Tells the simulator's interpreter, when there is one, that the module tree
// was emptied. Whoever deletes the modules below the top calls this.
void NotifyDesignCleared();

}  // namespace Kelvox
