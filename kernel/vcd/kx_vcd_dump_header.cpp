// The VCD writer's definitions: header lines, scopes and variable
// declarations.
#include <string>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_time_units.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_dump.h"

namespace Kelvox {

namespace {

// The date of the header is cut to this many characters.
constexpr std::size_t kDateLength = 79;

std::string VersionText() { return "version " + VersionNumberText(gKxSim ? gKxSim->version : kKelvoxVersion); }

std::string ModuleName(const TKxModule* module) {
  const char* name = module->GetString(kModuleTextName);
  return name ? name : "NONAME";
}

}  // namespace

void TKxVcdDump::WriteHeader() {
  WriteText("$comment ZELQOR KELVOX VCD dump  $end\n");
  const std::string date = std::string(DateText(false)).substr(0, kDateLength);
  WriteText("$date  " + date + "  $end\n");
  WriteText(std::string("$version  ") + VersionText() + "  $end\n");
  const int precision = gKxSim ? gKxSim->time_precision : 0;
  WriteText(std::string("$timescale ") + UnitTextSpaced(precision, true) + " $end\n");
  TKxModule* top = gKxSim ? gKxSim->top_module : nullptr;
  if (top && definitions_ == TKxVcdDefinitions::kSimulation) {
    WriteScope(top);
  } else if (top) {
    // A loaded dump's own scopes are the top's children; variables that
    // the dump declared outside any scope belong to the top and go first,
    // outside any scope again.
    NoteHeldScopes();
    WriteVariables(top);
    for (TKxModule* scope = top->first_child; scope; scope = scope->next_sibling) WriteScope(scope);
  }
  WriteText("$enddefinitions  $end\n");
}

void TKxVcdDump::NoteHeldScopes() {
  held_scopes_.clear();
  for (const auto& entry : codes)
    for (const TKxModule* m = entry.first->holder; m && held_scopes_.insert(m).second; m = m->parent) {
    }
}

// A copy of a loaded dump writes the variables it was given codes for and
// leaves the loaded design's flags alone.
bool TKxVcdDump::Dumped(const TKxVar* variable) const {
  if (definitions_ == TKxVcdDefinitions::kSimulation) return (variable->flags & kVarDumped) != 0;
  return codes.count(const_cast<TKxVar*>(variable)) != 0;
}

bool TKxVcdDump::Wanted(const TKxModule* module) const {
  return definitions_ == TKxVcdDefinitions::kSimulation || held_scopes_.count(module) != 0;
}

// The scopes are followed with a list of the open ones rather than by
// recursion, so that a tree of any depth cannot exhaust the stack.
void TKxVcdDump::WriteScope(TKxModule* module) {
  if (!module || !Wanted(module)) return;
  OpenScope(module);
  std::vector<TKxModule*> next_child{module->first_child};
  while (!next_child.empty()) {
    TKxModule* child = next_child.back();
    while (child && !Wanted(child)) child = child->next_sibling;
    if (!child) {
      WriteText("$upscope $end\n");
      next_child.pop_back();
      continue;
    }
    next_child.back() = child->next_sibling;
    OpenScope(child);
    next_child.push_back(child->first_child);
  }
}

void TKxVcdDump::OpenScope(TKxModule* module) {
  const bool copy = definitions_ == TKxVcdDefinitions::kLoadedDump;
  const char* kind = copy ? module->GetString(kModuleKind) : "module";
  WriteText(std::string("$scope ") + (kind ? kind : "module") + " " + ModuleName(module) + " $end\n");
  WriteVariables(module);
}

void TKxVcdDump::WriteVariables(TKxModule* module) {
  std::vector<TKxVar*> variables;
  for (TKxVar* v = module->variable_list; v; v = v->next)
    if (Dumped(v)) variables.push_back(v);
  // A loaded dump's modules list their variables last declared first.
  if (definitions_ == TKxVcdDefinitions::kLoadedDump) {
    for (auto it = variables.rbegin(); it != variables.rend(); ++it) WriteVarDefinition(*it);
    return;
  }
  for (TKxVar* v : variables) WriteVarDefinition(v);
}

std::string TKxVcdDump::RangeText(TKxVar* variable) const {
  if (definitions_ != TKxVcdDefinitions::kLoadedDump || variable->width < 2 ||
      !(variable->flags & kVarRanged))
    return {};
  return " [" + std::to_string(variable->Msb()) + ":" + std::to_string(variable->lsb) + "]";
}

void TKxVcdDump::WriteVarDefinition(TKxVar* variable) {
  const std::string* code = CodeOf(variable, kFatalVcdData1);
  if (!code) return;
  const TKxData* data = variable->data;
  const bool real = data && data->IsReal();
  std::string first;
  if (variable->flags & kVarKindParameter) {
    first = real ? "$var parameter 64 " : "$var parameter " + std::to_string(variable->width) + " ";
  } else {
    const std::string kind = variable->GetString(kVarKindName);
    if (!real)
      first = "$var " + kind + " " + std::to_string(variable->width) + " ";
    else if (data->type & kDataSingle)
      first = "$var  " + kind + " 32 ";
    else if (data->type & kDataExtended)
      first = "$var  " + kind + " 80 ";
    else
      first = "$var  " + kind + " 64 ";
  }
  WriteText(first);
  const std::string name = variable->GetString(kVarName);
  WriteText(*code + " " + name + RangeText(variable) + "  $end\n");
}

}  // namespace Kelvox
