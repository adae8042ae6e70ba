// Modules: the scopes of the design tree, and the top module "Kelvox".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kernel/design/kx_module_name.h"
#include "kernel/design/kx_scope_index.h"

namespace Kelvox {

class TKxVar;
class TKxProcessBase;

// Module flag bits.
inline constexpr uint32_t kModuleStateMask = 0x1F;
inline constexpr uint32_t kModuleBuiltByKernel = 1;
inline constexpr uint32_t kModuleNamed = 2;
inline constexpr uint32_t kModuleBuiltWithName = 3;
inline constexpr uint32_t kModuleElaborated = 8;
inline constexpr uint32_t kModuleRunFlags = 0x70000;
inline constexpr uint32_t kModuleTop = 0x800000;
inline constexpr uint32_t kModuleTask = 0x01000000;
inline constexpr uint32_t kModuleFunction = 0x02000000;
inline constexpr uint32_t kModuleBegin = 0x04000000;
inline constexpr uint32_t kModuleFork = 0x08000000;
inline constexpr uint32_t kModuleEndPending = 0x10000000;
inline constexpr uint32_t kModuleKernelScope = 0x20000000;
inline constexpr uint32_t kModuleBus = 0x40000000;
inline constexpr uint32_t kModuleInstance = 0x80000000;

// Selector codes of the module's text and number properties.
inline constexpr int kModuleTextUnit = 5;
inline constexpr int kModuleTextDefinition = 112;
inline constexpr int kModuleTextName = 128;
inline constexpr int kModuleTextParentPath = 129;
inline constexpr int kModuleTextPath = 130;
inline constexpr int kModuleKind = 0x10000000;  // the flags (GetValue, SetValue), the kind text (GetString)
inline constexpr int kModulePrecision = 4;
inline constexpr int kModuleUnit = 5;
inline constexpr int kModuleVariableCount = 2048;
inline constexpr int kModuleProcessCount = 2049;
// The scheduler's "%t" time format, which every module answers alike.
inline constexpr int kModuleTimeFormatUnits = 49;
inline constexpr int kModuleTimeFormatPrecision = 50;
inline constexpr int kModuleTimeFormatWidth = 52;

// Navigation codes.
inline constexpr int kNavigateTop = 1792;
inline constexpr int kNavigateOutermost = 1793;
inline constexpr int kNavigateParent = 1794;
inline constexpr int kNavigateFirstChild = 1795;
inline constexpr int kNavigateNextSibling = 1796;

// Variable list codes.
inline constexpr int kVariablesNext = 0;
inline constexpr int kVariablesPush = 0x3001;
inline constexpr int kVariablesCreate = 0x2003;
inline constexpr int kVariablesRemove = 0x3003;
inline constexpr int kBusesNext = 0;
inline constexpr int kBusesPush = 0x3002;
inline constexpr int kBusesRemove = 0x3004;

class TKxModule {
 public:
  // A named scope, as the VCD reader makes them; it joins the tree under
  // the module under construction and becomes that module itself.
  explicit TKxModule(const char* name);
  // A kernel-built scope: 99 the top, 1 a kernel scope, 2 a bus, any other
  // a module instance.
  explicit TKxModule(int type);
  // Not virtual: the top is deleted as the top, a dump's scopes by their
  // blocks, any other module as a module, and a dump of a million scopes
  // would pay a table pointer in each.
  ~TKxModule();
  TKxModule(const TKxModule&) = delete;
  TKxModule& operator=(const TKxModule&) = delete;

  int GetValue(int what) const;
  // Iterates, filters and edits the variable list (codes above).
  TKxVar* Variables(int code, TKxVar* variable);
  // True for a dump's scope made in the blocks of the top's scope index,
  // which destroys it; every other module is deleted.
  bool MadeInBlocks() const;

  // The time unit and precision a new module takes: the simulator's.
  static int16_t DefaultUnit();
  static int16_t DefaultPrecision();

  void SetValue(int what, int value);
  const char* GetString(int what) const;
  void SetString(int what, const char* text);
  void Identify(const char* definition, const char* instance);
  TKxModule* Buses(int code, TKxModule* bus);
  TKxProcessBase* FirstProcess() const { return extras_ ? extras_->process_list : nullptr; }
  TKxProcessBase* FindProcess(const char* name) const;
  // The head of the process list, for the processes that join and leave it.
  TKxProcessBase*& ProcessListHead() { return Extras().process_list; }
  // The variables a running module constructor registered.
  std::set<TKxVar*>& VariableSet() { return Extras().variable_set; }
  const std::string& DefinitionName() const;
  // The scope kind word of scope types beyond module, task, function, begin
  // and fork ("interface", "struct", "vhdl_architecture", ...); the kind
  // text answers it when it is set.
  std::string_view KindText() const;
  void SetKindText(std::string_view text);

