// The value-change section as the parser sees it: the fast targets made
// before the run that reads it (kx_vcd_replay.cpp), the values settled after.
#include <cstring>
#include <type_traits>
#include <string>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/kx_output.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_design.h"
#include "kernel/vcd/kx_vcd_load_threads.h"
#include "kernel/vcd/kx_vcd_progress.h"
#include "kernel/vcd/kx_vcd_parser.h"
#include "kernel/vcd/kx_vcd_replay.h"
#include "kernel/vcd/kx_vcd_strength.h"

namespace Kelvox {

bool TKxVcdParser::WritableLogic(const TKxVar* variable) {
  return variable->data && variable->data->IsLogic() && !(variable->flags & kVarCompound);
}

int TKxVcdParser::ReadValueChanges() {
  dump_mode_ = kDumpModeNone;
  PrepareFastTargets();
  if (const int result = ReadValueChangesInParts(); result >= 0) return result;
  TKxVcdReplay run(*this, scanner_, history_, false);
  // The last chunks sized for the rest of the file: in a dump of many
  // signals that change alike, every history opens a chunk at about the
  // same time near the end, and their room was the load's peak (20 MB of
  // the 300 MB dump of 20000 nets).
  if (const uint64_t total = VcdLoadProgress().total_bytes.load(std::memory_order_relaxed); total > 0)
    run.ExpectInput(scanner_.OffsetOf(scanner_.Cursor()), total);
  const TKxVcdReplay::TEnd end = run.Run();
  now_ = run.Now();
  dump_mode_ = run.DumpMode();
  value_changes_ = run.ValueChanges();
  NoteInputEnd(scanner_, end == TKxVcdReplay::TEnd::kBroken);
  VarPool().ReleaseNodes();
  // Without memory for the histories there is no last dump to speak of.
  if (MemoryRanOut()) return kLoadOutOfMemory;
  // Whatever ended the changes, FinishSlots gives every variable its last
  // value. A break keeps what was read before it: the last time read
  // stands, and the result says that the dump is not complete.
  return end == TKxVcdReplay::TEnd::kBroken || scanner_.InputFailed() ? kLoadBrokenOff : 0;
}

void TKxVcdParser::SettleLight(std::size_t slot) {
  if (slot >= fast_.size()) return;
  FastTarget& target = fast_[slot];
  const int32_t head = First(slots_[slot], kVariables);
  Member* first = head >= 0 ? &members_[static_cast<std::size_t>(head)] : nullptr;
  if (target.history.IsLight()) {
    if (first && !first->Unfiled()) {
      // A light history filed by the load that a read on records into.
      const TKxDumpRef filed = FiledRef(slot, *first);
      FileObject(slot, *first,
                 filed.IsLight() ? history_->MakeBitHistory(filed.Light())
                                 : filed.IsNull() ? history_->MakeBitHistory(target.history.Light()) : filed.Buffer());
      return;
    }
    target.history = TKxDumpRef::Of(history_->MakeBitHistory(target.history.Light()));
  }
  // The member records into it too, on the general path.
  if (first && first->Unfiled() && !first->History()) first->SetHistory(target.history.Buffer());
}

// The fast kind of every slot, from what the definitions made of it: its
// first member's, when every further member shares that member's history.
void TKxVcdParser::PrepareFastTargets(bool filed_lights) {
  // The definitions are over: no member is added to a chain's end now
  // (AddMember walks the chain, should one be).
  slot_last_.clear();
  // Nor is a variable declared: the rest of the blocks of variables and
  // values, and of the tables of slots and members, resident in huge
  // pages, goes back before the histories grow.
  declared_.ReleaseUnused();
  slots_.ReleaseUnused();
  members_.ReleaseUnused();
  VcdForgetScopePlaces();
  fast_.Assign(slots_.size());
  fast_wide_.clear();
  // The members of the events in declaration order, which ResetEvents
  // takes them in.
  event_members_.clear();
  for (std::size_t i = 0; i < slots_.size(); ++i)
    for (int32_t m = First(slots_[i], kEvents); m >= 0; m = Next(m, kEvents)) event_members_.push_back(m);
  std::sort(event_members_.begin(), event_members_.end());
  if (!history_) return;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const int32_t head = First(slots_[i], kVariables);
    if (head < 0) continue;
    FastTarget& target = fast_[i];
    FastWide wide{};
    Member& first = members_[static_cast<std::size_t>(head)];
    ClassifyFast(first, VariableOf(first), target, wide, filed_lights);
    for (int32_t m = Next(head, kVariables); m >= 0 && target.kind != FastKind::kNone;) {
      const Member& member = members_[static_cast<std::size_t>(m)];
      m = Next(m, kVariables);
      if (member.Records() || member.History() != first.History() || !WritableLogic(VariableOf(member)))
        target.kind = FastKind::kNone;
    }
    // A light history is the fast path's alone: a slot that changes by
    // the general path has a history object from the start.
    if (first.Unfiled() && target.kind != FastKind::kBit) {
      first.SetHistory(history_->MakeBitHistory(TKxDumpLight::Empty(VariableOf(first)->Kind() >= kVarKindReg)));
      target.history = TKxDumpRef::Of(first.History());
    }
    if (target.kind == FastKind::kWide) {
      // Slots of wide values beyond 2^24 take the general path.
      const std::size_t extra = fast_wide_.size();
      if (extra >= (std::size_t{1} << 24)) {
        target.kind = FastKind::kNone;
        continue;
      }
      target.extra_low = static_cast<uint16_t>(extra);
      target.extra_high = static_cast<uint8_t>(extra >> 16);
      fast_wide_.push_back(wide);
    }
  }
}

