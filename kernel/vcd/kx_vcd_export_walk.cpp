#include "kernel/vcd/kx_vcd_export_walk.h"

#include <algorithm>

#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_control.h"
#include "kernel/history/kx_dump_data.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// A run holds up to this many records, and at most about this many plane
// words: runs of narrow values are long, one record of a very wide value
// is a run of its own.
constexpr std::size_t kRunRecords = 64;
constexpr std::size_t kRunWords = 4096;

constexpr uint64_t kDone = TKxMergeTree::kDone;

bool IsEvent(const TKxData* data) { return data->IsLogic() && data->Kind() == kKindEvent; }

}  // namespace

TKxVcdExportWalk::TKxVcdExportWalk(TKxVcdDump& writer, TKxDumpControl& history, uint64_t& clock)
    : writer_(writer), history_(history), clock_(clock) {}

std::string TKxVcdExportWalk::Add(TKxVar* variable) {
  const TKxData* data = variable->data;
  const TKxDumpBuffer* history = history_.Find(data);
  if (history) {
    const auto found = of_history_.find(history);
    if (found != of_history_.end()) {
      const TSignal& earlier = signals_[found->second];
      const TKxVar* other = earlier.variable;
      // The same value in the same bits: one code, as the input had.
      if (other->width == variable->width && other->LsbPosition() == variable->LsbPosition() &&
          other->data->IsReal() == data->IsReal() && IsEvent(other->data) == IsEvent(data))
        return earlier.code;
    } else {
      of_history_.emplace(history, signals_.size());
    }
  }
  const std::string code = VcdIdentifierCode(signals_.size());
  TSignal& signal = signals_.emplace_back();
  signal.variable = variable;
  signal.history = history;
  signal.code = code;
  signal.code_size = static_cast<uint8_t>(std::min(code.size(), TKxVcdDump::kShortCode + 1));
  code.copy(signal.short_code, std::min(code.size(), TKxVcdDump::kShortCode));
  signal.width = variable->width;
  signal.from_bit = variable->LsbPosition();
  if (data && data->IsReal()) {
    signal.kind = TKind::kReal;
    signal.real_class = data->Class();
  } else if (data && data->IsLogic() && data->Kind() == kKindEvent) {
    signal.kind = TKind::kEvent;
  } else if (signal.width == 1 && signal.from_bit == 0 && code.size() <= TKxVcdDump::kShortCode) {
    signal.kind = TKind::kBit;
  }
  if (signal.history) {
    signal.nw = signal.history->Nw();
    signal.stride = static_cast<uint32_t>(signal.history->Stride());
    const std::size_t records = std::clamp<std::size_t>(kRunWords / signal.stride, 1, kRunRecords);
    signal.run_times.resize(records);
    signal.run_words.resize(records * signal.stride);
    signal.times = signal.run_times.data();
    signal.words = signal.run_words.data();
  }
  return code;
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
    signal.started = true;
    if (in_force == kNoRecord) {
      // Nothing recorded up to from: the walk starts at the first record.
      signal.place = history->Locate(0);
      continue;
    }
    signal.place = place;
    signal.first = in_force;
    // An event is no value: its records at from happen after the section,
    // one before from is over.
    if (signal.kind == TKind::kEvent && history->Time(place) == from) continue;
    if (signal.kind != TKind::kEvent) {
      history->Planes(place, signal.run_words.data());
      WriteRecord(signal, signal.run_words.data());
    }
    history->Advance(signal.place);
    ++signal.first;
  }
  writer_.EndSection();
}

bool TKxVcdExportWalk::ReadRun(TSignal& signal) {
  if (!signal.started) return false;
  signal.run = static_cast<uint32_t>(signal.history->ReadRun(
      signal.place, signal.run_times.size(), signal.run_times.data(), signal.run_words.data()));
  signal.next = 0;
  return signal.run > 0;
}

uint64_t TKxVcdExportWalk::Finish(TSignal& signal) {
  // The walk ends at its last record or at the first one past the window.
  signal.started = false;
  signal.run = signal.next = 0;
  signal.done = true;
  return kDone;
}

uint64_t TKxVcdExportWalk::WriteChanges(uint64_t to) {
  std::vector<uint64_t> keys(signals_.size()), weights(signals_.size());
  for (std::size_t i = 0; i < signals_.size(); ++i) {
    TSignal& signal = signals_[i];
    keys[i] = NextKey(signal, to);
    weights[i] = signal.history && !signal.done ? signal.history->Count() - signal.first : 0;
  }
  tree_.Build(keys, weights);
  uint64_t changes = 0;
  for (TKxMergeTree::TEntry top = tree_.Top(); top.key != kDone; ++changes) {
    if (top.key != clock_) {
      FlushEvents();
      clock_ = top.key;
      writer_.NewTime();
    }
    TSignal& signal = signals_[top.leaf];
    WriteNext(signal);
    top = tree_.Replay(top.leaf, NextKey(signal, to));
  }
  // Every key is kDone now: what is left are records at that very time.
  for (TSignal& signal : signals_) {
    while (!signal.done) {
      if (clock_ != kDone) {
        FlushEvents();
        clock_ = kDone;
        writer_.NewTime();
      }
      WriteNext(signal);
      ++changes;
      NextKey(signal, to);
    }
  }
  FlushEvents();
  if (to > clock_) {
    clock_ = to;
    writer_.NewTime();
    writer_.WriteTimeMark();
  }
  return changes;
}

void TKxVcdExportWalk::WriteRecord(const TSignal& signal, const uint32_t* words) {
  switch (signal.kind) {
    case TKind::kBit:
    case TKind::kLogic:
      writer_.WriteLogicValue(signal.code, words, words + signal.nw, signal.width, signal.from_bit);
      break;
    case TKind::kReal:
      writer_.WriteRealValue(signal.code, signal.real_class,
                             TKxDumpData(const_cast<uint32_t*>(words)).Real());
      break;
    case TKind::kEvent: {
      // A trigger (FlushEvents writes the resets).
      static constexpr uint32_t kOne = 1, kZero = 0;
      writer_.WriteLogicValue(signal.code, &kOne, &kZero, 1);
      break;
    }
  }
}

// A 1 is the event happening; a 0 is the reader's reset of every event at
// the end of a $dumpall, $dumpon or $dumpoff section, which an empty
// section makes again, for every event at once. So the j-th reset of the
// time is one section, after each event's triggers before its own j-th
// reset: loaded back, every event has the records it had, in their order.
void TKxVcdExportWalk::FlushEvents() {
  if (pending_events_.empty()) return;
  // Each event's records in turn, reset by reset.
  std::vector<std::size_t> resets_seen(signals_.size(), 0);
  std::size_t resets = 0;
  for (const TEventRecord& record : pending_events_) {
    if (!record.trigger) resets = std::max(resets, ++resets_seen[record.signal]);
  }
  std::fill(resets_seen.begin(), resets_seen.end(), 0);
  for (std::size_t j = 0; j <= resets; ++j) {
    for (const TEventRecord& record : pending_events_) {
      std::size_t& seen = resets_seen[record.signal];
      if (!record.trigger) {
        ++seen;
      } else if (seen == j) {
        WriteRecord(signals_[record.signal], nullptr);
      }
    }
    std::fill(resets_seen.begin(), resets_seen.end(), 0);
    if (j < resets) {
      writer_.BeginSection(kSectionDumpall);
      writer_.EndSection();
    }
  }
  pending_events_.clear();
}

}  // namespace Kelvox
