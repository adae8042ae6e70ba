// The host's three sets of window callbacks: text sinks, status sinks and
// after-load sinks. Each holds a function at most once and calls them in
// the order they were added.
#pragma once

#include <algorithm>
#include <vector>

namespace Kelvox {

using TKxTextSink = void (*)(const char* text);
using TKxStatusSink = void (*)(unsigned flags);
using TKxAfterLoadSink = void (*)(int with_config);

template <typename TFunction>
class TKxCallbackSet {
 public:
  // True when fn was not in the set yet. A null fn is refused.
  bool Add(TFunction fn) {
    if (!fn || std::find(functions_.begin(), functions_.end(), fn) != functions_.end()) return false;
    functions_.push_back(fn);
    return true;
  }
  void Clear() { functions_.clear(); }
  bool Empty() const { return functions_.empty(); }

  template <typename... TArgs>
  void Call(TArgs... args) const {
    // A copy: a callback may register or clear callbacks while it runs.
    const std::vector<TFunction> functions = functions_;
    for (TFunction fn : functions) fn(args...);
  }

 private:
  std::vector<TFunction> functions_;
};

bool AddTextSink(TKxTextSink fn);
bool AddStatusSink(TKxStatusSink fn);
bool AddAfterLoadSink(TKxAfterLoadSink fn);

// Calls every sink of a set; only on the window's thread.
void CallTextSinks(const char* text);
void CallStatusSinks(unsigned flags);

// Empties the three sets.
void ClearCallbackSets();

}  // namespace Kelvox
