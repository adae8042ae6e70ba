// Writing values into variables' storage: update records, their
// application, and change notification with its history marks.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxData;
class TKxVar;
class TKxProcessBase;
struct TKxUpdateRecord;

// Writes an update record into target (null: the record's own target).
// Returns the wired-net result for wired targets, else 0.
int ApplyUpdate(TKxUpdateRecord* record, TKxVar* target);
// Writes an evaluation result into target, as an update of driver would.
int ApplyResult(TKxVar* result, TKxVar* target, TKxProcessBase* driver);
// Compares a value with its previous value; when it changed, wakes the
// attached processes, keeps the new previous value and marks it for the
// history. True when it changed.
bool NotifyChange(TKxData* value);
// Puts a dumped variable on the simulator's changed-variable list once.
void MarkVariableChanged(TKxVar* variable);

// Hands an update record back to the simulator's data pool.
void GiveUpdateRecord(TKxUpdateRecord* record);
// Releases the temporaries of the variable pool (after each process run).
void ReleaseVariablePool(bool full);
// Resolves a wired net that received a driver value in this pass.
void ResolveWired(TKxProcessBase* net);

}  // namespace Kelvox
