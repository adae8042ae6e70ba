// TKelvoxModule: the root of the design tree, which builds, searches,
// walks and clears it.
#include "kernel/design/kx_module.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/design/kx_split_path.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_command_interpreter.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_path_text.h"

namespace Kelvox {

namespace {

constexpr const char* kTopName = "Kelvox";

void ReportTreeFault(uint32_t code) { ReportFault(code, "inconsistent module tree", "abort"); }

bool NameIs(const TKxModule* m, const char* name) {
  const char* own = m->GetString(kModuleTextName);
  return own && name && std::strcmp(own, name) == 0;
}

// True when the module's name is the one a path component names.
bool NamedBy(const TKxModule* m, const std::string& component) {
  const char* own = m->GetString(kModuleTextName);
  return own && SamePathName(own, component);
}

// The path of the modules holding a variable, for its name texts.
bool VariableModulePath(const TKxVar* variable, char* out, std::size_t capacity) {
  const TKelvoxModule* top = TopModule();
  std::string path;
  if (!top || !top->PathOf(variable, path)) return false;
  std::snprintf(out, capacity, "%s", path.c_str());
  return true;
}

}  // namespace

TKelvoxModule* TopModule() { return gKxSim ? gKxSim->top_module : nullptr; }

TKelvoxModule::TKelvoxModule() : TKxModule(TTopTag{}) {
  under_construction = this;
  gKxVarHooks.module_path = VariableModulePath;
  Identify(kTopName, kTopName);
}

TKelvoxModule::~TKelvoxModule() {
  ClearTree();
  for (auto& [net, process] : global_nets) {
    delete process;
    delete net;
  }
  global_nets.clear();
  std::set<TKxModule*> buses;
  for (auto& [bus, process] : bus_processes) {
    delete process;
    buses.insert(bus);
  }
  bus_processes.clear();
  for (TKxModule* bus : buses) delete bus;
  delete dummy_;
}

void TKelvoxModule::AddToTree(TKxModule* module) {
  TKxModule* current = under_construction;
  if (!current) {
    ReportTreeFault(kFatalModuleTree1);
    under_construction = module;
    return;
  }
  module->parent = current;
  module->first_child = nullptr;
  module->next_sibling = nullptr;
  // The kept last child, unless the list was relinked by hand.
  TKxModule*& kept = last_children_[current];
  TKxModule* last = kept;
  if (!last || last->parent != current || !current->first_child) last = current->first_child;
  while (last && last->next_sibling) last = last->next_sibling;
  (last ? last->next_sibling : current->first_child) = module;
  kept = module;
  if ((current->flags & kModuleInstance) && (module->flags & kModuleBus)) current->Buses(kBusesPush, module);
  under_construction = module;
}

void TKelvoxModule::ForgetLastChildren() { std::unordered_map<const TKxModule*, TKxModule*>().swap(last_children_); }

void TKelvoxModule::ForgetModule(const TKxModule* module) {
  if (last_children_.empty()) return;
  last_children_.erase(module);
  if (const auto it = last_children_.find(module->parent); it != last_children_.end() && it->second == module)
    last_children_.erase(it);
}

void TKelvoxModule::EndModule() {
  TKxModule* current = under_construction;
  if (!current || !current->parent) {
    ReportTreeFault(kFatalModuleTree2);
  } else {
    under_construction = current->parent;
  }
  building = false;
}

TKxModule* TKelvoxModule::Navigate(TKxModule* module, int code) const {
  switch (code) {
    case kNavigateTop:
      return const_cast<TKelvoxModule*>(this);
    case kNavigateOutermost:
      for (TKxModule* m = module; m; m = m->parent) {
        if (!m->parent || NameIs(m->parent, kTopName)) return m;
      }
      return nullptr;
    case kNavigateParent:
      return module ? module->parent : nullptr;
    case kNavigateFirstChild:
      return module ? module->first_child : nullptr;
    case kNavigateNextSibling:
      return module ? module->next_sibling : nullptr;
    default:
      return nullptr;
  }
}

// Scopes of one name may repeat (a module and a task of the same name):
// when the first one does not hold the rest of the path, its later
// namesakes are tried. The candidates wait on a list of their own rather
// than on the call stack, as a path may be as deep as the tree.
TKxModule* TKelvoxModule::FindFrom(TKxModule* first, const std::vector<std::string>& components,
                                   bool top_rule, const std::string* leaf) const {
  // A sibling list to search from its first module, and the component its
  // modules are matched against.
  std::vector<std::pair<TKxModule*, std::size_t>> pending{{first, 0}};
  while (!pending.empty()) {
    auto [cur, index] = pending.back();
    pending.pop_back();
    for (; cur; cur = cur->next_sibling) {
      const bool named = NamedBy(cur, components[index]);
      if (named && index + 1 == components.size()) {
        if (!leaf || VariableNamed(cur, *leaf)) return cur;
        continue;
      }
      if (!named && !(top_rule && cur == this)) continue;
      pending.emplace_back(cur->next_sibling, index);
      // The top's own name may be left out of a path.
      if (top_rule && cur == this) pending.emplace_back(cur->first_child, index);
      if (named) pending.emplace_back(cur->first_child, index + 1);
      break;
    }
  }
  return nullptr;
}

TKxModule* TKelvoxModule::FindComponents(const std::vector<std::string>& components, TKxModule* start,
                                         const std::string* leaf) const {
  TKxModule* from = start ? start : const_cast<TKelvoxModule*>(this);
  if (components.empty()) return nullptr;
  if (TKxModule* found = FindFrom(from, components, true, leaf)) return found;
  if (secondary_root) return FindFrom(secondary_root->first_child, components, false, leaf);
  return nullptr;
}

TKxModule* TKelvoxModule::FindModule(const char* path, TKxModule* start) const {
  TKxModule* from = start ? start : const_cast<TKelvoxModule*>(this);
  if (!path || std::strcmp(path, kTopName) == 0) return from;
  TKxSplitPath split;
  if (split.Split(path, true)) return nullptr;
  return FindComponents(split.Components(), start, nullptr);
}

TKxVar* TKelvoxModule::FindVariable(const char* full_name) const {
  TKxSplitPath split;
  if (split.Split(full_name, false) || split.Components().empty()) return nullptr;
  TKxModule* module = FindComponents(split.Components(), nullptr, &split.Leaf());
  return module ? VariableNamed(module, split.Leaf()) : nullptr;
}

TKxVar* TKelvoxModule::VariableNamed(const TKxModule* module, const std::string& component) {
  for (TKxVar* v = module->variable_list; v; v = v->next) {
    if (v->name && SamePathName(v->name, component)) return v;
  }
  return nullptr;
}

TKxVar* TKelvoxModule::DummyVariable() {
  if (!dummy_) {
    dummy_ = new TKxVar;
    dummy_->DeclareReg(nullptr);
  }
  return dummy_;
}

TKxVar* TKelvoxModule::FindVariableIn(TKxModule* module, const char* name, bool quiet) {
  TKxSplitPath split;
  // A name of one component is one of the module's own variables.
  if (module && !split.Split(name, true) && split.Components().size() == 1) {
    if (TKxVar* own = VariableNamed(module, split.Components().front())) return own;
  }
  if (TKxVar* found = FindVariable(name)) return found;
  if (quiet) return nullptr;
  ReportFault(kWarnCantFindVariable, std::string("can't find variable: ") + (name ? name : ""),
              "returned variable is not correct");
  return DummyVariable();
}

TKxModule* TKelvoxModule::ModuleOf(const TKxVar* variable) const {
  // A node's word is its left operand, not a module.
  return variable && !(variable->flags & kVarNode) ? variable->holder : nullptr;
}

bool TKelvoxModule::PathOf(const TKxVar* variable, std::string& out) const {
  out.clear();
  const TKxModule* holder = ModuleOf(variable);
  if (!holder) return false;
  PathOfModule(holder, out, true);
  return true;
}

void TKelvoxModule::PathOfModule(const TKxModule* module, std::string& out, bool continued) const {
  out.clear();
  std::vector<const TKxModule*> chain;
  for (const TKxModule* m = module; m; m = m->parent) chain.push_back(m);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    if (it != chain.rbegin()) out += '.';
    const char* name = (*it)->GetString(kModuleTextName);
    AppendPathComponent(out, name ? name : "", !continued && it + 1 == chain.rend());
  }
}

