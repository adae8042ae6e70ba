#include "kernel/sim/kx_apply_update.h"

#include <vector>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

namespace {

uint32_t GetBitOf(const uint32_t* plane, uint32_t i) { return (plane[i >> 5] >> (i & 31)) & 1u; }

// dst[pos .. pos+width) := src[from .. from+width), word-wise when aligned.
void CopyBits(uint32_t* dst, uint32_t pos, const uint32_t* src, uint32_t from, uint32_t width) {
  if ((pos & 31) == 0 && (from & 31) == 0) {
    const uint32_t full = width >> 5;
    for (uint32_t w = 0; w < full; ++w) dst[(pos >> 5) + w] = src[(from >> 5) + w];
    const uint32_t rest = width & 31;
    if (rest) {
      const uint32_t mask = (1u << rest) - 1;
      uint32_t& d = dst[(pos >> 5) + full];
      d = (d & ~mask) | (src[(from >> 5) + full] & mask);
    }
    return;
  }
  for (uint32_t i = 0; i < width; ++i) {
    const uint32_t bit = GetBitOf(src, from + i);
    uint32_t& d = dst[(pos + i) >> 5];
    const uint32_t m = 1u << ((pos + i) & 31);
    d = bit ? (d | m) : (d & ~m);
  }
}

bool NotifiesOnWrite(const TKxVar* target) {
  return !(target->flags & (kVarKindParameter | kVarRegistered));
}

void WriteReal(TKxVar* target, long double value) {
  TKxData* d = target->data;
  if (!d->IsReal()) return;
  d->SetRealSlot(0, value);
  if (NotifiesOnWrite(target)) NotifyChange(d);
}

// Writes the planes into a plain logic target; a bus is walked member by
// member, each taking the next slice.
void WritePlain(TKxVar* target, const uint32_t* a, const uint32_t* b, uint32_t from) {
  if (target->flags & (kVarCompound | kVarNode)) {
    if (std::vector<TKxVar*>* members = CompoundMembers(target->data)) {
      uint32_t at = from;
      for (TKxVar* m : *members) {
        WritePlain(m, a, b, at);
        at += m->width;
      }
      return;
    }
  }
  TKxData* d = target->data;
  if (!d || !d->IsLogic()) return;
  const uint32_t pos = target->LsbPosition();
  CopyBits(d->A(), pos, a, from, target->width);
  CopyBits(d->B(), pos, b, from, target->width);
  if (NotifiesOnWrite(target)) NotifyChange(d);
}

// Strength planes by 4-bit strength value: bit 3 marks a strength for 1
// values, bits 0-2 the level.
void StrengthWords(unsigned strength, uint32_t& s0, uint32_t& s1) {
  switch (strength & 7u) {
    case 4:
    case 5:
      s0 = 0xFFFFFFFFu;
      s1 = 0;
      return;
    case 6:
      s0 = 0;
      s1 = 0xFFFFFFFFu;
      return;
    case 7:
      s0 = s1 = 0xFFFFFFFFu;
      return;
    default:
      s0 = s1 = 0;
  }
}

// Puts one driver's value, with its drive strengths, into the driver's slot
// of the net's wired process; the net changes when that process resolves.
int ApplyWired(TKxVar* target, const uint32_t* a_in, const uint32_t* b_in, TKxProcessBase* driver) {
  auto* wired = static_cast<TKxProcessWired*>(target->data->WiredProcess());
  if (!driver || !wired) {
    if (kx_exception(kFatalWiredAssign)) {
      print_message(" #failed to assigne value to wired-logic net\n");
      print_message(" ##abort\n");
    }
    return 1;
  }
  const unsigned s1 = 14;  // strong 1
  const unsigned s0 = 6;   // strong 0
  const unsigned sx = (s0 % 16) < (s1 % 16) ? s1 : s0;
  uint32_t s0_of_0, s1_of_0, s0_of_1, s1_of_1, s0_of_x, s1_of_x;
  StrengthWords(s0, s0_of_0, s1_of_0);
  StrengthWords(s1, s0_of_1, s1_of_1);
  StrengthWords(sx, s0_of_x, s1_of_x);
  TKxPlaneSet* slot = wired->DriverSlot(driver);
  const uint32_t width = target->width;
  const uint32_t words = MwWordCount(width);
  std::vector<uint32_t> planes(4 * words);
  for (uint32_t i = 0; i < words; ++i) {
    const uint32_t a = a_in[i];
    const uint32_t b = b_in[i];
    const uint32_t zeros = ~a & ~b;
    const uint32_t ones = a & ~b;
    const uint32_t xs = ~a & b;
    planes[i] = a;
    planes[words + i] = b;
    planes[2 * words + i] = (s0_of_0 & zeros) | (s0_of_1 & ones) | (s0_of_x & xs);
    planes[3 * words + i] = (s1_of_0 & zeros) | (s1_of_1 & ones) | (s1_of_x & xs);
  }
  const uint32_t pos = target->LsbPosition();
  for (int p = 0; p < 4; ++p) CopyBits(slot->Plane(p), pos, &planes[p * words], 0, width);
  if (!wired->pending && gKxSim) {
    wired->pending = 1;
    gKxSim->pending_wired.push_back(wired);
  }
  return 0;
}

int Write(TKxVar* target, uint32_t cls, const uint32_t* a, const uint32_t* b, long double real,
          TKxProcessBase* driver) {
  if (!target || !target->data) return 0;
  if (!(cls & kDataLogic)) {
    WriteReal(target, real);
    return 0;
  }
  if (target->data->type & kDataWiredMask) return ApplyWired(target, a, b, driver ? driver : gRunningProcess);
  WritePlain(target, a, b, 0);
  return 0;
}

bool RealChanged(TKxData* d) {
  if (d->type & kDataExtended) return d->ExtendedSlot(0) != d->ExtendedSlot(1);
  return d->RealSlot(0) != d->RealSlot(1);
}

bool LogicChanged(TKxData* d) {
  const uint32_t words = d->Words();
  const uint32_t* a = d->A();
  const uint32_t* b = d->B();
  const uint32_t* pa = d->S0();
  const uint32_t* pb = d->S1();
  for (uint32_t i = 0; i < words; ++i) {
    if (a[i] != pa[i] || b[i] != pb[i]) return true;
  }
  return false;
}

void KeepPrevious(TKxData* d) {
  if (d->IsReal()) {
    if (d->type & kDataExtended) {
      d->SetRealSlot(1, d->ExtendedSlot(0));
    } else {
      d->SetRealSlot(1, d->RealSlot(0));
    }
    return;
  }
  if (!d->IsLogic() || d->HasStrength()) return;
  const uint32_t words = d->Words();
  const uint32_t* a = d->A();
  const uint32_t* b = d->B();
  uint32_t* pa = d->S0();
  uint32_t* pb = d->S1();
  for (uint32_t i = 0; i < words; ++i) {
    pa[i] = a[i];
    pb[i] = b[i];
  }
}

// Wakes what waits on a value: bit events test their bit first (their own
// ValueChanged), any other attached process is scheduled directly.
void WakeAttached(TKxSimData* d) {
  const std::vector<TKxProcessBase*> attached = d->attached;
  for (TKxProcessBase* p : attached) p->ValueChanged(*d);
}

}  // namespace