// The history says how it takes the variable's changes; the value gives
// the planes wide digits go to.
void TKxVcdParser::ClassifyFast(const Member& member, TKxVar* variable, FastTarget& target, FastWide& wide,
                                bool filed_lights) {
  const bool light = member.Unfiled() || (filed_lights && !member.History());
  if (light && member.Records() && WritableLogic(variable) && variable->data->InPlacePlanes()) {
    target.history = TKxDumpRef::Of(TKxDumpLight::Empty(variable->Kind() >= kVarKindReg));
    target.width = 1;
    target.kind = FastKind::kBit;
    return;
  }
  TKxDumpBuffer* history = member.History();
  if (!history || !member.Records() || !WritableLogic(variable)) return;
  TKxData* data = variable->data;
  target.history = TKxDumpRef::Of(history);
  target.width = data->Width();
  const TKxDumpFeed feed = history->FeedFor(target.width);
  if (feed == TKxDumpFeed::kBit || feed == TKxDumpFeed::kLogicWord) {
    if (data->InPlacePlanes()) target.kind = feed == TKxDumpFeed::kBit ? FastKind::kBit : FastKind::kWord;
  } else if (feed == TKxDumpFeed::kPlanePair) {
    wide = {data->A(), data->B(), data, false};
    if (wide.a && wide.b && !data->IsTemporary()) target.kind = FastKind::kWide;
  }
}

void TKxVcdParser::FinishSlots(bool changes_read) {
  if (!history_) return;
  // The histories to file, one a slot, are kept where the slots' fast
  // targets were, so that the tables of codes, slots and members go before
  // the lookup table is made: a dump of a million signals held both at
  // once, the peak of its load. Each is kept in 12 bytes (the variable's
  // place in declared_ and the history, where the lookup table's entry
  // takes 16), and the targets' pages past them go back too: the kept ones
  // beside the lookup table were the peak after that. Without the fast
  // targets (no changes read), in a list.
  constexpr std::size_t kKept = sizeof(uint32_t) + sizeof(TKxDumpRef);
  static_assert(kKept == 12 && kKept <= sizeof(FastTarget));
  static_assert(std::is_trivially_copyable_v<TKxDumpRef>);
  // A load that keeps its tables to read on later (keep_for_append) files
  // them from a list instead.
  const bool in_place = fast_.size() == slots_.size() && !VcdLoadOptions().keep_for_append;
  if (!in_place && unfiled_) history_->ReserveHistories(unfiled_);
  // In batches: the table is sized for all of them, and a list of a
  // million entries would cost as much again.
  constexpr std::size_t kBatch = 4096;
  std::vector<TKxDumpIndex::TSlot> entries;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const int32_t head = First(slots_[i], kVariables);
    if (head < 0) continue;
    for (int32_t m = head; m >= 0 && changes_read; m = Next(m, kVariables)) {
      Member& member = members_[static_cast<std::size_t>(m)];
      if (member.Records() || !member.History() || !member.History()->Empty()) continue;
      // A shared history that nothing was recorded in: each value gets one
      // of its own, which starts unknown by the value's own kind when it is
      // watched.
      TKxVar* variable = VariableOf(member);
      history_->WatchApart(variable);
      member.SetHistory(history_->History(variable->data));
      member.SetRecords(true);
    }
    SyncSlotValues(i);
    Member& first = members_[static_cast<std::size_t>(head)];
    if (!first.Unfiled()) continue;
    // Light while it stayed light, else the history object it became; a
    // load that ended before the changes leaves it empty.
    TKxVar* variable = VariableOf(first);
    TKxDumpRef ref = TKxDumpRef::Of(TKxDumpLight::Empty(variable->Kind() >= kVarKindReg));
    if (first.History()) {
      ref = TKxDumpRef::Of(first.History());
    } else if (i < fast_.size() && !fast_[i].history.IsNull()) {
      ref = fast_[i].history;
    }
    first.SetUnfiled(false);
    // The member records into the object a light history became (a load
    // kept to read on records into it again).
    if (!ref.IsLight() && !ref.IsNull()) first.SetHistory(ref.Buffer());
    if (in_place) {
      // Over targets read already: kept <= i, and the record ends before
      // target i + 1 begins.
      char* record = reinterpret_cast<char*>(fast_.data()) + kept++ * kKept;
      const uint32_t place = first.Variable();
      std::memcpy(record, &place, sizeof place);
      std::memcpy(record + sizeof place, &ref, sizeof ref);
      continue;
    }
    const TKxDumpIndex::TSlot entry{variable->data, ref};
    if (entries.empty()) entries.reserve(kBatch);
    entries.push_back(entry);
    if (entries.size() == kBatch) {
      history_->Adopt(entries);
      entries.clear();
    }
  }
  if (in_place) {
    table_bytes_at_end_ = TableBytes();
    codes_.Clear();
    slots_.clear();
    members_.clear();
    warned_members_.clear();
#if defined(__GLIBC__)
    // Their blocks back to the system before the lookup table takes its own.
    malloc_trim(0);
#endif
    fast_.ReleasePagesFrom(kept * kKept);
    history_->ReserveHistories(kept);
    const char* records = reinterpret_cast<const char*>(fast_.data());
    for (std::size_t j = 0; j < kept;) {
      entries.resize(std::min(kBatch, kept - j));
      for (TKxDumpIndex::TSlot& e : entries) {
        const char* record = records + j++ * kKept;
        uint32_t place;
        std::memcpy(&place, record, sizeof place);
        std::memcpy(static_cast<void*>(&e.ref), record + sizeof place, sizeof e.ref);
        e.key = declared_.Variable(place)->data;
      }
      history_->Adopt(entries);
    }
    entries.clear();
  }
  history_->Adopt(entries);
  unfiled_ = 0;
}

