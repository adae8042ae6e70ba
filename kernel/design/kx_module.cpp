/*
 * Keeps the design's modules as a tree of linked nodes, each holding lists of variables, processes
 * and buses, and finds modules and variables in it by dotted path. A registered module is linked
 * below under_construction and then takes its place; EndModule steps back to the parent, so
 * nesting follows the order of constructor and EndModule calls. The top module owns the tree and
 * runs whole-tree passes over it: elaboration, initialisation, reset, time scale and clearing.
 * These passes and the path search keep explicit work lists instead of recursing. The top module
 * and the default time scale are reached through gKxSim, which may be null.
 */
#include "kernel/design/kx_module.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/design/kx_split_path.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_command_interpreter.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_path_text.h"
#include "kernel/text/kx_time_units.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

constexpr const char* kTopName = "Kelvox";

// kx_exception decides whether the text is printed. Nothing here stops the caller, which goes on
// after the report with whatever state it has set up.
void ReportTreeFault(uint32_t code) {
  if (kx_exception(code)) {
    print_message(" #inconsistent module tree\n");
    print_message(" ##abort\n");
  }
}

bool HasStorage(const TKxVar* v) { return v->data != nullptr; }

// Whether a variable passes one of the filter codes of Variables.
bool MatchesFilter(const TKxVar* v, int code) {
  const uint32_t c = static_cast<uint32_t>(code);
  switch (c) {
    case 0x200: case 0x400: case 0x600: case 0x1200: case 0x1400:
      // The whole field must equal the code, not just contain its bits: a variable with 0x600 in
      // this field does not match code 0x200, although that bit is set.
      return (v->flags & 0x7E00u) == c;
    case 0x400000:
      // Here a single bit is enough, so this code also accepts variables that match the narrower
      // codes 0x500000, 0x600000 and 0x700000. Code 0x800000 below likewise covers 0x900000,
      // 0xA00000 and 0xB00000.
      return (v->flags & 0x400000u) != 0;
    case 0x500000: case 0x600000: case 0x700000: case 0x900000: case 0xA00000: case 0xB00000:
      return (v->flags & 0xF00000u) == c;
    case 0x800000:
      return (v->flags & 0x800000u) != 0;
    case 0x10000000: case 0x20000000: case 0x40000000: case 0x80000000:
      // Reads through data without a test, so the caller must have checked HasStorage first, as
      // Variables does.
      return (v->data->type & 0xF0000000u) == c;
    default:
      return false;
  }
}

// Must list the same codes as MatchesFilter. A code known only there makes Variables return null
// at once; one known only here makes it walk the whole list and match nothing.
bool IsFilterCode(int code) {
  switch (static_cast<uint32_t>(code)) {
    case 0x200: case 0x400: case 0x600: case 0x1200: case 0x1400: case 0x400000:
    case 0x500000: case 0x600000: case 0x700000: case 0x900000: case 0xA00000: case 0xB00000:
    case 0x800000: case 0x10000000: case 0x20000000: case 0x40000000: case 0x80000000:
      return true;
    default:
      return false;
  }
}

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
  // Fails when there is no top module or the variable has no holder. A path longer than the buffer
  // is cut to capacity - 1 characters and still counts as success.
  const TKelvoxModule* top = TopModule();
  std::string path;
  if (!top || !top->PathOf(variable, path)) return false;
  std::snprintf(out, capacity, "%s", path.c_str());
  return true;
}

// Without a simulation object both defaults are 0, so modules can be constructed before one
// exists.
int16_t DefaultUnit() { return gKxSim ? gKxSim->default_unit : 0; }
int16_t DefaultPrecision() { return gKxSim ? gKxSim->default_precision : 0; }

}  // namespace

TKelvoxModule* TopModule() { return gKxSim ? gKxSim->top_module : nullptr; }

// ---------------------------------------------------------------------------
// TKxModule

TKxModule::TKxModule(TTopTag) : precision(DefaultPrecision()), unit(DefaultUnit()), flags(kModuleTop | 1) {}

// The name is stored whole in path, and kModuleBuiltWithName makes GetString return it uncut even
// when it contains dots. The flags are set before AddToTree because that call reads them.
TKxModule::TKxModule(const char* name) : precision(DefaultPrecision()), unit(DefaultUnit()) {
  if (name) path = name;
  flags = kModuleInstance | kModuleBuiltWithName;
  if (TKelvoxModule* top = TopModule()) top->AddToTree(this);
}

