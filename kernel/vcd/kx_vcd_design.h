// What the VCD reader does to the design and the value history, in one
// place: opening and closing scopes, adding variables to modules, declaring
// parameters, clearing the tree, and reaching the history.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Kelvox {

class TKxModule;
class TKxVar;
class TKxDumpControl;

// Scope kinds as module flags.
inline constexpr uint32_t kScopeModule = 0x80000000;
inline constexpr uint32_t kScopeTask = 0x01000000;
inline constexpr uint32_t kScopeFunction = 0x02000000;
inline constexpr uint32_t kScopeBegin = 0x04000000;
inline constexpr uint32_t kScopeFork = 0x08000000;

// Opens a scope below the module under construction, which it then is. A
// scope opened again (a child of the same name and kind exists already)
// is that child again, so that its variables join one module. kind_text
// names the scope kinds of IEEE 1800 producers (kind module); empty for
// the IEEE 1364 kinds.
TKxModule* VcdOpenScope(const char* name, uint32_t kind_flags, std::string_view kind_text);
// Readies the lookup of a scope that VcdOpenScope will open below parent
// soon; it changes nothing.
void VcdPrefetchScope(const TKxModule* parent, std::string_view name, uint32_t kind_flags);
// $upscope: the parent becomes the module under construction.
void VcdCloseScope();
// The definitions are over: the lookup table of the scopes and the tree's
// children added last go back until a scope is opened again.
void VcdForgetScopePlaces();
// The module under construction.
TKxModule* VcdCurrentScope();
// Adds a variable to the front of the module's variable list.
void VcdAddVariable(TKxModule* module, TKxVar* variable);
// Removes every module below the top.
void VcdClearDesign();
// Takes the given variables out of the top's own list where it holds them
// (those a dump declared outside any scope), so that the top keeps no
// variable that is about to be deleted.
void VcdReleaseTopVariables(const std::vector<TKxVar*>& variables);
// Declares a parameter holding x in every bit: [msb:lsb] when ranged,
// otherwise 32 bits wide.
void VcdDeclareParameter(TKxVar* variable, const char* name, bool ranged, int32_t msb, int32_t lsb);
// The value history, or null when the simulator keeps none.
TKxDumpControl* VcdHistory();
// The history's own operations that are not part of TKxDump.
void VcdClearHistories();
void VcdMakeReal(TKxVar* variable);

}  // namespace Kelvox
