// TKxDebugger: the interpreter behind the console's input line. It keeps a
// current scope in the design tree, a numbered history of the command lines
// and a fixed table of eight commands found by unambiguous prefix.
#pragma once

#include <array>
#include <cstddef>

#include "console/kx_string_list.h"
#include "kernel/sim/kx_command_interpreter.h"

namespace Kelvox {

class TKxModule;
class TKxDebugger;

// Longest line the interpreter takes; longer lines are cut here.
inline constexpr std::size_t kConsoleLineLimit = 999;
// Tokens taken from a line; further words are ignored.
inline constexpr int kConsoleMaxTokens = 4;

// A command handler: the interpreter, the token count (the command word
// included) and the tokens. 0 for success, -1 for failure.
using TKxCommandHandler = int (*)(TKxDebugger& debugger, int count, const char* const* tokens);

struct TKxCommandEntry {
  const char* name;
  TKxCommandHandler handler;
};

class TKxDebugger : public TKxCommandInterpreter {
 public:
  TKxDebugger();

  // Echoes, finds and runs the command of one line (see the class comment).
  // -1 for an unknown, ambiguous or blank command and for a kernel without
  // a top module ("no design found" on standard output).
  int Execute(const char* line) override;
  void ForgetDesign() override { scope_ = nullptr; }

  TKxModule* Scope() const { return scope_; }
  void SetScope(TKxModule* module) { scope_ = module; }
  const TKxStringList& History() const { return history_; }

  // The echo line: "<n>> <word> " and " <token>" for each further token,
  // then ": <message>" when there is one, then a line feed.
  void Echo(int count, const char* const* tokens, const char* message = nullptr) const;

 private:
  // The scope, revalidated against the present module tree; the top when
  // there was none. Null when no top module exists.
  TKxModule* CurrentScope();
  int Dispatch(int count, const char* const* tokens);

  TKxStringList history_;
  std::array<TKxCommandEntry, 8> commands_;
  TKxModule* scope_ = nullptr;
  char line_[kConsoleLineLimit + 1] = {};
};

// Makes the simulator create a TKxDebugger for its console lines.
void InstallConsoleInterpreter();

}  // namespace Kelvox