TKxModule::TKxModule(int type) : precision(DefaultPrecision()), unit(DefaultUnit()), flags(1) {
  TKelvoxModule* top = TopModule();
  switch (type) {
    case 99:
      // The top kind returns before registration: it has no parent and does not become the module
      // under construction.
      flags = kModuleTop | 1;
      return;
    case 1:
      flags = kModuleKernelScope | 1;
      break;
    case 2:
      // A bus stays the module under construction until Identify sees kModuleEndPending and calls
      // EndModule for it.
      flags = kModuleBus | kModuleEndPending | 1;
      break;
    default:
      flags = kModuleInstance | 1;
      // Stays set until the next EndModule clears it.
      if (top) top->building = true;
      break;
  }
  if (top) top->AddToTree(this);
}

TKxModule::~TKxModule() {
  ReleaseVariableSet();
  DeleteProcesses();
  // Variables are not deleted with their module. Clearing holder keeps ModuleOf and PathOf from
  // following a pointer to a destroyed module; a variable that has since moved to another holder
  // is left alone.
  for (TKxVar* v = variable_list; v; v = v->next) {
    if (v->holder == this) v->holder = nullptr;
  }
}

// Allocates the rarely needed fields on first use. Code that only reads tests extras_ instead, so
// that a query does not allocate.
TKxModule::TExtras& TKxModule::Extras() {
  if (!extras_) extras_ = std::make_unique<TExtras>();
  return *extras_;
}

const std::string& TKxModule::DefinitionName() const {
  static const std::string kNone;
  return extras_ ? extras_->definition_name : kNone;
}

std::string_view TKxModule::KindText() const { return extras_ ? std::string_view(extras_->kind_text) : ""; }

void TKxModule::SetKindText(std::string_view text) {
  // Empty text clears an existing kind but does not allocate extras just to store nothing.
  if (!text.empty() || extras_) Extras().kind_text.assign(text);
}

// Frees the data and names that the set's variables own, not the variables themselves, which must
// still be alive here. Dropping the ownership flags keeps the freed parts from being taken for
// owned ones again.
void TKxModule::ReleaseVariableSet() {
  if (!extras_) return;
  std::set<TKxVar*>& variable_set = extras_->variable_set;
  for (TKxVar* v : variable_set) {
    if ((v->flags & kVarOwnsData) && v->data) {
      delete v->data;
      v->data = nullptr;
    }
    if (v->flags & kVarOwnsName) v->SetName(static_cast<const char*>(nullptr));
    v->flags &= ~(kVarOwnsData | kVarOwnsName);
  }
  variable_set.clear();
}

void TKxModule::DeleteProcesses() {
  if (!extras_) return;
  TKxProcessBase* p = extras_->process_list;
  // The list is detached before the first delete, so a process destructor that looks at this
  // module finds an empty list. The next pointer is read before its process is gone.
  extras_->process_list = nullptr;
  while (p) {
    TKxProcessBase* next = p->next_in_module;
    delete p;
    p = next;
  }
}

int TKxModule::GetValue(int what) const {
  switch (what) {
    case kModulePrecision:
      return precision;
    case kModuleUnit:
      return unit;
    case kModuleVariableCount: {
      int n = 0;
      // Counts every linked variable, including those without storage that Variables skips, so the
      // count can exceed the number of variables an iteration returns.
      for (const TKxVar* v = variable_list; v; v = v->next) ++n;
      return n;
    }
    case kModuleProcessCount: {
      int n = 0;
      for (const TKxProcessBase* p = FirstProcess(); p; p = p->next_in_module) ++n;
      return n;
    }
    case kModuleKind:
      return static_cast<int>(flags);
    case kModuleTimeFormatUnits:
      // The time format belongs to the simulation, not to the module: every module reports the
      // same values, and setting them through one module changes them for all.
      return gKxSim ? gKxSim->time_format.units : 0;
    case kModuleTimeFormatPrecision:
      return gKxSim ? gKxSim->time_format.precision : 0;
    case kModuleTimeFormatWidth:
      return gKxSim ? gKxSim->time_format.min_width : 0;
    default:
      return 0;
  }
}

