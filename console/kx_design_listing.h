// Listings of the design that the console commands print: a scope with its
// submodules, process and variable lists by level, and the module tree.
#pragma once

#include <string>
#include <string_view>

namespace Kelvox {

class TKxModule;
class TKxProcessBase;
class TKxVar;

// Level 0: the name; 1: with its index text; 2: with kind, class and port
// direction; 3 and above: also "=" and the hexadecimal value.
std::string VariableDescription(TKxVar& variable, int level);
// "internal process" for the kernel's own processes; for the others the
// name and, from level 1 on, the kind text; from level 3 on also the kind
// list and the sensitivity.
std::string ProcessDescription(TKxProcessBase& process, int level);

// The scope's path and submodules (with their kinds when level > 0); from
// level 1 on its processes and variables follow.
void PrintScope(TKxModule& scope, int level);
// Nothing when the module has none; else a heading and one entry per line
// (level > 1) or all on wrapped lines.
void PrintProcessList(TKxModule& module, int level);
void PrintVariableList(TKxModule& module, int level);
// The tree from module at depth (names indented by 2 * depth), each
// module followed by its processes at depth + 1, then its children, then
// its later siblings.
void PrintTree(TKxModule* module, int depth);

// A module's text property, empty when it has none.
std::string ModuleText(const TKxModule& module, int selector);
// A level argument of the commands: a decimal number, an optional sign and
// digits only. Anything else is a name, whatever it begins with.
bool IsNumberArgument(const char* text);
// A name as the listings show it, so that it can be typed back: written as
// a path component (kernel/text/kx_path_text.h), and escaped also when it
// would read as a level ("\0"). last: nothing follows it, so an escaped
// name needs no closing blank.
std::string ConsoleName(std::string_view name, bool last);
std::string ListedName(const TKxModule& module, bool last);
// The first child of module that the path component `name` names; null
// when none.
TKxModule* ChildNamed(const TKxModule& module, const char* name);

}  // namespace Kelvox
