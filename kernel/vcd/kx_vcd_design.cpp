#include "kernel/vcd/kx_vcd_design.h"

#include <string>
#include <unordered_set>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_parameter.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

TKelvoxModule* Top() { return gKxSim ? gKxSim->top_module : nullptr; }

// The key of a scope among the dump's scopes: its parent, its kind and its
// name.
std::string ScopeKey(const TKxModule* parent, const char* name, uint32_t kind_flags, std::string_view kind_text) {
  std::string key(reinterpret_cast<const char*>(&parent), sizeof parent);
  key.append(reinterpret_cast<const char*>(&kind_flags), sizeof kind_flags);
  key.append(kind_text);
  key.push_back('\0');
  key.append(name);
  return key;
}

}  // namespace

TKxModule* VcdCurrentScope() {
  TKelvoxModule* top = Top();
  if (!top) return nullptr;
  return top->under_construction ? top->under_construction : top;
}

TKxModule* VcdOpenScope(const char* name, uint32_t kind_flags, std::string_view kind_text) {
  TKelvoxModule* top = Top();
  if (!top) return nullptr;
  TKxModule* parent = VcdCurrentScope();
  std::string key = ScopeKey(parent, name, kind_flags, kind_text);
  if (auto found = top->named_scopes.find(key); found != top->named_scopes.end()) {
    top->under_construction = found->second;
    return found->second;
  }
  // The named constructor joins the tree below the module under
  // construction and becomes it.
  auto* module = new TKxModule(name);
  const uint32_t kept = static_cast<uint32_t>(module->GetValue(kModuleKind)) & 0x000FFFFF;
  module->SetValue(kModuleKind, static_cast<int>(kept | kind_flags));
  module->kind_text.assign(kind_text);
  top->named_scopes.emplace(std::move(key), module);
  return module;
}

void VcdCloseScope() {
  if (TKelvoxModule* top = Top()) top->EndModule();
}

void VcdAddVariable(TKxModule* module, TKxVar* variable) {
  if (module && variable) module->Variables(kVariablesPush, variable);
}

void VcdClearDesign() {
  if (TKelvoxModule* top = Top()) top->ClearTree();
}

// One pass over the top's list, however many variables it holds.
void VcdReleaseTopVariables(const std::vector<TKxVar*>& variables) {
  TKelvoxModule* top = Top();
  if (!top) return;
  std::unordered_set<const TKxVar*> held;
  for (const TKxVar* v : variables)
    if (v->holder == top) held.insert(v);
  if (held.empty()) return;
  for (TKxVar** link = &top->variable_list; *link;) {
    TKxVar* v = *link;
    if (!held.count(v)) {
      link = &v->next;
      continue;
    }
    *link = v->next;
    v->next = nullptr;
    v->holder = nullptr;
  }
}

void VcdDeclareParameter(TKxVar* variable, const char* name, bool ranged, int32_t msb, int32_t lsb) {
  TKxVar unknown("'bx");
  if (ranged) {
    TKxVar high(static_cast<int>(msb)), low(static_cast<int>(lsb));
    DeclareParameter(*variable, name, high, low, unknown);
  } else {
    DeclareParameter(*variable, name, unknown);
  }
}

// The history of a simulator that a facade made, as the facade hands it out.
TKxDumpControl* VcdHistory() { return gKxSim && gKxSim->owner ? &gKxSim->dump_control : nullptr; }

void VcdClearHistories() {
  if (TKxDumpControl* history = VcdHistory()) history->ClearAll();
}

void VcdMakeReal(TKxVar* variable) {
  if (TKxDumpControl* history = VcdHistory()) history->MakeReal(variable);
}

}  // namespace Kelvox
