/*
 * Moves computed values into the storage of variables and tells the readers of that storage when
 * it really changed. ApplyUpdate and ApplyResult share one write path, which parts real from logic
 * values, takes a compound member by member and leaves wired data to ApplyWired. Plain storage is
 * written first and then compared with its previous copy, so that writing the same value again
 * wakes nobody. A change also puts the value on the simulator's list for the history.
 */
#include "kernel/sim/kx_apply_update.h"

#include <vector>

#include "kernel/design/kx_compound.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_apply_wired.h"
#include "kernel/sim/kx_bit_event.h"
#include "kernel/sim/kx_process.h"
#include "kernel/sim/kx_process_wired.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_sim_data.h"

namespace Kelvox {

namespace {

uint32_t GetBitOf(const uint32_t* plane, uint32_t i) { return (plane[i >> 5] >> (i & 31)) & 1u; }

// A target with either flag is written silently: nobody is woken and the previous copy stays as it
// was.
bool NotifiesOnWrite(const TKxVar* target) {
  return !(target->flags & (kVarKindParameter | kVarRegistered));
}

void WriteReal(TKxVar* target, long double value) {
  TKxData* d = target->data;
  if (!d->IsReal()) return;
  d->SetRealSlot(0, value);
  if (NotifiesOnWrite(target)) NotifyChange(d);
}

// The planes from bit `from` on, as words from bit 0 (a wired member of a
// bus takes its slice this way).
const uint32_t* SliceFrom(const uint32_t* plane, uint32_t from, uint32_t width,
                          std::vector<uint32_t>& scratch) {
  // The result may point into scratch, so the caller keeps a separate vector for each plane until
  // ApplyWired has returned.
  if (from == 0) return plane;
  scratch.assign(MwWordCount(width), 0u);
  PlaceBits(scratch.data(), 0, plane, from, width);
  return scratch.data();
}

// Writes the planes into a logic target: a bus member by member, each
// taking the next slice; a wired net into the driver's slot; any other
// storage directly, with change notification.
int WriteLogic(TKxVar* target, const uint32_t* a, const uint32_t* b, uint32_t from, TKxProcessBase* driver) {
  if (target->flags & (kVarCompound | kVarNode)) {
    if (std::vector<TKxVar*>* members = CompoundMembers(target->data)) {
      int result = 0;
      uint32_t at = from;
      for (TKxVar* m : *members) {
        // The first member takes the lowest bits: with members of 8 and 4 bits and from 0, they
        // get bits 0 to 7 and 8 to 11. The results are or-ed, so a member that fails does not keep
        // the later ones from being written.
        result |= WriteLogic(m, a, b, at, driver);
        at += m->width;
      }
      return result;
    }
  }
  TKxData* d = target->data;
  if (!d || !d->IsLogic()) return 0;
  if (d->type & kDataWiredMask) {
    std::vector<uint32_t> sliceA, sliceB;
    return ApplyWired(target, target->LsbPosition(), target->width, SliceFrom(a, from, target->width, sliceA),
                      SliceFrom(b, from, target->width, sliceB), driver);
  }
  const uint32_t pos = target->LsbPosition();
  PlaceBits(d->A(), pos, a, from, target->width);
  PlaceBits(d->B(), pos, b, from, target->width);
  // Notified only after both planes are in, or a reader could see the new a with the old b.
  if (NotifiesOnWrite(target)) NotifyChange(d);
  return 0;
}

int Write(TKxVar* target, uint32_t cls, const uint32_t* a, const uint32_t* b, long double real,
          TKxProcessBase* driver) {
  if (!target || !target->data) return 0;
  if (!(cls & kDataLogic)) {
    WriteReal(target, real);
    return 0;
  }
  // A wired target needs a driver to find its slot, so a null one stands for the running process.
  return WriteLogic(target, a, b, 0, driver ? driver : gRunningProcess);
}

bool RealChanged(TKxData* d) {
  if (d->type & kDataExtended) return d->ExtendedSlot(0) != d->ExtendedSlot(1);
  return d->RealSlot(0) != d->RealSlot(1);
}

// Both planes count: a bit going from 0 to x changes b alone. The S0 and S1 planes hold the
// previous a and b here, which is true only of values without strengths.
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
  // With strengths, S0 and S1 hold those instead of previous planes, and copying a and b there
  // would destroy them.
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
  // Loops over a copy, so that a process attached or detached by a wake-up does not upset the
  // iteration.
  const std::vector<TKxProcessBase*> attached = d->Attached();
  for (TKxProcessBase* p : attached) p->ValueChanged(*d);
}

}  // namespace