void TKxModule::SetValue(int what, int value) {
  switch (what) {
    case kModulePrecision:
      precision = static_cast<int16_t>(value);
      break;
    case kModuleUnit:
      unit = static_cast<int16_t>(value);
      break;
    case kModuleKind:
      // Replaces the whole flag word, state and run bits included. To change one flag, the caller
      // must first read the word with GetValue and merge.
      flags = static_cast<uint32_t>(value);
      break;
    case kModuleTimeFormatUnits:
      if (gKxSim) gKxSim->time_format.units = value;
      break;
    case kModuleTimeFormatPrecision:
      if (gKxSim) gKxSim->time_format.precision = value;
      break;
    case kModuleTimeFormatWidth:
      if (gKxSim) gKxSim->time_format.min_width = value;
      break;
    default:
      break;
  }
}

const char* TKxModule::GetString(int what) const {
  // One buffer serves all modules. A text built in it, such as a unit or the last part of a path,
  // is overwritten by the next such call on any module, so callers must use or copy it at once.
  static std::string text;
  switch (what) {
    case kModuleTextUnit:
      text = UnitText(unit, false);
      return text.c_str();
    case kModuleTextName: {
      // A dump's scope stores its own name, whole, whatever it holds (an
      // empty name too); a module named by the kernel stores its dotted
      // path from the top.
      if (BuiltWithName()) return path.c_str();
      if (path.empty()) return nullptr;
      // Path "Kelvox.a.b" gives the name "b", and the parent path case below gives "Kelvox.a". A
      // path without a dot is returned unchanged by both.
      const std::size_t dot = path.rfind('.');
      text = dot == std::string::npos ? path : path.substr(dot + 1);
      return text.c_str();
    }
    case kModuleTextParentPath: {
      if (path.empty()) return BuiltWithName() ? path.c_str() : nullptr;
      if (BuiltWithName()) return path.c_str();
      const std::size_t dot = path.rfind('.');
      text = dot == std::string::npos ? path : path.substr(0, dot);
      return text.c_str();
    }
    case kModuleTextPath:
      return path.empty() && !BuiltWithName() ? nullptr : path.c_str();
    case kModuleKind:
      // An explicit kind text wins over the flags. Among the flags the first one tested decides,
      // and a module with none of them reads "module".
      if (extras_ && !extras_->kind_text.empty()) return extras_->kind_text.c_str();
      if (flags & kModuleTask) return "task";
      if (flags & kModuleFunction) return "function";
      if (flags & kModuleBegin) return "begin";
      if (flags & kModuleFork) return "fork";
      if (flags & kModuleBus) return "bus";
      return "module";
    default:
      return nullptr;
  }
}

void TKxModule::SetString(int what, const char* text) {
  // Null and empty texts are ignored, so a name or definition cannot be cleared this way.
  if (!text || !*text) return;
  if (what == kModuleTextName) {
    if (parent && !parent->path.empty()) {
      // The parent's path is copied in at this moment: under "Kelvox.a" the name "b" is stored as
      // "Kelvox.a.b". Renaming the parent later does not update its children, so parents must be
      // named first.
      path = parent->path + "." + text;
    } else {
      path = text;
    }
  } else if (what == kModuleTextDefinition) {
    Extras().definition_name = text;
  }
}

void TKxModule::Identify(const char* definition, const char* instance) {
  // A module whose state bits are all clear is refused and keeps its name and definition; the
  // report is printed only if kx_exception asks for it.
  if ((flags & kModuleStateMask) == 0) {
    if (kx_exception(kErrIdCallPlacement)) {
      print_message(" #KELVOX_ID called must be called at begining of constructor\n");
      print_message(" ##ignored\n");
    }
    return;
  }
  if ((flags & kModuleStateMask) == kModuleBuiltByKernel) flags = (flags & ~kModuleStateMask) | kModuleNamed;
  // Closing the bus here makes the module constructed next its sibling rather than its child. The
  // flag is cleared so that a second Identify does not close the parent too.
  if (flags & kModuleEndPending) {
    if (TKelvoxModule* top = TopModule()) top->EndModule();
    flags &= ~kModuleEndPending;
  }
  SetString(kModuleTextDefinition, definition);
  SetString(kModuleTextName, instance);
}

// Inserts at the head, so the list runs from newest to oldest. The variable must not already be on
// a list: pushing the current head again would link it to itself and make every walk endless.
void TKxModule::PushVariable(TKxVar* variable) {
  variable->next = variable_list;
  variable_list = variable;
  variable->holder = this;
}

void TKxModule::UnlinkVariable(TKxVar* variable) {
  // Walks the links rather than the nodes, so removing the head needs no special case. A variable
  // that is not on this list is left untouched, holder included.
  for (TKxVar** link = &variable_list; *link; link = &(*link)->next) {
    if (*link == variable) {
      *link = variable->next;
      variable->next = nullptr;
      if (variable->holder == this) variable->holder = nullptr;
      return;
    }
  }
}

