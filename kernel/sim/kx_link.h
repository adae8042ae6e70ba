// Sensitivity: how a process comes to be woken by the values it reads. A
// plain variable adds the process to its value's list; an edge reference
// (kVarEdgeRising / kVarEdgeFalling) or a slice of a wider storage listens
// through a bit-event process of the value; a bus links each member.
#pragma once

#include <vector>

namespace Kelvox {

class TKxProcessBase;
class TKxVar;

// Makes the process sensitive to one variable (or to the operands of an
// expression node). False, with a report, when nothing could be linked.
bool Link(TKxProcessBase* process, TKxVar* variable);
// Makes the process sensitive to an edge of the variable's least
// significant bit: rising for a reference with kVarEdgeRising, otherwise
// falling. A vector warns and uses its lsb.
bool LinkEdge(TKxProcessBase* process, TKxVar* variable);
// Takes the process out of everything Link attached it to for this
// variable.
void Unlink(TKxProcessBase* process, TKxVar* variable);

// A reference to the variable's storage that wakes on one edge of its lsb
// (rising or falling), named like it; the caller deletes it.
TKxVar* NewEdgeReference(TKxVar* variable, bool rising);

// For every writable variable the expression reads (each member of a bus):
// a sensitivity variable (an alias of it that survives the pools), linked
// to the process and appended to `into`. Constants yield nothing.
void BuildSensitivity(TKxProcessBase* process, TKxVar* expression, std::vector<TKxVar*>& into);

}  // namespace Kelvox
