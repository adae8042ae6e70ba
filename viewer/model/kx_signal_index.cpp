/*
 * Walks the host's modules once and stores each signal's dotted path in one shared buffer. Name i
 * lies between starts_[i] and starts_[i + 1], so starts_ must hold one entry more than vars_.
 */
#include "viewer/model/kx_signal_index.h"

#include <algorithm>
#include <utility>

#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

void TKxSignalIndex::Add(std::string_view name, TKxVar* var) {
  text_.append(name);
  // Adding "a.b" and then "a.cd" makes the offsets 0, 3, 7.
  starts_.push_back(text_.size());
  vars_.push_back(var);
}

void TKxSignalIndex::Clear() {
  text_.clear();
  // The leading 0 is where the first name begins; Name would read wrong bounds without it.
  starts_.assign(1, 0);
  vars_.clear();
}

void TKxSignalIndex::Reserve(std::size_t count, std::size_t bytes) {
  text_.reserve(bytes);
  starts_.reserve(count + 1);
  vars_.reserve(count);
}

namespace {

// Depth first with a stack of its own: a design nested thousands deep
// costs no stack frames.
void AddModules(TKxViewerHost& host, TKxModule* first, TKxSignalIndex& index) {
  std::vector<std::pair<TKxModule*, std::string>> todo;
  for (TKxModule* m = first; m; m = host.Navigate(m, kNavigateNextSibling)) todo.emplace_back(m, std::string());
  // The stack is popped from its end, so the first module has to lie last.
  std::reverse(todo.begin(), todo.end());
  while (!todo.empty()) {
    auto [module, prefix] = std::move(todo.back());
    todo.pop_back();
    const std::string path = prefix + host.ModuleText(module, kModuleName) + ".";
    for (TKxVar* v = host.FirstVariable(module); v; v = host.NextVariable(v)) index.Add(path + host.VarName(v), v);
    std::vector<std::pair<TKxModule*, std::string>> children;
    for (TKxModule* c = host.Navigate(module, kNavigateFirstChild); c; c = host.Navigate(c, kNavigateNextSibling))
      children.emplace_back(c, path);
    // Children go on in reverse for the same reason: a module's whole subtree is indexed before
    // its next sibling.
    todo.insert(todo.end(), std::make_move_iterator(children.rbegin()), std::make_move_iterator(children.rend()));
  }
}

}  // namespace

TKxSignalIndex BuildSignalIndex(TKxViewerHost& host) {
  TKxSignalIndex index;
  TKxModule* top = host.TopModule();
  if (!top) return index;
  // The top module is the program's own ("Kelvox"): names start below it.
  if (host.ModuleText(top, kModuleName) == "Kelvox") top = host.Navigate(top, kNavigateFirstChild);
  // A "Kelvox" root without children leaves top null, and the index stays empty.
  AddModules(host, top, index);
  return index;
}

}  // namespace Kelvox
