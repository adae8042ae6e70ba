/*
 * Evaluates a source and stores the result in a target, at once or as an update record for later,
 * and breaks a target down into descriptors of its storage. Assign wraps CopyInto with the
 * read-only check and the release of evaluation temporaries; CopyInto releases none itself, so its
 * direct callers have to see to that. DescribeTarget is a separate path that walks compound
 * targets recursively and fills a shared descriptor pool, which its next call resets.
 */
#include "kernel/design/kx_assign.h"

#include <string>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_update.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

namespace {

void WarnReadOnly(const TKxVar* target) {
  std::string message = "assigning to a read-only net";
  if (target->name && (target->flags & kVarOwnsName)) message.append(", ").append(target->name);
  ReportFault(kWarnAssignReadOnlyNet, message, "ignored");
}

// Converts an evaluation result to the target storage's class when the two
// share no class bit: to logic by rounding, to double unsigned; single and
// extended targets take the temporary as it is.
void ConvertToTargetClass(TKxVar* result, const TKxVar* target) {
  const TKxData* storage = target->data;
  TKxData* temporary = result->data;
  // A real result carries no width of its own; it lands in the target's.
  const uint32_t width = result->width > target->width ? result->width : target->width;
  const uint32_t from = temporary->type & kDataClassMask;
  const uint32_t to = storage->type & kDataClassMask;
  // One common class bit is enough to leave the temporary untouched, even when the widths differ.
  if ((from & to) != 0) return;
  if (to & kDataLogic) {
    RealToLogic(temporary, width);
    // The new width must be recorded, since MakeRecord sizes its copy by it: a real result of
    // width 1 going to an 8-bit target becomes 8 bits wide.
    result->width = width;
  } else if (to & kDataDouble) {
    LogicToReal(temporary, result->width, false);
  }
}

// Gives a storage-less target storage shaped like the source.
void ShapeLikeSource(TKxVar* target, const TKxVar* source, const TKxVar* result) {
  // Replaces the target's old flags entirely; the lines below only add to this value, so it has to
  // come first.
  target->flags = (source->flags & 0x08080000u) | 0x90000000u;
  target->width = source->width;
  if (target->width > 1) target->flags |= kVarRanged;
  const bool ascending = (source->flags & kVarAscending) != 0;
  if (source->flags & 0x03010000u) {
    // An ascending source of width 8 gives offset 7 and lsb 7, any other gives 0 for both.
    target->offset = ascending ? static_cast<int32_t>(target->width) - 1 : 0;
    target->lsb = ascending ? static_cast<int32_t>(target->width) - 1 : 0;
    target->flags |= kVarKindReg;
  } else {
    target->offset = source->offset;
    target->lsb = source->lsb;
    target->flags |= source->flags & kVarKindMask;
  }
  // The class comes from the evaluated result, not from the source, while the width is the
  // source's. Classes other than logic are created with width 0.
  const uint32_t cls = result->data->type & kDataClassMask;
  target->data = new TKxSimValue(cls, cls & kDataLogic ? target->width : 0);
}

// Null stands for both a missing simulator and an exhausted pool; CopyInto reports the two as the
// same fault.
TKxUpdateRecord* MakeRecord(const TKxVar* result, TKxVar* target) {
  if (!gKxSim) return nullptr;
  TKxData* temporary = result->data;
  const bool real = (temporary->type & kDataLogic) == 0;
  TKxUpdateRecord* record = gKxSim->data_pool.Take(real ? 32 : result->width);
  if (!record) return nullptr;
  record->type = temporary->type & kDataClassMask;
  record->target = target;
  // Noted now because the record is applied later, when another process may be running.
  record->process = gRunningProcess;
  if (real) {
    record->real = temporary->TemporaryReal();
    return record;
  }
  const uint32_t words = MwWordCount(result->width);
  const uint32_t* a = temporary->A();
  const uint32_t* b = temporary->B();
  // The planes are copied word by word, two words for 40 bits, so the record stays valid after the
  // evaluation temporary is released.
  for (uint32_t i = 0; i < words; ++i) {
    record->a[i] = a[i];
    record->b[i] = b[i];
  }
  return record;
}

}  // namespace

