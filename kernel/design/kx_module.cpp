// TKxModule: one scope of the design tree (its root, TKelvoxModule:
// kx_kelvox_module.cpp).
#include "kernel/design/kx_module.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/text/kx_time_units.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// Variables without storage are passed over by the walk in Variables. MatchesFilter follows data
// for its highest codes, so this test has to come first.
bool HasStorage(const TKxVar* v) { return v->data != nullptr; }

// Whether a variable passes one of the filter codes of Variables.
bool MatchesFilter(const TKxVar* v, int code) {
  // The code 0x80000000 arrives as a negative int; as unsigned it equals its case label again.
  const uint32_t c = static_cast<uint32_t>(code);
  switch (c) {
    case 0x200: case 0x400: case 0x600: case 0x1200: case 0x1400:
      // The whole field must be equal, not just one bit: flags holding 0x600 pass code 0x600 but
      // not 0x200 or 0x400.
      return (v->flags & 0x7E00u) == c;
    case 0x400000:
      // A single bit is tested here, so a variable whose field is 0x500000, 0x600000 or 0x700000
      // passes too. Code 0x800000 likewise lets 0x900000, 0xA00000 and 0xB00000 through.
      return (v->flags & 0x400000u) != 0;
    case 0x500000: case 0x600000: case 0x700000: case 0x900000: case 0xA00000: case 0xB00000:
      return (v->flags & 0xF00000u) == c;
    case 0x800000:
      return (v->flags & 0x800000u) != 0;
    case 0x10000000: case 0x20000000: case 0x40000000: case 0x80000000:
      return (v->data->type & 0xF0000000u) == c;
    default:
      return false;
  }
}

// Holds the same codes as MatchesFilter, and the two lists must change together: a code absent
// here makes Variables answer null before it walks the list.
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

}  // namespace

int16_t TKxModule::DefaultUnit() { return gKxSim ? gKxSim->default_unit : 0; }
int16_t TKxModule::DefaultPrecision() { return gKxSim ? gKxSim->default_precision : 0; }

// The root joins no tree, so nothing is added here.
TKxModule::TKxModule(TTopTag) : precision(DefaultPrecision()), unit(DefaultUnit()), flags(kModuleTop | 1) {}

TKxModule::TKxModule(const char* name) : precision(DefaultPrecision()), unit(DefaultUnit()) {
  if (name) path = name;
  flags = kModuleInstance | kModuleBuiltWithName;
  if (TKelvoxModule* top = TopModule()) top->AddToTree(this);
}

// Only the address of name is kept. The text must outlive the module and lie at an even address,
// because the lowest bit of the stored word marks an owned copy that gets freed.
TKxModule::TKxModule(const char* name, TShownName) : precision(DefaultPrecision()), unit(DefaultUnit()) {
  path.Show(name);
  flags = kModuleInstance | kModuleBuiltWithName;
  if (TKelvoxModule* top = TopModule()) top->AddToTree(this);
}

TKxModule::TKxModule(int type) : precision(DefaultPrecision()), unit(DefaultUnit()), flags(1) {
  TKelvoxModule* top = TopModule();
  switch (type) {
    case 99:
      // Type 99 returns before AddToTree, as a top has no parent to join.
      flags = kModuleTop | 1;
      return;
    case 1:
      flags = kModuleKernelScope | 1;
      break;
    case 2:
      // The pending end stays set until Identify, which closes the module with EndModule and
      // clears the bit.
      flags = kModuleBus | kModuleEndPending | 1;
      break;
    default:
      flags = kModuleInstance | 1;
      if (top) top->building = true;
      break;
  }
  if (top) top->AddToTree(this);
}

// The tree forgets the module first, while it is still whole. Variables left in the list are not
// deleted, only detached, so that none keeps a holder that is gone.
TKxModule::~TKxModule() {
  if (TKelvoxModule* top = TopModule(); top && top != this) top->ForgetModule(this);
  ReleaseVariableSet();
  DeleteProcesses();
  for (TKxVar* v = variable_list; v; v = v->next) {
    if (v->holder == this) v->holder = nullptr;
  }
}

bool TKxModule::MadeInBlocks() const {
  const TKelvoxModule* top = TopModule();
  return top && top->named_scopes.Holds(this);
}

// Allocates on first use. Code that only reads tests extras_ instead, so that asking a plain scope
// a question costs it no memory.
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
  // Clearing a kind that was never stored allocates nothing. Clearing a stored one makes GetString
  // fall back on the flags.
  if (!text.empty() || extras_) Extras().kind_text.assign(text);
}

