/*
 * Maps the scope structure of a VCD file onto the module tree of the global simulator. The top's
 * under_construction pointer is the cursor: opening a scope moves it to a found or new child,
 * closing one hands it to EndModule, and variables go to whichever module the caller passes. The
 * scope and clearing calls do nothing, or return null, while there is no simulator or top module.
 */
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
  // The search has to come before Make, which moves under_construction; File below then enters the
  // new module at the place found here.
  const TKxScopeIndex::TPlace place = top->named_scopes.Find(parent, kind_flags, kind_text, name);
  if (TKxModule* found = place.module) {
    top->under_construction = found;
    return found;
  }
  // The named constructor joins the tree below the module under
  // construction and becomes it.
  TKxModule* module = top->named_scopes.Make(name);
  // The low 20 bits survive and the upper 12 are replaced by the kind: 0x80000012 opened as a task
  // becomes 0x01000012.
  const uint32_t kept = static_cast<uint32_t>(module->GetValue(kModuleKind)) & 0x000FFFFF;
  module->SetValue(kModuleKind, static_cast<int>(kept | kind_flags));
  module->SetKindText(kind_text);
  top->named_scopes.File(module, place);
  return module;
}

void VcdPrefetchScope(const TKxModule* parent, std::string_view name, uint32_t kind_flags) {
  if (TKelvoxModule* top = Top()) top->named_scopes.Prefetch(parent, kind_flags, {}, name);
}

void VcdCloseScope() {
  if (TKelvoxModule* top = Top()) top->EndModule();
}

void VcdForgetScopePlaces() {
  if (TKelvoxModule* top = Top()) {
    top->named_scopes.ForgetPlaces();
    top->ForgetLastChildren();
  }
}

void VcdAddVariable(TKxModule* module, TKxVar* variable) {
  // Null is accepted so that the result of a VcdOpenScope without a top can be passed straight on.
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
  // Variables held by other modules are skipped; the entries themselves must not be null.
  for (const TKxVar* v : variables)
    if (v->holder == top) held.insert(v);
  if (held.empty()) return;
  // link points at the pointer that leads to v, so the head needs no special case. After a removal
  // it stays put, since it already leads to the next candidate.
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
