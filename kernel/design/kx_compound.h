// Member lists of compound variables: a port connected to a compound
// actual holds one member variable per piece of the actual's storage.
#pragma once

#include <vector>

namespace Kelvox {

class TKxData;
class TKxVar;

// The members kept for a compound storage, or null when it has none.
std::vector<TKxVar*>* CompoundMembers(const TKxData* storage);
// Creates (or returns) the member list of a compound storage.
std::vector<TKxVar*>& MakeCompoundMembers(const TKxData* storage);
// Forgets the member list (the members themselves are the caller's).
void DropCompoundMembers(const TKxData* storage);

}  // namespace Kelvox
