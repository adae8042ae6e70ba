/*
 * Carries out the commands typed at the console. TKxDebugger::Execute puts the line in the
 * history, Dispatch picks the handler whose name the first word begins, and the handler checks its
 * arguments, usually echoes the line and writes its answer through Write. Lookups and listings
 * mostly start from the debugger's scope, which only scope and upscope move. A handler returns 0
 * when it has answered and -1 when it could not, and on any nonzero result Execute takes the last
 * line off the history again.
 */
#include "console/kx_console_commands.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/kx_debugger.h"
#include "console/kx_design_listing.h"
#include "console/kx_simulation_time.h"
#include "kernel/design/kx_module.h"
#include "kernel/design/kx_split_path.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"

namespace Kelvox {

namespace {

void Write(const std::string& text) { KxOutput().Write(text.c_str()); }

// The cast keeps characters above 127 from reaching isdigit as negative values, for which its
// behaviour is undefined.
bool StartsWithDigit(const char* text) { return std::isdigit(static_cast<unsigned char>(text[0])) != 0; }

// The components of a name argument; empty when it is no path.
std::vector<std::string> Components(const char* argument) {
  TKxSplitPath split;
  // A true result from Split means the argument could not be split, and callers see that as an
  // empty list.
  if (split.Split(argument, true)) return {};
  return split.Components();
}

// Decimal value of the leading digits, as C's atol reads them, held to the
// int range so that no overflow can occur.
int Number(const char* text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// One argument after the command word is the limit, so count may be 2 at most. On true the line
// has already been echoed with the message, and the caller must return without echoing it again.
bool TooMany(TKxDebugger& debugger, int count, const char* const* tokens) {
  if (count <= 2) return false;
  debugger.Echo(count, tokens, "too many arguments");
  return true;
}

int CantFindModule(const char* name) {
  Write(std::string("can't find module ") + name + "\n");
  return -1;
}

// A module by a name argument: a child of the scope for a name of one
// component, or the top for "Kelvox"; a path of several components from
// the top.
TKxModule* ModuleByName(TKxModule& scope, const char* argument) {
  const std::vector<std::string> components = Components(argument);
  if (components.empty()) return nullptr;
  if (components.size() > 1) {
    // The top looks up the whole argument as written; the components only served to tell a path
    // from a plain name.
    TKelvoxModule* top = TopModule();
    return top ? top->FindModule(argument) : nullptr;
  }
  // Children come first, so a child that is itself called "Kelvox" hides the top.
  if (TKxModule* child = ChildNamed(scope, components.front().c_str())) return child;
  if (std::strcmp(argument, "Kelvox") == 0) return TopModule();
  return nullptr;
}

void PrintSubtree(TKxModule& module) {
  Write(ListedName(module, true) + "\n");
  // Starting at first_child keeps the module's own siblings out of the listing.
  PrintTree(module.first_child, 1);
}

}  // namespace

int CommandHelp(TKxDebugger& debugger, int count, const char* const* tokens) {
  debugger.Echo(count, tokens);
  Write(
      "Available commands:\n"
      "?\n : show this list\n"
      "scope [level]\n : show current module\n"
      "scope <module_name>\n : change scope to <module_name>\n"
      "upscope\n : move one level up in hierarchy\n"
      "var [<level>]\n : show all variables in current module\n"
      "var <var_name>\n : show <var_name> in current module\n"
      "process [<level>]\n : show all processes in current module \n"
      "process <process_name>\n : show <process_name> in current module\n"
      "hierarchy\n : show design hierarchy below the scope\n"
      "hierarchy <module_name>\n"
      " : show design hierarchy starting at <module_name>\n"
      "history [<num>]\n : show all or last <num> commands\n"
      "time\n : display current simulation time\n");
  return 0;
}

// A number only sets the level of the listing and leaves the scope where it is, while ".." at the
// top stays there. An unknown name returns before SetScope, so the old scope survives a failed
// command.
int CommandScope(TKxDebugger& debugger, int count, const char* const* tokens) {
  if (TooMany(debugger, count, tokens)) return -1;
  debugger.Echo(count, tokens);
  TKxModule* scope = debugger.Scope();
  int level = 0;
  if (count == 2) {
    const char* argument = tokens[1];
    if (std::strcmp(argument, "..") == 0) {
      if (scope->parent) scope = scope->parent;
    } else if (IsNumberArgument(argument)) {
      level = Number(argument);
    } else {
      scope = ModuleByName(*scope, argument);
      if (!scope) return CantFindModule(argument);
    }
    debugger.SetScope(scope);
  }
  PrintScope(*scope, level);
  return 0;
}

int CommandUpscope(TKxDebugger& debugger, int count, const char* const* tokens) {
  debugger.Echo(count, tokens);
  TKxModule* scope = debugger.Scope();
  if (scope->parent) {
    debugger.SetScope(scope->parent);
  } else {
    // No newline here: the scope printed next continues this line.
    Write("scope is already at the top : ");
  }
  PrintScope(*debugger.Scope(), 0);
  return 0;
}

// An argument that IsNumberArgument accepts is a level; anything else is looked up as a name,
// starting from the current scope.
int CommandVar(TKxDebugger& debugger, int count, const char* const* tokens) {
  if (TooMany(debugger, count, tokens)) return -1;
  debugger.Echo(count, tokens);
  TKxModule& scope = *debugger.Scope();
  if (count == 1) {
    PrintVariableList(scope, 0);
  } else if (!IsNumberArgument(tokens[1])) {
    TKelvoxModule* top = TopModule();
    TKxVar* variable = top ? top->FindVariableIn(&scope, tokens[1], true) : nullptr;
    if (!variable) {
      Write(std::string("can't find ") + tokens[1] + "\n");
      return -1;
    }
    Write("    " + VariableDescription(*variable, 3) + "\n");
  } else {
    PrintVariableList(scope, Number(tokens[1]));
  }
  return 0;
}

int CommandProcess(TKxDebugger& debugger, int count, const char* const* tokens) {
  if (TooMany(debugger, count, tokens)) return -1;
  debugger.Echo(count, tokens);
  TKxModule& scope = *debugger.Scope();
  if (count == 1) {
    PrintProcessList(scope, 0);
  } else if (!IsNumberArgument(tokens[1])) {
    TKxProcessBase* process = scope.FindProcess(tokens[1]);
    if (!process) {
      Write(std::string("can't find ") + tokens[1] + "\n");
      return -1;
    }
    Write("    " + ProcessDescription(*process, 3) + "\n");
  } else {
    PrintProcessList(scope, Number(tokens[1]));
  }
  return 0;
}

int CommandHierarchy(TKxDebugger& debugger, int count, const char* const* tokens) {
  if (TooMany(debugger, count, tokens)) return -1;
  const char* argument = count == 2 ? tokens[1] : nullptr;
  const bool up = argument && std::strcmp(argument, "..") == 0;
  // Checked before the echo, because a bad argument is reported on the echoed line itself. Unlike
  // in scope, var and process, a number is refused here. ".." is exempt, being handled as the
  // parent rather than as a path.
  if (argument && !up && (IsNumberArgument(argument) || Components(argument).empty())) {
    debugger.Echo(count, tokens, "bad argument");
    return -1;
  }
  debugger.Echo(count, tokens);
  TKxModule& scope = *debugger.Scope();
  if (!argument) {
    PrintSubtree(scope);
  } else if (up) {
    if (scope.parent) {
      PrintSubtree(*scope.parent);
    } else {
      Write("scope is already at the top\n");
    }
  } else {
    TKxModule* module = ModuleByName(scope, argument);
    if (!module) return CantFindModule(argument);
    PrintSubtree(*module);
  }
  return 0;
}

int CommandHistory(TKxDebugger& debugger, int count, const char* const* tokens) {
  if (TooMany(debugger, count, tokens)) return -1;
  // Requiring a leading digit rules out a minus sign, so k below can't be negative.
  if (count == 2 && !StartsWithDigit(tokens[1])) {
    debugger.Echo(count, tokens, "a number (>0) expected");
    return -1;
  }
  long k = count == 2 ? std::strtol(tokens[1], nullptr, 10) : 0;
  debugger.Echo(count, tokens);
  const TKxStringList& history = debugger.History();
  const long total = static_cast<long>(history.Count());
  const int width = static_cast<int>(std::to_string(total).size());
  // Zero, which also stands for no argument, and counts beyond the total both list everything.
  // With 10 entries, "history 3" gives k = 3, so i runs from 7 to 9 and the lines are numbered 8
  // to 10.
  if (k == 0 || k > total) k = total;
  for (long i = total - k; i < total; ++i) {
    char number[32];
    // Numbers are padded to the digits of the total, so with 120 entries the 98th is written as "
    // 98 : ".
    std::snprintf(number, sizeof number, "%*ld : ", width, i + 1);
    Write(std::string(number) + history.Get(static_cast<std::size_t>(i)) + "\n");
  }
  return 0;
}

// Neither echoes the line nor looks at its arguments, so the time stands alone in the output.
int CommandTime(TKxDebugger& /*debugger*/, int /*count*/, const char* const* /*tokens*/) {
  Write(SimulationTimeText() + "\n");
  return 0;
}

}  // namespace Kelvox