namespace {

// Visits a module, then its children, then its later siblings. The walk
// keeps its own list of pending modules: a loaded design may be nested or
// wide enough to exhaust the stack of a recursive walk.
template <typename Visit>
void PreOrder(TKxModule* m, Visit&& visit) {
  std::vector<TKxModule*> pending;
  if (m) pending.push_back(m);
  while (!pending.empty()) {
    TKxModule* next = pending.back();
    pending.pop_back();
    visit(next);
    if (next->next_sibling) pending.push_back(next->next_sibling);
    if (next->first_child) pending.push_back(next->first_child);
  }
}

// Visits the children and later siblings of a module before the module:
// the exact reverse of visiting a module, then its later siblings, then
// its children.
template <typename Visit>
void PostOrder(TKxModule* m, Visit&& visit) {
  std::vector<TKxModule*> order;
  std::vector<TKxModule*> pending;
  if (m) pending.push_back(m);
  while (!pending.empty()) {
    TKxModule* next = pending.back();
    pending.pop_back();
    order.push_back(next);
    if (next->first_child) pending.push_back(next->first_child);
    if (next->next_sibling) pending.push_back(next->next_sibling);
  }
  for (auto it = order.rbegin(); it != order.rend(); ++it) visit(*it);
}

}  // namespace

