#include "kernel/vcd/kx_vcd_design.h"

#include <string>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

TKelvoxModule* Top() { return gKxSim ? gKxSim->top_module : nullptr; }

// The scope kind of a module as the reader set it: the kind bits of its
// flags.
constexpr uint32_t kScopeKindBits = 0xFF000000;

bool SameScope(const TKxModule* module, const char* name, uint32_t kind_flags) {
  return module->path == name && (module->flags & kScopeKindBits) == kind_flags;
}

}  // namespace

TKxModule* VcdCurrentScope() {
  TKelvoxModule* top = Top();
  if (!top) return nullptr;
  return top->under_construction ? top->under_construction : top;
}

TKxModule* VcdOpenScope(const char* name, uint32_t kind_flags, std::string_view /*kind_text*/) {
  TKelvoxModule* top = Top();
  if (!top) return nullptr;
  TKxModule* parent = VcdCurrentScope();
  for (TKxModule* child = parent->first_child; child; child = child->next_sibling) {
    if (!SameScope(child, name, kind_flags)) continue;
    top->under_construction = child;
    return child;
  }
  auto* module = new TKxModule(name);
  // The named constructor links the module into the tree once the module
  // tree operations do so; until then it is linked here, as the last child.
  if (!module->parent && module != top->under_construction) {
    module->parent = parent;
    TKxModule** link = &parent->first_child;
    while (*link) link = &(*link)->next_sibling;
    *link = module;
    top->under_construction = module;
  }
  module->flags = (module->flags & 0x000FFFFF) | kind_flags;
  // HOOK: the scope-kind text of IEEE 1800 scopes (kind_text) belongs to the
  // module once TKxModule keeps one.
  return module;
}

void VcdCloseScope() {
  TKelvoxModule* top = Top();
  if (!top) return;
  TKxModule* current = VcdCurrentScope();
  if (!current->parent) {
    if (kx_exception(kFatalModuleTree2)) {
      print_message(" #inconsistent module tree\n");
      print_message(" ##abort\n");
    }
    return;
  }
  top->under_construction = current->parent;
}

void VcdAddVariable(TKxModule* module, TKxVar* variable) {
  if (!module || !variable) return;
  variable->next = module->variable_list;
  module->variable_list = variable;
  variable->holder = module;
}

void VcdClearDesign() {
  TKelvoxModule* top = Top();
  if (!top) return;
  TKxModule* child = top->first_child;
  while (child) {
    TKxModule* next = child->next_sibling;
    delete child;
    child = next;
  }
  top->first_child = nullptr;
  top->under_construction = top;
}

void VcdDeclareParameter(TKxVar* variable, const char* name, bool ranged, int32_t msb, int32_t lsb) {
  // A parameter from "'bx": x in every bit of its range, or 32 x bits.
  if (ranged) {
    variable->DeclareReg(name, msb, lsb);
  } else {
    variable->DeclareReg(name, 31, 0);
    variable->flags &= ~kVarRanged;
  }
  variable->SetValue(kVarSetKind, kVarKindParameter);
  if (variable->data) variable->data->type |= kDataReadOnly;
}

// HOOK: the value history of the simulator, once it keeps one.
TKxDump* VcdHistory() { return nullptr; }

void VcdClearHistories() {}

void VcdMakeReal(TKxVar* /*variable*/) {}

}  // namespace Kelvox
