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
// Writes `width` bits of the planes (from bit 0) into the target's storage
// at bit `position`, as an update of driver would: a plain storage takes
// them and notifies, a wired net takes them into the driver's slot.
int ApplyBits(TKxVar* target, uint32_t position, uint32_t width, const uint32_t* a, const uint32_t* b,
              TKxProcessBase* driver);
// Compares a value with its previous value; when it changed, wakes the
// attached processes, keeps the new previous value and marks it for the
// history. True when it changed.
bool NotifyChange(TKxData* value);
// Wakes the processes attached to a value that changed, except one: bit
// events judge the change against previous planes the caller kept (a
// wired net keeps none of its own), the others are scheduled.
void WakeValueReaders(TKxData* value, const uint32_t* prevA, const uint32_t* prevB,
                      const TKxProcessBase* except);
// Puts a dumped variable on the simulator's changed-variable list once.
void MarkVariableChanged(TKxVar* variable);
// Puts a value the history records on the simulator's changed-data list
// once per step.
void MarkDataChanged(TKxData* value);

// dst[pos .. pos+width) := src[from .. from+width).
void PlaceBits(uint32_t* dst, uint32_t pos, const uint32_t* src, uint32_t from, uint32_t width);

// Hands an update record back to the simulator's data pool.
void GiveUpdateRecord(TKxUpdateRecord* record);
// Releases the temporaries of the variable pool (after each process run).
void ReleaseVariablePool(bool full);
// Resolves a wired net that received a driver value in this pass.
void ResolveWired(TKxProcessBase* net);

}  // namespace Kelvox
