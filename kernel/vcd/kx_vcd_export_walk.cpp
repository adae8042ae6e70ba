#include "kernel/vcd/kx_vcd_export_walk.h"

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/history/kx_dump_data.h"
#include "kernel/values/kx_data.h"
#include "kernel/vcd/kx_vcd_dump.h"

namespace Kelvox {

TKxVcdExportWalk::TKxVcdExportWalk(TKxVcdDump& writer, TKxDumpControl& history, uint64_t& clock)
    : writer_(writer), history_(history), clock_(clock) {}

void TKxVcdExportWalk::Add(TKxVar* variable, const std::string& code) {
  const TKxData* data = variable->data;
  TSignal signal;
  signal.variable = variable;
  signal.history = history_.Find(data);
  signal.code = code;
  if (data && data->IsReal()) {
    signal.kind = TKind::kReal;
    signal.real_class = data->Class();
  } else if (data && data->IsLogic() && data->Kind() == kKindEvent) {
    signal.kind = TKind::kEvent;
  }
  if (signal.history && words_.size() < signal.history->Stride()) words_.resize(signal.history->Stride());
  signals_.push_back(std::move(signal));
}

void TKxVcdExportWalk::WriteDumpvars(uint64_t from) {
  clock_ = from;
  writer_.NewTime();
  writer_.BeginSection(kSectionDumpvars);
  for (TSignal& signal : signals_) {
    const TKxDumpBuffer* history = signal.history;
    if (!history || history->Empty()) continue;
    TKxDumpBuffer::TPlace place;
    const std::size_t in_force = history->RecordAt(from, &place);
    if (in_force == kNoRecord) {
      // Nothing recorded up to from: the walk starts at the first record.
      signal.place = history->Locate(0);
      continue;
    }
    signal.next = in_force;
    signal.place = place;
    // An event is no value: its records at from are changes after the
    // section, those before it are over.
    if (signal.kind == TKind::kEvent) {
      if (history->Time(place) == from) continue;
    } else {
      WriteRecord(signal);
    }
    ++signal.next;
    if (signal.next < history->Count()) history->Advance(signal.place);
  }
  writer_.EndSection();
}

bool TKxVcdExportWalk::NextKey(std::size_t index, uint64_t to, TKey& key) {
  const TSignal& signal = signals_[index];
  if (!signal.history || signal.next >= signal.history->Count()) return false;
  key = {signal.history->Time(signal.place), static_cast<uint32_t>(index)};
  return key.time <= to;
}

uint64_t TKxVcdExportWalk::WriteChanges(uint64_t to) {
  heap_.clear();
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    TKey key;
    if (NextKey(i, to, key)) Push(key);
  }
  uint64_t changes = 0;
  while (!heap_.empty()) {
    const TKey top = heap_.front();
    if (top.time != clock_) {
      clock_ = top.time;
      writer_.NewTime();
      events_reset_ = false;
    }
    TSignal& signal = signals_[top.signal];
    WriteRecord(signal);
    ++changes;
    if (++signal.next < signal.history->Count()) signal.history->Advance(signal.place);
    TKey key;
    if (NextKey(top.signal, to, key)) {
      heap_.front() = key;
    } else {
      heap_.front() = heap_.back();
      heap_.pop_back();
    }
    SiftDown(0);
  }
  if (to > clock_) {
    clock_ = to;
    writer_.NewTime();
    writer_.WriteTimeMark();
  }
  return changes;
}

void TKxVcdExportWalk::WriteRecord(TSignal& signal) {
  uint32_t* words = words_.data();
  signal.history->Planes(signal.place, words);
  const int nw = signal.history->nw;
  switch (signal.kind) {
    case TKind::kLogic:
      writer_.WriteLogicValue(signal.code, words, words + nw, signal.variable->width,
                              signal.variable->LsbPosition());
      break;
    case TKind::kReal:
      writer_.WriteRealValue(signal.code, signal.real_class, TKxDumpData(words).Real());
      break;
    case TKind::kEvent:
      // A 1 is the event happening; a 0 is the reader's reset of every
      // event at the end of a $dumpall, $dumpon or $dumpoff section, which
      // an empty section makes again.
      if (words[0] & 1u) {
        static constexpr uint32_t kOne = 1, kZero = 0;
        writer_.WriteLogicValue(signal.code, &kOne, &kZero, 1);
        events_reset_ = false;
      } else {
        ResetEvents();
      }
      break;
  }
}

void TKxVcdExportWalk::ResetEvents() {
  if (events_reset_) return;
  writer_.BeginSection(kSectionDumpall);
  writer_.EndSection();
  events_reset_ = true;
}

void TKxVcdExportWalk::Push(TKey key) {
  std::size_t i = heap_.size();
  heap_.push_back(key);
  while (i > 0) {
    const std::size_t parent = (i - 1) / 2;
    if (!(heap_[i] < heap_[parent])) break;
    std::swap(heap_[i], heap_[parent]);
    i = parent;
  }
}

void TKxVcdExportWalk::SiftDown(std::size_t i) {
  const std::size_t n = heap_.size();
  if (n == 0) return;
  const TKey key = heap_[i];
  for (;;) {
    std::size_t child = 2 * i + 1;
    if (child >= n) break;
    if (child + 1 < n && heap_[child + 1] < heap_[child]) ++child;
    if (!(heap_[child] < key)) break;
    heap_[i] = heap_[child];
    i = child;
  }
  heap_[i] = key;
}

}  // namespace Kelvox