void TKxModule::ReleaseVariableSet() {
  if (!extras_) return;
  std::set<TKxVar*>& variable_set = extras_->variable_set;
  for (TKxVar* v : variable_set) {
    // Storage and name go only where the flags say the variable owns them. Dropping both flags
    // afterwards keeps them from being released a second time, and the variable itself stays in
    // variable_list.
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
  // The head is cleared before the first delete, so whoever looks at the list meanwhile finds it
  // empty.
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
      // Counts variables without storage as well, which Variables skips: three in the list, one of
      // them with null data, count as 3 but are walked as 2.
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
      // The time format belongs to the simulator, so setting it through one module changes the
      // answer of all; without a simulator it reads 0 and SetValue ignores it.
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
      // Replaces the whole word, including the state bits that Identify and BuiltWithName read.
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
  // One buffer serves all modules, so a pointer into it holds only until the next call that fills
  // it; a caller that needs the text longer must copy it.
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
      const std::string_view whole = path;
      const std::size_t dot = whole.rfind('.');
      // "top.cpu.alu" gives "alu"; a path without a dot is its own last part.
      text = dot == std::string_view::npos ? whole : whole.substr(dot + 1);
      return text.c_str();
    }
    case kModuleTextParentPath: {
      if (path.empty()) return BuiltWithName() ? path.c_str() : nullptr;
      if (BuiltWithName()) return path.c_str();
      const std::string_view whole = path;
      const std::size_t dot = whole.rfind('.');
      // "top.cpu.alu" gives "top.cpu", while "top", having no dot, comes back whole.
      text = dot == std::string_view::npos ? whole : whole.substr(0, dot);
      return text.c_str();
    }
    case kModuleTextPath:
      return path.empty() && !BuiltWithName() ? nullptr : path.c_str();
    case kModuleKind:
      // A stored kind word wins over the flags. With none of the tested bits set, as for an
      // instance or the top, the answer is "module".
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
  if (!text || !*text) return;
  if (what == kModuleTextName) {
    if (parent && !parent->path.empty()) {
      // Under a parent with path "top.cpu", the name "alu" is stored as "top.cpu.alu". The
      // parent's path is copied at this moment, so the parent must be named first.
      path = std::string(parent->path.view()) + "." + text;
    } else {
      path = text;
    }
  } else if (what == kModuleTextDefinition) {
    Extras().definition_name = text;
  }
}

void TKxModule::Identify(const char* definition, const char* instance) {
  // With all state bits zero the call is reported and changes nothing.
  if ((flags & kModuleStateMask) == 0) {
    ReportFault(kErrIdCallPlacement, "KELVOX_ID called must be called at begining of constructor", "ignored");
    return;
  }
  // State 1 becomes 2, not 3, so BuiltWithName stays false and the path is still read as a dotted
  // one.
  if ((flags & kModuleStateMask) == kModuleBuiltByKernel) flags = (flags & ~kModuleStateMask) | kModuleNamed;
  if (flags & kModuleEndPending) {
    if (TKelvoxModule* top = TopModule()) top->EndModule();
    // Cleared so that a second Identify does not end the module again.
    flags &= ~kModuleEndPending;
  }
  SetString(kModuleTextDefinition, definition);
  SetString(kModuleTextName, instance);
}

void TKxModule::PushVariable(TKxVar* variable) {
  // Added at the head, so a walk meets the newest first: a, b, c pushed in turn are read as c, b,
  // a. The variable must not be in a list already, since its next is overwritten.
  variable->next = variable_list;
  variable_list = variable;
  variable->holder = this;
}

void TKxModule::UnlinkVariable(TKxVar* variable) {
  // Walking the links rather than the variables lets the head be removed like any other entry. A
  // variable not found is left untouched.
  for (TKxVar** link = &variable_list; *link; link = &(*link)->next) {
    if (*link == variable) {
      *link = variable->next;
      variable->next = nullptr;
      if (variable->holder == this) variable->holder = nullptr;
      return;
    }
  }
}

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
  // The variable passed in is the cursor: null starts at the head, the last answer continues after
  // it. A cursor removed in between has a null next, which ends the walk.
  for (TKxVar* v = variable ? variable->next : variable_list; v; v = v->next) {
    if (!HasStorage(v)) continue;
    if (!filter || MatchesFilter(v, code)) return v;
  }
  return nullptr;
}

TKxModule* TKxModule::Buses(int code, TKxModule* bus) {
  switch (code) {
    case kBusesNext:
      if (bus) return bus->extras_ ? bus->extras_->bus_link : nullptr;
      return extras_ ? extras_->bus_list : nullptr;
    case kBusesPush:
      if (bus) {
        // The link lives in the bus's extras and the head in this module's. The call to Extras
        // here also creates the latter, which the next line uses directly.
        bus->Extras().bus_link = Extras().bus_list;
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
  for (TKxProcessBase* p = FirstProcess(); p; p = p->next_in_module) {
    // A process without a name text is skipped; among equal names the first in the list wins.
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
    TKxProcessBase* p = *link;
    if (p->flags & kProcessDynamic) {
      *link = p->next_in_module;
      p->next_in_module = nullptr;
      p->Disable();
      delete p;
    } else {
      p->Rearm(level != 0);
      link = &p->next_in_module;
    }
  }
  if (level != 0) return;
  for (TKxVar* v = variable_list; v; v = v->next) {
    v->flags &= ~0x1FFu;
    // Variables released above have lost their ownership flag and are passed over here, as are
    // compound ones and those with bit 0x2000 or 0x4000.
    const bool resettable = (v->flags & kVarOwnsData) && !(v->flags & kVarCompound) &&
                            !(v->flags & (0x2000u | 0x4000u));
    if (resettable && v->data) v->data->Reset();
  }
}

}  // namespace Kelvox
