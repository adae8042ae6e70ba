// Assignments: writing a value into a variable with the kernel's width,
// sign and real/logic conversion rules.
#pragma once

namespace Kelvox {

class TKxVar;
struct TKxUpdateRecord;
struct TKxVarDesc;

// Blocking assignment: target := source. Read-only storage (supplies,
// parameters) is left unchanged with a warning.
void Assign(TKxVar* target, TKxVar* source);
// Evaluates source at the target's width and converts it to the target's
// class; immediate writes it now (null result), otherwise the result is an
// update record for a later write.
TKxUpdateRecord* CopyInto(TKxVar* source, TKxVar* target, bool immediate);
// The pieces of storage an assignment to target writes, least significant
// first; valid until the next call.
TKxVarDesc* DescribeTarget(TKxVar* target);

}  // namespace Kelvox