int ApplyResult(TKxVar* result, TKxVar* target, TKxProcessBase* driver) {
  TKxData* t = result->data;
  const bool logic = (t->type & kDataLogic) != 0;
  return Write(target, t->type & kDataClassMask, logic ? t->A() : nullptr, logic ? t->B() : nullptr,
               logic ? 0.0L : t->TemporaryReal(), driver);
}

int ApplyUpdate(TKxUpdateRecord* record, TKxVar* target) {
  TKxVar* to = target ? target : record->target;
  return Write(to, record->type, record->a, record->b, record->real, record->process);
}

bool NotifyChange(TKxData* value) {
  if (value->IsReal()) {
    if (!RealChanged(value)) return false;
  } else if (value->IsLogic() && !value->HasStrength()) {
    if (!LogicChanged(value)) return false;
  }
  if (auto* sim_data = dynamic_cast<TKxSimData*>(value)) WakeAttached(sim_data);
  KeepPrevious(value);
  if ((value->type & kDataHistory) && !(value->type & kDataChangedMark) && gKxSim) {
    gKxSim->changed_data.push_back(value);
    value->type |= kDataChangedMark;
  }
  return true;
}

void MarkVariableChanged(TKxVar* variable) {
  if (!(variable->flags & kVarDumped) || (variable->flags & kVarDumpChanged) || !gKxSim) return;
  gKxSim->changed_variables.push_back(variable);
  variable->flags |= kVarDumpChanged;
}

void GiveUpdateRecord(TKxUpdateRecord* record) {
  if (gKxSim) {
    gKxSim->data_pool.Give(record);
  } else {
    delete record;
  }
}

void ReleaseVariablePool(bool full) { VarPool().Release(full); }

void ResolveWired(TKxProcessBase* net) {
  // A wired process resolves its drivers when it runs.
  net->Run();
  if ((net->flags & kProcessInternalKindMask) == kAttachedWired) static_cast<TKxProcessWired*>(net)->pending = 0;
}

}  // namespace Kelvox