void TKxVcdParser::SyncSlotValues(std::size_t slot) {
  if (slot >= fast_.size() || fast_[slot].kind == FastKind::kNone) return;
  std::vector<uint32_t>& words = sync_words_;
  if (fast_[slot].history.IsLight()) {
    // A single bit: its last light record, if it has one.
    const TKxDumpLight light = fast_[slot].history.Light();
    if (light.Count() == 0) return;
    const unsigned value = light.Value(light.Count() - 1);
    words.assign({value & 1u, value >> 1});
  } else {
    const TKxDumpBuffer& history = *fast_[slot].history.Buffer();
    if (history.Empty()) return;
    words.resize(history.Stride());
    history.LastPlanes(words.data());
  }
  SetSlotValues(slot, words);
}

void TKxVcdParser::SetSlotValues(std::size_t slot, const std::vector<uint32_t>& words) {
  const std::size_t nw = words.size() / 2;
  for (int32_t m = First(slots_[slot], kVariables); m >= 0; m = Next(m, kVariables)) {
    TKxData* data = VariableOf(members_[static_cast<std::size_t>(m)])->data;
    data->SetPlanes(words.data(), words.data() + nw);
    VcdSetStrong(data);
  }
}

// A load in parts kept the changes of the runs apart out of the variables:
// each variable that the fast path does not record takes its history's
// last record (the value a run in place leaves is that one too), an event
// set to 1 by a run apart the strong drive that ApplyEvent gives it.
void TKxVcdParser::SyncOtherValues(const std::unordered_set<int32_t>& events_set) {
  std::vector<uint32_t>& words = sync_words_;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    if (i < fast_.size() && fast_[i].kind != FastKind::kNone) continue;
    for (int32_t m = slots_[i].first; m >= 0; m = members_[static_cast<std::size_t>(m)].next) {
      const Member& member = members_[static_cast<std::size_t>(m)];
      const TKxDumpBuffer* history = member.History();
      const TKxVar* variable = VariableOf(member);
      TKxData* data = variable->data;
      if (!history || history->Empty() || !data || (variable->flags & kVarCompound)) continue;
      words.resize(history->Stride());
      history->LastPlanes(words.data());
      if (history->Nw() == kRealWords) {
        double value;
        std::memcpy(&value, words.data(), sizeof value);
        if (data->IsReal() && !data->IsTemporary()) data->SetRealSlot(0, value);
        continue;
      }
      if (!data->IsLogic() || data->Words() != static_cast<uint32_t>(history->Nw())) continue;
      data->SetPlanes(words.data(), words.data() + history->Nw());
      if (member.ListOf() != kEvents || events_set.count(m)) VcdSetStrong(data);
    }
  }
}

void TKxVcdParser::PrintLastDump() { print_message("\nLast dump at %s\n", TKxVcdReplay::SimNowText()); }

}  // namespace Kelvox
