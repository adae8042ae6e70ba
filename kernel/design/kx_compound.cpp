#include "kernel/design/kx_compound.h"

#include <unordered_map>

namespace Kelvox {

namespace {

// Compound storages are rare (port connections only), so a side table keeps
// their members instead of a slot in every value.
std::unordered_map<const TKxData*, std::vector<TKxVar*>>& Table() {
  static std::unordered_map<const TKxData*, std::vector<TKxVar*>> table;
  return table;
}

}  // namespace

std::vector<TKxVar*>* CompoundMembers(const TKxData* storage) {
  auto it = Table().find(storage);
  return it == Table().end() ? nullptr : &it->second;
}

std::vector<TKxVar*>& MakeCompoundMembers(const TKxData* storage) { return Table()[storage]; }

void DropCompoundMembers(const TKxData* storage) { Table().erase(storage); }

}  // namespace Kelvox