// Besides editing the list, this is its iterator: pass null for the first match, then each result
// to get the one after it. Removing a variable clears its next pointer, so fetch the successor
// before removing the current one.
TKxVar* TKxModule::Variables(int code, TKxVar* variable) {
  switch (code) {
    case kVariablesPush:
      if (variable) PushVariable(variable);
      return variable;
    case kVariablesCreate: {
      TKxVar* created = new TKxVar;
      // The default constructor may have registered it already.
      if (created->holder != this) PushVariable(created);
      return created;
    }
    case kVariablesRemove:
      if (variable) UnlinkVariable(variable);
      return nullptr;
    default:
      break;
  }
  const bool filter = code != kVariablesNext && IsFilterCode(code);
  if (code != kVariablesNext && !filter) return nullptr;
  for (TKxVar* v = variable ? variable->next : variable_list; v; v = v->next) {
    if (!HasStorage(v)) continue;
    if (!filter || MatchesFilter(v, code)) return v;
  }
  return nullptr;
}

TKxModule* TKxModule::Buses(int code, TKxModule* bus) {
  switch (code) {
    case kBusesNext:
      // With a bus given, the step depends on that bus alone and not on this module. Each bus has
      // a single bus_link, so it can be on only one module's bus list at a time.
      if (bus) return bus->extras_ ? bus->extras_->bus_link : nullptr;
      return extras_ ? extras_->bus_list : nullptr;
    case kBusesPush:
      if (bus) {
        bus->Extras().bus_link = Extras().bus_list;
        // extras_ is certain to exist here because the line above has called Extras().
        extras_->bus_list = bus;
      }
      return bus;
    case kBusesRemove:
      if (!extras_ || !bus) return nullptr;
      for (TKxModule** link = &extras_->bus_list; *link; link = &(*link)->Extras().bus_link) {
        if (*link == bus) {
          *link = bus->Extras().bus_link;
          bus->extras_->bus_link = nullptr;
          break;
        }
      }
      return nullptr;
    default:
      return nullptr;
  }
}

TKxProcessBase* TKxModule::FindProcess(const char* name) const {
  if (!name) return nullptr;
  // The first process with an equal text for property 128 wins; processes without that text are
  // passed over.
  for (TKxProcessBase* p = FirstProcess(); p; p = p->next_in_module) {
    const char* own = p->PropertyText(128);
    if (own && std::strcmp(own, name) == 0) return p;
  }
  return nullptr;
}

void TKxModule::ResetForRun(int level) {
  flags &= ~kModuleRunFlags;
  ReleaseVariableSet();
  // A dynamic process is disabled before it goes, so that no value keeps
  // waking it; disabling deletes its dynamic children, which take
  // themselves out of this list as they die.
  for (TKxProcessBase** link = extras_ ? &extras_->process_list : nullptr; link && *link;) {
    // Read afresh from the link on every turn rather than saved ahead, because disabling a dynamic
    // process may delete the very process that followed it. The link itself stays valid: it is the
    // list head or lies in a process that was kept.
    TKxProcessBase* p = *link;
    if (p->flags & kProcessDynamic) {
      *link = p->next_in_module;
      p->next_in_module = nullptr;
      p->Disable();
      delete p;
    } else {
      // Static processes stay on the list and are rearmed, being told whether the level is
      // nonzero.
      p->Rearm(level != 0);
      link = &p->next_in_module;
    }
  }
  // Variable flags and values are touched only at level 0; other levels affect just the module's
  // flags, its variable set and its processes.
  if (level != 0) return;
  for (TKxVar* v = variable_list; v; v = v->next) {
    v->flags &= ~0x1FFu;
    // Only plain variables that own their data are reset. Those released from the variable set
    // above have lost kVarOwnsData and are skipped.
    const bool resettable = (v->flags & kVarOwnsData) && !(v->flags & kVarCompound) &&
                            !(v->flags & (0x2000u | 0x4000u));
    if (resettable && v->data) v->data->Reset();
  }
}

// ---------------------------------------------------------------------------
// TKelvoxModule

TKelvoxModule::TKelvoxModule() : TKxModule(TTopTag{}) {
  // Must be set before any other module is constructed, since AddToTree reports a fault when there
  // is no current module.
  under_construction = this;
  gKxVarHooks.module_path = VariableModulePath;
  Identify(kTopName, kTopName);
}

