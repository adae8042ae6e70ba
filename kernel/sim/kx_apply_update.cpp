#include "kernel/sim/kx_apply_update.h"

#include <vector>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_process.h"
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

int ApplyWired(TKxVar* /*target*/, TKxProcessBase* driver) {
  TKxProcessBase* wired = nullptr;  // resolved by the net's wired process
  if (!driver || !wired) {
    if (kx_exception(kFatalWiredAssign)) {
      print_message(" #failed to assigne value to wired-logic net\n");
      print_message(" ##abort\n");
    }
    return 1;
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
  if (target->data->type & kDataWiredMask) return ApplyWired(target, driver ? driver : gRunningProcess);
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
}

}  // namespace Kelvox
