// The handlers of the console command table, in table order.
#pragma once

namespace Kelvox {

class TKxDebugger;

// Handlers are called through Dispatch with count at least 1 and tokens[0] the command word as
// typed, perhaps shortened. Returning 0 keeps the line in the history; any other value makes
// Execute remove the last entry.
int CommandHelp(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandScope(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandUpscope(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandVar(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandProcess(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandHierarchy(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandHistory(TKxDebugger& debugger, int count, const char* const* tokens);
int CommandTime(TKxDebugger& debugger, int count, const char* const* tokens);

}  // namespace Kelvox