TKelvoxModule::~TKelvoxModule() {
  // ClearTree leaves bus modules alive, so those named in bus_processes are deleted below, after
  // the processes that serve them.
  ClearTree();
  for (auto& [net, process] : global_nets) {
    delete process;
    delete net;
  }
  global_nets.clear();
  // A set, so that a bus is deleted once however many pairs name it.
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
  // The module is left without a parent but still becomes current, so that later modules have
  // something to attach to.
  if (!current) {
    ReportTreeFault(kFatalModuleTree1);
    under_construction = module;
    return;
  }
  module->parent = current;
  module->first_child = nullptr;
  module->last_child = nullptr;
  module->next_sibling = nullptr;
  // The kept last child, unless the list was relinked by hand.
  TKxModule* last = current->last_child;
  if (!last || last->parent != current || !current->first_child) last = current->first_child;
  while (last && last->next_sibling) last = last->next_sibling;
  (last ? last->next_sibling : current->first_child) = module;
  current->last_child = module;
  // A bus inside an instance is on two lists: the ordinary child list and the instance's bus list.
  if ((current->flags & kModuleInstance) && (module->flags & kModuleBus)) current->Buses(kBusesPush, module);
  // The new module is now current, so a module constructed before the next EndModule becomes its
  // child, not its sibling.
  under_construction = module;
}

void TKelvoxModule::EndModule() {
  TKxModule* current = under_construction;
  if (!current || !current->parent) {
    ReportTreeFault(kFatalModuleTree2);
  } else {
    // At the top there is no parent, so a surplus call is reported and the current module stays as
    // it is.
    under_construction = current->parent;
  }
  building = false;
}