void Assign(TKxVar* target, TKxVar* source) {
  // Only temporaries taken after this mark are released at the end, so those of an enclosing
  // evaluation survive.
  const std::size_t mark = VarPool().EvaluationMark();
  if (target->data && (target->data->type & kDataReadOnly)) {
    WarnReadOnly(target);
  } else {
    CopyInto(source, target, true);
  }
  VarPool().ReleaseEvaluationsTo(mark);
}

// Null is the normal answer in immediate mode, but in deferred mode it means no record could be
// made. A target without storage gets it here, so its next assignment is converted to that class
// instead.
TKxUpdateRecord* CopyInto(TKxVar* source, TKxVar* target, bool immediate) {
  TKxVar* result = nullptr;
  if (target->data) {
    result = Evaluate(source, target);
    ConvertToTargetClass(result, target);
  } else {
    result = Evaluate(source, nullptr);
    ShapeLikeSource(target, source, result);
  }
  if (immediate) {
    ApplyResult(result, target, gRunningProcess);
    return nullptr;
  }
  TKxUpdateRecord* record = MakeRecord(result, target);
  if (!record) ReportFault(kFatalEvalAllocation, "failed to allocate memory", "abort");
  return record;
}

namespace {

TKxVarDesc* Describe(TKxVar* v, uint32_t flags, uint32_t width, uint32_t position) {
  TKxVarDesc* d = VarDescPool().Take();
  d->variable = v;
  d->flags = flags;
  d->width = width;
  // Rounded up to whole 32-bit words: width 40 gives 64. The planes set below point into the
  // variable's own storage, so the descriptor is good only while that storage lives.
  d->word_width = MwWordCount(width) * 32;
  d->position = position;
  TKxData* storage = v->data;
  d->planes[0] = storage->A();
  d->planes[1] = storage->B();
  d->planes[2] = storage->S0();
  d->planes[3] = storage->S1();
  return d;
}

void DescribeInto(TKxVar* target);

// The members of a port reference that lie between its lsb and msb
// positions; members crossing an end become slices sharing their storage.
void DescribePortSlice(TKxVar* target, const std::vector<TKxVar*>& members) {
  // Positions count from the first member, which holds the lowest bits. With members 4, 8 and 4
  // wide, low 2 and width 8, high is 10: the first gives 2 bits from its position 2, the second 6
  // bits from its position 0, and the third starts at 12 and ends the walk.
  const uint32_t low = target->LsbPosition();
  const uint32_t high = low + target->width;
  uint32_t at = 0;
  for (TKxVar* m : members) {
    const uint32_t begin = at;
    const uint32_t end = at + m->width;
    at = end;
    if (end <= low) continue;
    if (begin >= high) break;
    const uint32_t from = begin < low ? low : begin;
    const uint32_t to = end > high ? high : end;
    // A member wholly inside the range goes back through DescribeInto, so a nested compound is
    // broken down further.
    if (from == begin && to == end) {
      DescribeInto(m);
    } else {
      Describe(m, m->flags | kVarPortRef, to - from, m->LsbPosition() + (from - begin));
    }
  }
}

void DescribeInto(TKxVar* target) {
  if (!target->data || !(target->data->type & kDataLogic)) {
    ReportFault(kFatalLogicExpected2, "logic type expected", "abort");
    return;
  }
  const std::vector<TKxVar*>* members = CompoundMembers(target->data);
  // A target flagged compound but without a member list is described as one plain variable.
  if (!(target->flags & kVarCompound) || !members) {
    Describe(target, target->flags, target->width, target->LsbPosition());
    return;
  }
  if (target->flags & kVarPortRef) {
    DescribePortSlice(target, *members);
    return;
  }
  for (TKxVar* m : *members) DescribeInto(m);
}

}  // namespace

TKxVarDesc* DescribeTarget(TKxVar* target) {
  // Recycles the descriptors of the previous call, so a caller must be done with one target's list
  // before describing another.
  VarDescPool().Reset();
  DescribeInto(target);
  return VarDescPool().InUse();
}

}  // namespace Kelvox
