// The events of one simulation time: pending value updates and the
// processes to run in that step.
#pragma once

#include <cstdint>
#include <set>
#include <vector>

namespace Kelvox {

struct TKxUpdateRecord;
class TKxProcessBase;

struct TKxTimeBlock {
  TKxTimeBlock* next = nullptr;
  uint64_t time = 0;
  std::vector<TKxUpdateRecord*> active_updates;       // applied at the start of every pass
  std::vector<TKxUpdateRecord*> nonblocking_updates;  // applied once nothing else is left
  std::set<TKxProcessBase*> processes;        // ordered by address, each at most once
};

}  // namespace Kelvox
