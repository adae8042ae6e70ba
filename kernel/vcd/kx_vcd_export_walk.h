// TKxVcdExportWalk: the value changes of an export. Every chosen history
// is walked once from the record in force at the window's start, in runs of
// records read at once; the walks are merged by time through a tournament
// of their next records (TKxMergeTree), so a change costs a few matches
// besides its line.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"
#include "kernel/vcd/kx_vcd_dump.h"
#include "kernel/vcd/kx_vcd_merge_tree.h"

namespace Kelvox {

class TKxVar;
class TKxDumpControl;

class TKxVcdExportWalk {
 public:
  // clock is the writer's clock.
  TKxVcdExportWalk(TKxVcdDump& writer, TKxDumpControl& history, uint64_t& clock);

  // Adds a variable and gives its identifier code: a new one, or the code
  // of a variable added before that shares its history (an alias of the
  // input, declared under its own name with that code), whose changes are
  // then written once for both.
  std::string Add(TKxVar* variable);
  // The $dumpvars section at from: each signal's value in force there (an
  // event has none: it only happens).
  void WriteDumpvars(uint64_t from);
  // Every change after the $dumpvars values up to and including to, in
  // time order; a time mark for to closes the window when it lies after
  // the last change. Returns the number of changes written.
  uint64_t WriteChanges(uint64_t to);

 private:
  enum class TKind : uint8_t { kBit, kLogic, kReal, kEvent };
  // What the merge reads at every change comes first, in one cache line.
  struct alignas(64) TSignal {
    const uint64_t* times = nullptr;  // the run read last: times and plane words
    const uint32_t* words = nullptr;
    uint32_t run = 0;   // records in the run
    uint32_t next = 0;  // the next of them to write
    uint32_t stride = 2;
    TKind kind = TKind::kLogic;
    uint8_t code_size = 0;
    // The code in the form the writer's line of a single bit takes.
    char short_code[TKxVcdDump::kShortCode + 1] = {};
    // The rest.
    TKxVar* variable = nullptr;
    const TKxDumpBuffer* history = nullptr;  // null: nothing recorded
    std::string code;
    uint32_t real_class = 0;
    uint32_t width = 1;
    uint32_t from_bit = 0;
    int nw = 1;
    bool started = false;         // place is set
    bool done = false;            // nothing left in the window
    TKxDumpBuffer::TPlace place;  // the next run's
    std::size_t first = 0;        // the number of the first record to write
    std::vector<uint64_t> run_times;
    std::vector<uint32_t> run_words;
  };

  void WriteRecord(const TSignal& signal, const uint32_t* words);
  // The events' records of the clock's time, kept until the time is over:
  // a reset is one empty section for every event at once, so each event's
  // triggers between two resets go out together, before the section.
  void FlushEvents();
  // Reads the signal's next run; false at its end.
  bool ReadRun(TSignal& signal);
  // The time of the signal's next record within the window; kDone, and the
  // signal done, when there is none.
  uint64_t NextKey(TSignal& signal, uint64_t to) {
    if (signal.next == signal.run && !ReadRun(signal)) [[unlikely]]
      return Finish(signal);
    const uint64_t time = signal.times[signal.next];
    if (time > to) [[unlikely]]
      return Finish(signal);
    return time;
  }
  uint64_t Finish(TSignal& signal);
  void WriteNext(TSignal& signal) {
    const uint32_t* words = signal.words + signal.next * signal.stride;
    ++signal.next;
    if (signal.kind == TKind::kBit) {
      writer_.WriteBitLine(words[0], words[1], signal.short_code, signal.code_size);
      return;
    }
    if (signal.kind == TKind::kEvent) {
      pending_events_.push_back({static_cast<uint32_t>(&signal - signals_.data()), (words[0] & 1u) != 0});
      return;
    }
    WriteRecord(signal, words);
  }

  TKxVcdDump& writer_;
  TKxDumpControl& history_;
  uint64_t& clock_;
  std::vector<TSignal> signals_;
  // The signal of each history, for the aliases.
  std::unordered_map<const TKxDumpBuffer*, std::size_t> of_history_;
  TKxMergeTree tree_;
  // The events' records at the clock's time, in record order: the signal,
  // and whether it is a trigger (1) or the reset of every event (0).
  struct TEventRecord {
    uint32_t signal;
    bool trigger;
  };
  std::vector<TEventRecord> pending_events_;
};

}  // namespace Kelvox