  // Resets this module for a simulator reset; level 0 also resets its
  // variables' storage.
  void ResetForRun(int level);
  // A dump's scope, which stores its own name rather than a dotted path.
  bool BuiltWithName() const { return (flags & kModuleStateMask) == kModuleBuiltWithName; }

  int16_t precision = 99;
  int16_t unit = 0;
  uint32_t flags = 0;
  TKxModuleName path;
  TKxModule* parent = nullptr;
  TKxModule* first_child = nullptr;
  TKxModule* next_sibling = nullptr;
  TKxVar* variable_list = nullptr;  // linked through the variables' next field

 protected:
  struct TTopTag {};
  explicit TKxModule(TTopTag);
  // A dump's scope that shows a name kept elsewhere (at an even address).
  struct TShownName {};
  TKxModule(const char* name, TShownName);

 private:
  // What only some modules have: the scopes of a dump have none of it, and
  // a dump of a million scopes would pay for it a million times.
  struct TExtras {
    std::string definition_name;
    std::string kind_text;
    std::set<TKxVar*> variable_set;  // registered by a running module constructor
    TKxModule* bus_list = nullptr;
    TKxModule* bus_link = nullptr;  // next bus of the instance's bus list
    TKxProcessBase* process_list = nullptr;
  };
  TExtras& Extras();

  std::unique_ptr<TExtras> extras_;

  void PushVariable(TKxVar* variable);
  void UnlinkVariable(TKxVar* variable);
  void ReleaseVariableSet();
  void DeleteProcesses();
};

// A scope of a dump (the named constructor's), made in the blocks of the
// top module's scope index, which destroys it with the tree, and showing
// the name the index keeps.
class TKxScopeModule final : public TKxModule {
 public:
  explicit TKxScopeModule(const char* kept_name) : TKxModule(kept_name, TShownName{}) {}
};

class TKelvoxModule : public TKxModule {
 public:
  TKelvoxModule();
  ~TKelvoxModule();

  void AddToTree(TKxModule* module);
  void EndModule();
  // The definitions of a dump are over: the children added last, which the
  // tree keeps while it is built, are forgotten (and walked to when a
  // module gets a child again).
  void ForgetLastChildren();
  // A module that goes: no child added last points at it any more.
  void ForgetModule(const TKxModule* module);
  TKxModule* Navigate(TKxModule* module, int code) const;
  TKxModule* FindModule(const char* path, TKxModule* start = nullptr) const;
  TKxVar* FindVariable(const char* full_name) const;
  TKxVar* FindVariableIn(TKxModule* module, const char* name, bool quiet);
  TKxModule* ModuleOf(const TKxVar* variable) const;
  // The path of the modules from the top down to the holder of variable,
  // ready for a "." and the variable's name; false and an empty text when
  // no module holds it.
  bool PathOf(const TKxVar* variable, std::string& out) const;
  // The path of the modules from the top down to module, each name written
  // as a path component (kernel/text/kx_path_text.h). continued: more
  // components follow, so a last escaped name gets its closing blank.
  void PathOfModule(const TKxModule* module, std::string& out, bool continued = false) const;
  void ResetModules(TKxModule* start, int level);
  void ClearTree();
  bool ComputePrecision(int& out);
  void Elaborate(bool keep);
  void InitialiseModules();
  void UpdateGlobalNets();
  // A design read with a time scale: every module, and the modules made
  // from now on, take it as their unit and precision.
  void SetTimeScale(int exponent);

  TKxModule* under_construction = this;
  bool building = false;
  std::map<TKxVar*, TKxProcessBase*> global_nets;
  std::map<TKxModule*, TKxProcessBase*> bus_processes;
  TKxModule* secondary_root = nullptr;

 private:
  // The child added last of each module that got one while the tree was
  // built, so that a module with many children takes a new one without
  // walking the sibling list. Kept here rather than in every module: a
  // dump of a million scopes would pay a word in each for as long as it
  // is open. Declared before the scopes, which forget themselves here as
  // they are destroyed.
  std::unordered_map<const TKxModule*, TKxModule*> last_children_;

 public:
  // A dump's scopes, made in blocks and found by parent, kind and name;
  // emptied with the tree.
  TKxScopeIndex named_scopes;
  std::string time_format_suffix;

 private:
  // The first module that the components name, searched from the sibling
  // list at first; with a leaf, the first such module that holds a
  // variable of that name.
  TKxModule* FindFrom(TKxModule* first, const std::vector<std::string>& components, bool top_rule,
                      const std::string* leaf) const;
  TKxModule* FindComponents(const std::vector<std::string>& components, TKxModule* start,
                            const std::string* leaf) const;
  // The first variable of module's list that the path component names.
  static TKxVar* VariableNamed(const TKxModule* module, const std::string& component);
  TKxVar* DummyVariable();

  TKxVar* dummy_ = nullptr;  // answer of a failed FindVariableIn: unnamed 1-bit reg, x
};

// The top module of the simulator, or null.
TKelvoxModule* TopModule();

}  // namespace Kelvox
