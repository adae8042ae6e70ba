// TKxVcdExportWalk: the value changes of an export. Every chosen history
// is walked once from the record in force at the window's start; the walks
// are merged by time through a heap of their next records, so a change
// costs a history read, a heap step and one line of the writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/history/kx_dump_buffer.h"

namespace Kelvox {

class TKxVar;
class TKxVcdDump;
class TKxDumpControl;

class TKxVcdExportWalk {
 public:
  // The variables with their identifier codes; clock is the writer's clock.
  TKxVcdExportWalk(TKxVcdDump& writer, TKxDumpControl& history, uint64_t& clock);

  void Add(TKxVar* variable, const std::string& code);
  // The $dumpvars section at from: each signal's value in force there (an
  // event has none: it only happens).
  void WriteDumpvars(uint64_t from);
  // Every change after the $dumpvars values up to and including to, in
  // time order; a time mark for to closes the window when it lies after
  // the last change. Returns the number of changes written.
  uint64_t WriteChanges(uint64_t to);

 private:
  enum class TKind : uint8_t { kLogic, kReal, kEvent };
  struct TSignal {
    TKxVar* variable = nullptr;
    const TKxDumpBuffer* history = nullptr;  // null: nothing recorded
    std::string code;
    TKind kind = TKind::kLogic;
    uint32_t real_class = 0;
    std::size_t next = 0;  // the next record to write
    TKxDumpBuffer::TPlace place;
  };
  struct TKey {
    uint64_t time;
    uint32_t signal;
    bool operator<(const TKey& other) const {
      return time != other.time ? time < other.time : signal < other.signal;
    }
  };

  void WriteRecord(TSignal& signal);
  void ResetEvents();
  // The heap of next records, smallest key first.
  void Push(TKey key);
  void SiftDown(std::size_t i);
  bool NextKey(std::size_t index, uint64_t to, TKey& key);

  TKxVcdDump& writer_;
  TKxDumpControl& history_;
  uint64_t& clock_;
  std::vector<TSignal> signals_;
  std::vector<TKey> heap_;
  std::vector<uint32_t> words_;
  // An empty section that sets every event back to 0 was written at the
  // clock's time, and no event happened since.
  bool events_reset_ = false;
};

}  // namespace Kelvox