// Bits of dst outside the range keep their values. When both positions are multiples of 32 it
// copies whole words, otherwise it goes bit by bit.
void PlaceBits(uint32_t* dst, uint32_t pos, const uint32_t* src, uint32_t from, uint32_t width) {
  if ((pos & 31) == 0 && (from & 31) == 0) {
    const uint32_t full = width >> 5;
    for (uint32_t w = 0; w < full; ++w) dst[(pos >> 5) + w] = src[(from >> 5) + w];
    const uint32_t rest = width & 31;
    // For a width of 40, one word is copied whole and the mask 0xFF takes 8 bits of the next. With
    // no rest the word after the range is not touched, as it may lie past the end.
    if (rest) {
      const uint32_t mask = (1u << rest) - 1;
      uint32_t& d = dst[(pos >> 5) + full];
      d = (d & ~mask) | (src[(from >> 5) + full] & mask);
    }
    return;
  }
  for (uint32_t i = 0; i < width; ++i) {
    const uint32_t bit = GetBitOf(src, from + i);
    // The word is found anew for each bit, as the range may cross words: from pos 30, four bits go
    // to bits 30 and 31 of one word and 0 and 1 of the next.
    uint32_t& d = dst[(pos + i) >> 5];
    const uint32_t m = 1u << ((pos + i) & 31);
    d = bit ? (d | m) : (d & ~m);
  }
}

int ApplyBits(TKxVar* target, uint32_t position, uint32_t width, const uint32_t* a, const uint32_t* b,
              TKxProcessBase* driver) {
  TKxData* d = target ? target->data : nullptr;
  if (!d || !d->IsLogic() || d->IsTemporary()) return 0;
  // Has to come before the subtraction below, which would wrap for a position past the end. Bits
  // that do not fit are dropped: 8 bits at position 12 of a 16-bit storage become 4.
  if (position >= d->Width()) return 0;
  if (width > d->Width() - position) width = d->Width() - position;
  if (d->type & kDataWiredMask)
    return ApplyWired(target, position, width, a, b, driver ? driver : gRunningProcess);
  PlaceBits(d->A(), position, a, 0, width);
  PlaceBits(d->B(), position, b, 0, width);
  if (NotifiesOnWrite(target)) NotifyChange(d);
  return 0;
}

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

// A value with strengths has no previous planes to compare, so it counts as changed on each call.
bool NotifyChange(TKxData* value) {
  if (value->IsReal()) {
    if (!RealChanged(value)) return false;
  } else if (value->IsLogic() && !value->HasStrength()) {
    if (!LogicChanged(value)) return false;
  }
  // Waking comes before KeepPrevious because bit events judge the edge against the previous
  // planes; the other way round they would find no difference.
  if (auto* sim_data = value->SimData()) WakeAttached(sim_data);
  KeepPrevious(value);
  MarkDataChanged(value);
  return true;
}

void WakeValueReaders(TKxData* value, const uint32_t* prevA, const uint32_t* prevB,
                      const TKxProcessBase* except) {
  auto* sim = value ? value->SimData() : nullptr;
  if (!sim) return;
  const std::vector<TKxProcessBase*> attached = sim->Attached();
  for (TKxProcessBase* p : attached) {
    if (p == except) continue;
    // The kind bits in flags tell which processes are bit events, and the cast relies on them.
    if ((p->flags & kProcessInternalKindMask) == kAttachedBitEvent) {
      static_cast<TKxProcessBitEvent*>(p)->ValueChangedFrom(*value, prevA, prevB);
    } else {
      p->Schedule();
    }
  }
}

void MarkDataChanged(TKxData* value) {
  // The mark keeps a value from being listed twice. It is set after the push, so a push that
  // throws leaves the value free to be listed later.
  if (!(value->type & kDataHistory) || (value->type & kDataChangedMark) || !gKxSim) return;
  gKxSim->changed_data.push_back(value);
  value->type |= kDataChangedMark;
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
  // ApplyWired queues a net only while pending is 0, so clearing it lets the next driver value
  // queue the net again.
  if ((net->flags & kProcessInternalKindMask) == kAttachedWired) static_cast<TKxProcessWired*>(net)->pending = 0;
}

}  // namespace Kelvox