void TKelvoxModule::ResetModules(TKxModule* start, int level) {
  TKxModule* from = start ? start : this;
  const int walk_level = start ? level : 0;
  if (walk_level == 0) {
    PreOrder(from, [&](TKxModule* m) { m->ResetForRun(level); });
  } else {
    from->ResetForRun(level);
    PreOrder(from->first_child, [&](TKxModule* m) { m->ResetForRun(level); });
  }
  under_construction = this;
}

void TKelvoxModule::ClearTree() {
  // Only the modules to delete are listed, children after their parents,
  // and deleted from the end: a dump's million scopes go with their blocks
  // and need no list of a million entries, which would peak above the
  // load's own peak just to close the dump.
  std::vector<TKxModule*> doomed;
  bool any = false;
  PreOrder(first_child, [&](TKxModule* m) {
    any = true;
    if (!(m->flags & kModuleBus) && !named_scopes.Holds(m)) doomed.push_back(m);
  });
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) delete *it;
  first_child = nullptr;
  ForgetLastChildren();
  // The scopes of a dump go with their blocks.
  named_scopes.Clear();
  under_construction = this;
  if (any) NotifyDesignCleared();
}

bool TKelvoxModule::ComputePrecision(int& out) {
  out = 99;
  const int16_t default_precision = DefaultPrecision();
  const int16_t default_unit = DefaultUnit();
  int result = 99;
  PreOrder(this, [&](TKxModule* m) {
    if (m->precision == 99) {
      m->precision = default_precision;
      m->unit = default_unit;
    }
    if (m->precision < result) result = m->precision;
  });
  out = result;
  if (gKxSim) gKxSim->design_precision = result;
  return true;
}

void TKelvoxModule::Elaborate(bool keep) {
  PreOrder(this, [&](TKxModule* m) {
    if (keep) return;
    for (TKxVar** link = &m->variable_list; *link;) {
      TKxVar* v = *link;
      if (!v->data) {
        *link = v->next;
        v->next = nullptr;
        if (v->holder == m) v->holder = nullptr;
      } else {
        link = &v->next;
      }
    }
    m->flags = (m->flags & ~kModuleStateMask) | kModuleElaborated;
  });
}

void TKelvoxModule::InitialiseModules() {
  PostOrder(this, [&](TKxModule* m) {
    for (TKxProcessBase* p = m->FirstProcess(); p; p = p->next_in_module) p->Initialise();
  });
}

void TKelvoxModule::SetTimeScale(int exponent) {
  const auto e = static_cast<int16_t>(exponent);
  if (gKxSim) {
    gKxSim->default_unit = e;
    gKxSim->default_precision = e;
  }
  PreOrder(this, [&](TKxModule* m) {
    m->unit = e;
    m->precision = e;
  });
}

void TKelvoxModule::UpdateGlobalNets() {
  for (auto& [net, process] : global_nets) process->Run();
  for (auto& [bus, process] : bus_processes) process->Run();
}

}  // namespace Kelvox