TKxModule* TKelvoxModule::Navigate(TKxModule* module, int code) const {
  switch (code) {
    case kNavigateTop:
      return const_cast<TKelvoxModule*>(this);
    case kNavigateOutermost:
      // Climbs to the ancestor directly below the top: for "Kelvox.a.b.c" that is a. A module
      // without a parent is its own outermost one, and null gives null.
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
  // The list works as a stack, so what is pushed last is tried first. For "a.b", the top does not
  // match and its children are pushed for "a"; a match there pushes its later siblings for "a",
  // then its children for "b". If the children fail, the siblings are still waiting.
  while (!pending.empty()) {
    auto [cur, index] = pending.back();
    pending.pop_back();
    for (; cur; cur = cur->next_sibling) {
      const bool named = NamedBy(cur, components[index]);
      if (named && index + 1 == components.size()) {
        // With a leaf, a scope counts only if it holds that variable; otherwise the search goes on
        // to its later namesakes.
        if (!leaf || VariableNamed(cur, *leaf)) return cur;
        continue;
      }
      if (!named && !(top_rule && cur == this)) continue;
      // Must be pushed before the children, so that a whole subtree is tried before the later
      // namesakes.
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
  // The search covers the starting module and its later siblings, not just what lies below it.
  TKxModule* from = start ? start : const_cast<TKelvoxModule*>(this);
  if (components.empty()) return nullptr;
  if (TKxModule* found = FindFrom(from, components, true, leaf)) return found;
  // Tried only when the main tree has no match. It begins at the root's children, so the secondary
  // root's own name is not part of a path.
  if (secondary_root) return FindFrom(secondary_root->first_child, components, false, leaf);
  return nullptr;
}

TKxModule* TKelvoxModule::FindModule(const char* path, TKxModule* start) const {
  TKxModule* from = start ? start : const_cast<TKelvoxModule*>(this);
  // A null path or the top's bare name gives back the starting module, which is the top only when
  // no start was passed.
  if (!path || std::strcmp(path, kTopName) == 0) return from;
  TKxSplitPath split;
  if (split.Split(path, true)) return nullptr;
  return FindComponents(split.Components(), start, nullptr);
}

TKxVar* TKelvoxModule::FindVariable(const char* full_name) const {
  TKxSplitPath split;
  // A bare variable name has no module components and finds nothing here; FindVariableIn handles
  // that case.
  if (split.Split(full_name, false) || split.Components().empty()) return nullptr;
  // Passing the leaf makes the search settle on a scope that really holds the variable, so the
  // lookup below does not stop at an earlier namesake without it.
  TKxModule* module = FindComponents(split.Components(), nullptr, &split.Leaf());
  return module ? VariableNamed(module, split.Leaf()) : nullptr;
}

TKxVar* TKelvoxModule::VariableNamed(const TKxModule* module, const std::string& component) {
  // The newest of several variables with the same name is found first, as PushVariable inserts at
  // the head.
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
    // The module's own variable takes precedence; a name with several components, or one not found
    // here, is looked up as a full path from the top.
    if (TKxVar* own = VariableNamed(module, split.Components().front())) return own;
  }
  if (TKxVar* found = FindVariable(name)) return found;
  // Quiet callers must be ready for null; the others get the dummy variable and can use the result
  // without a test.
  if (quiet) return nullptr;
  if (kx_exception(kWarnCantFindVariable)) {
    print_message(" #can't find variable: %s\n", name ? name : "");
    print_message(" ##returned variable is not correct\n");
  }
  return DummyVariable();
}

TKxModule* TKelvoxModule::ModuleOf(const TKxVar* variable) const {
  return variable ? variable->holder : nullptr;
}

bool TKelvoxModule::PathOf(const TKxVar* variable, std::string& out) const {
  out.clear();
  const TKxModule* holder = ModuleOf(variable);
  if (!holder) return false;
  // Passes true because a variable name will follow the path, so no component is treated as the
  // last.
  PathOfModule(holder, out, true);
  return true;
}

void TKelvoxModule::PathOfModule(const TKxModule* module, std::string& out, bool continued) const {
  out.clear();
  std::vector<const TKxModule*> chain;
  // Collected from the module upwards and written out in reverse, giving for example "Kelvox.a.b".
  // A module without a name contributes an empty component.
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
    // Siblings are pushed first so that the children are popped before them. The links are read
    // after the visit, so visit must not delete the module.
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
  // Visiting starts only when every module has been collected, so no links are followed any more.
  // If r has children a and b, and a has child c, the collected order is r, a, b, c and the visits
  // run c, b, a, r.
  for (auto it = order.rbegin(); it != order.rend(); ++it) visit(*it);
}

}  // namespace

void TKelvoxModule::ResetModules(TKxModule* start, int level) {
  TKxModule* from = start ? start : this;
  // Without a start the walk covers the whole tree whatever the level, yet ResetForRun still gets
  // the level passed in. With a start, level 0 also takes in its later siblings, while other
  // levels stay within its subtree.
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
  std::vector<TKxModule*> doomed;
  PostOrder(first_child, [&](TKxModule* m) {
    if (!(m->flags & kModuleBus)) doomed.push_back(m);
  });
  // Children come before their parents here. Modules made in blocks are not deleted one by one,
  // since their memory goes with named_scopes.
  for (TKxModule* m : doomed)
    if (!m->MadeInBlocks()) delete m;
  first_child = nullptr;
  last_child = nullptr;
  // The scopes of a dump go with their blocks.
  named_scopes.Clear();
  under_construction = this;
  // Listeners hear of it only if the tree held at least one module other than a bus.
  if (!doomed.empty()) NotifyDesignCleared();
}

bool TKelvoxModule::ComputePrecision(int& out) {
  out = 99;
  const int16_t default_precision = DefaultPrecision();
  const int16_t default_unit = DefaultUnit();
  int result = 99;
  PreOrder(this, [&](TKxModule* m) {
    // 99 marks a module whose time scale was never set; it takes both the default precision and
    // the default unit.
    if (m->precision == 99) {
      m->precision = default_precision;
      m->unit = default_unit;
    }
    // The smallest exponent is the finest step, so modules at -9 and -12 give a design precision
    // of -12.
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
      // Variables without storage are unlinked but not deleted. The link is not advanced after a
      // removal, because it already points to the next candidate.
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
  // Processes of child modules are initialised before those of their parent, and those of later
  // siblings before earlier ones.
  PostOrder(this, [&](TKxModule* m) {
    for (TKxProcessBase* p = m->FirstProcess(); p; p = p->next_in_module) p->Initialise();
  });
}

void TKelvoxModule::SetTimeScale(int exponent) {
  const auto e = static_cast<int16_t>(exponent);
  if (gKxSim) {
    // Changing the defaults as well gives modules constructed later the same scale as those
    // already in the tree.
    gKxSim->default_unit = e;
    gKxSim->default_precision = e;
  }
  PreOrder(this, [&](TKxModule* m) {
    m->unit = e;
    m->precision = e;
  });
}

void TKelvoxModule::UpdateGlobalNets() {
  // All global net processes run before the first bus process.
  for (auto& [net, process] : global_nets) process->Run();
  for (auto& [bus, process] : bus_processes) process->Run();
}

}  // namespace Kelvox
