// Every signal of the loaded design by its full name, for finding signals
// anywhere in the design. Built once per load on the window's thread (it
// asks the host); then a search reads it on a thread of its own, which
// never asks the kernel. The names lie in one buffer: a design of a
// million signals costs its names' bytes and an offset each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvox {

class TKxVar;
class TKxViewerHost;

class TKxSignalIndex {
 public:
  std::size_t Count() const { return vars_.size(); }
  bool Empty() const { return vars_.empty(); }
  // The full name without the top ("top.cpu.pc"), and the signal.
  std::string_view Name(std::size_t i) const {
    return std::string_view(text_).substr(starts_[i], starts_[i + 1] - starts_[i]);
  }
  TKxVar* Var(std::size_t i) const { return vars_[i]; }

  void Add(std::string_view name, TKxVar* var);
  void Clear();
  void Reserve(std::size_t count, std::size_t bytes);

 private:
  std::string text_;
  std::vector<std::size_t> starts_{0};
  std::vector<TKxVar*> vars_;
};

// Every signal below the top, module by module in the tree's order.
TKxSignalIndex BuildSignalIndex(TKxViewerHost& host);

}  // namespace Kelvox
