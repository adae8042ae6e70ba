#include "console/kx_design_listing.h"

#include <cctype>
#include <utility>
#include <vector>

#include "kernel/design/kx_module.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_user_process.h"
#include "kernel/text/kx_path_text.h"

namespace Kelvox {

namespace {

void Write(const std::string& text) { KxOutput().Write(text.c_str()); }

std::string ProcessText(TKxProcessBase& process, int code) {
  const char* text = process.PropertyText(code);
  return text ? text : "";
}

// A list: its heading, then the entries indented by 4, one per line above
// level 1, else side by side, closed by one line feed.
//
// The indentation goes back to 0 before the closing line feed, and entries
// on lines of their own are separated rather than ended by line feeds: the
// output would otherwise hold an indented, still empty line when the
// indentation changes, and flush its blanks in front of the next text.
void BeginEntries(const char* heading) {
  Write(heading);
  KxOutput().SetIndent(4);
}

void WriteEntry(const std::string& entry, int level, bool first) {
  if (level > 1) {
    Write(first ? entry : "\n" + entry);
  } else {
    Write(entry + " ");
  }
}

void EndEntries() {
  KxOutput().SetIndent(0);
  Write("\n");
}

std::string SensitivityName(const TKxVar& v) {
  std::string name = v.name ? v.name : "?";
  if (v.flags & kVarEdgeRising) return "posedge " + name;
  if (v.flags & kVarEdgeFalling) return "negedge " + name;
  return name;
}

// Level 3: the kind list, then what a process of the design is sensitive
// to, " (a, posedge clk)".
std::string ProcessDetails(TKxProcessBase& process) {
  std::string text;
  const std::string kinds = ProcessText(process, kProcessTextKindList);
  if (!kinds.empty()) text += " " + kinds;
  const auto* user = dynamic_cast<const TKxProcess*>(&process);
  if (!user || user->sensitivity.empty()) return text;
  text += " (";
  for (std::size_t i = 0; i < user->sensitivity.size(); ++i) {
    if (i) text += ", ";
    text += SensitivityName(*user->sensitivity[i]);
  }
  return text + ")";
}

}  // namespace

std::string ModuleText(const TKxModule& module, int selector) {
  const char* text = module.GetString(selector);
  return text ? text : "";
}

bool IsNumberArgument(const char* text) {
  if (*text == '-' || *text == '+') ++text;
  if (!*text) return false;
  for (; *text; ++text)
    if (!std::isdigit(static_cast<unsigned char>(*text))) return false;
  return true;
}

std::string ConsoleName(std::string_view name, bool last) {
  const std::string plain(name);
  if (!IsNumberArgument(plain.c_str())) return PathComponentText(name, last);
  return "\\" + plain + (last ? "" : " ");
}

std::string ListedName(const TKxModule& module, bool last) {
  return ConsoleName(ModuleText(module, kModuleTextName), last);
}

TKxModule* ChildNamed(const TKxModule& module, const char* name) {
  for (TKxModule* child = module.first_child; child; child = child->next_sibling) {
    const char* own = child->GetString(kModuleTextName);
    if (own && SamePathName(own, name)) return child;
  }
  return nullptr;
}

std::string ProcessDescription(TKxProcessBase& process, int level) {
  if (process.flags & kProcessInternalKindMask) return "internal process";
  std::string text = ProcessText(process, kProcessTextName);
  if (text.empty() && level < 1) text = " ";
  if (level >= 1) text += "(" + ProcessText(process, kProcessTextKind) + ")";
  if (level >= 3) text += ProcessDetails(process);
  return text;
}

void PrintProcessList(TKxModule& module, int level) {
  if (!module.FirstProcess()) return;
  BeginEntries("  processes:\n");
  for (TKxProcessBase* p = module.FirstProcess(); p; p = p->next_in_module) {
    WriteEntry(ProcessDescription(*p, level), level, p == module.FirstProcess());
  }
  EndEntries();
}

void PrintVariableList(TKxModule& module, int level) {
  TKxVar* first = module.Variables(kVariablesNext, nullptr);
  if (!first) return;
  BeginEntries("  variables:\n");
  for (TKxVar* v = first; v; v = module.Variables(kVariablesNext, v)) {
    WriteEntry(VariableDescription(*v, level), level, v == first);
  }
  EndEntries();
}

void PrintScope(TKxModule& scope, int level) {
  // A dump's scope stores its name alone, which is shown as the console
  // takes it back.
  const std::string path = scope.BuiltWithName() ? ListedName(scope, true) : ModuleText(scope, kModuleTextPath);
  if (!scope.first_child) {
    Write(path + "\n  (no submodules)\n");
  } else {
    BeginEntries((path + "\n  submodules:\n").c_str());
    for (TKxModule* child = scope.first_child; child; child = child->next_sibling) {
      std::string entry = ListedName(*child, level <= 0);
      if (level > 0) entry += "(" + ModuleText(*child, kModuleKind) + ")";
      WriteEntry(entry, 0, child == scope.first_child);
    }
    EndEntries();
  }
  if (level > 0) {
    PrintProcessList(scope, level);
    PrintVariableList(scope, level);
  }
}

// Walks with an explicit stack: a dump may nest scopes deeper than the
// call stack would allow.
void PrintTree(TKxModule* module, int depth) {
  std::vector<std::pair<TKxModule*, int>> pending;
  if (module) pending.emplace_back(module, depth);
  while (!pending.empty()) {
    auto [m, d] = pending.back();
    pending.pop_back();
    Write(std::string(static_cast<std::size_t>(2 * d), ' ') + ListedName(*m, true) + "\n");
    PrintProcessList(*m, d + 1);
    if (m->next_sibling) pending.emplace_back(m->next_sibling, d);
    if (m->first_child) pending.emplace_back(m->first_child, d + 1);
  }
}

}  // namespace Kelvox
