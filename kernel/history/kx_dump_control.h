// TKxDumpControl: the simulator's value history. One history per watched
// value object (a variable and its aliases share one), fed by the VCD
// replay and the scheduler, read by the waveform view through TKxDump.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "kernel/history/kx_dump.h"
#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_heads.h"
#include "kernel/history/kx_dump_index.h"
#include "kernel/history/kx_dump_light.h"
#include "kernel/history/kx_dump_rest.h"
#include "kernel/history/kx_dump_store.h"
#include "kernel/history/kx_dump_sweep.h"
#include "kernel/history/kx_row_sweep.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

class TKxSim;

// Where the memory of the histories goes, in bytes.
struct TKxDumpMemory {
  std::size_t records = 0;      // the record streams in use
  std::size_t checkpoints = 0;  // the chunks' checkpoints
  std::size_t chunk_rest = 0;   // chunk bytes in neither: the open chunks' room, chunks kept for reuse
  std::size_t chunk_index = 0;  // the histories' lists of chunks
  std::size_t heads = 0;        // the history objects
  std::size_t scratch = 0;      // the values records are read into
  std::size_t lookup = 0;       // the table from value object to history
  std::size_t marks = 0;        // the table of recorded times
  std::size_t arena_ahead = 0;  // arena pages faulted in ahead of the chunks
  std::size_t Total() const {
    return records + checkpoints + chunk_rest + chunk_index + heads + scratch + lookup + marks + arena_ahead;
  }
};

class TKxDumpControl : public TKxDump {
 public:
  // With a simulator the history reads its current time "now" and installs
  // itself in the simulator's and the variables' history hooks; without one
  // (tools, tests of the storage) every change is recorded at time 0.
  explicit TKxDumpControl(TKxSim* sim = nullptr);
  ~TKxDumpControl() override;
  TKxDumpControl(const TKxDumpControl&) = delete;
  TKxDumpControl& operator=(const TKxDumpControl&) = delete;

  // ---- TKxDump ----------------------------------------------------------------
  bool Select(TKxVar* var) override;
  bool SelectData(TKxVar* var, TKxData* data) override;
  const uint32_t* TimePointer(int code) override;
  TKxVar* Fetch(bool advance) override;
  TKxVar* ValueAtData(TKxVar* var, TKxData* data, uint64_t t) override;
  TKxVar* ValueAt(TKxVar* var, uint64_t t) override;
  int Reserved6() override { return 0; }
  void Reserved7() override {}
  void Watch(TKxVar* var, bool withInitial) override;
  bool Unwatch(TKxVar* var) override;
  void EmptyHistories() override;
  void Record(TKxVar* var) override;
  const uint32_t* NearestChange(TKxVar* var, uint64_t t) override;
  double RealLimit(TKxVar* var, int which) override;
  bool SelectAt(TKxVar* var, uint64_t t) override;
  bool SelectDataAt(TKxVar* var, TKxData* data, uint64_t t) override;
  const uint32_t* FindValue(TKxVar* var, TKxData* data, uint64_t from, uint64_t to, const TKxValuePattern& pattern,
                            bool last) override;

  // ---- The waveform view's row sweep -------------------------------------------
  // What each pixel column of the request's view shows of the history of
  // data (var's own storage when data is null), read through var as the
  // request asks; null when there is no history. The answer stays valid
  // until the next sweep.
  const TKxRowSweepAnswer* SweepRow(TKxVar* var, TKxData* data, const TKxRowSweepRequest& request);

  // ---- Recording ----------------------------------------------------------------
  // Records a change of the value object data at the current time; the
  // stored value is converted's when given (a value computed for data),
  // else data's own. Error 0xA2005020 when data has no history.
  void RecordData(TKxData* data, TKxVar* converted);
  // Makes the first record of a history that has none: unknown (x for
  // variables, z for nets) or, for a parameter, its present value, at the
  // first recorded time.
  void StartHistory(TKxDumpBuffer* buffer, TKxVar* var, TKxData* data);
  // Watch for a value object that is not var's own storage (array
  // elements); var gives the kind.
  void WatchData(TKxVar* var, TKxData* data, bool withInitial);
  // Watch of var, whose value object joins the history of `shared` (a value
  // object of the same width and class that changes with it: another value
  // of the same identifier code). A value that already has a history keeps
  // it.
  void WatchWith(TKxVar* var, const TKxData* shared);
  // Gives var's value object a history of its own again, empty, in place of
  // the one it shares (after a load that recorded nothing in it).
  void WatchApart(TKxVar* var);
  // A history object of a single bit that holds the records of a light
  // history (kx_dump_light.h), for a writer that kept the light one itself
  // and now records more; it is found by no value object until filed with
  // Adopt.
  TKxDumpBuffer* MakeBitHistory(TKxDumpLight light);
  // Files the histories of value objects that have none yet, each a history
  // object or a light history: a reader that declares a million signals
  // keeps their histories itself while it reads and files them all at the
  // end, in one pass over the lookup table.
  void Adopt(const std::vector<TKxDumpIndex::TSlot>& entries);
  // Room in the lookup table for that many more histories, which a reader
  // then files in several Adopt calls without the table growing between.
  void ReserveHistories(std::size_t more) { index_.Reserve(more + pending_.size()); }
  // Watch (var, false) and WatchWith for a value object that has no history
  // yet, answering the history: it is found by the value object once
  // IndexPending has run, which a reader that declares a million signals
  // calls once, so that they are filed in the lookup table's order instead
  // of at a cache miss each. A Find before files them too.
  TKxDumpBuffer* WatchPending(TKxVar* var);
  TKxDumpBuffer* WatchPendingWith(TKxVar* var, TKxDumpBuffer* shared);
  void IndexPending();
  // Unwatch of a value object: true when it has no history.
  bool UnwatchData(TKxData* data);
  // Turns var's history into a real one. Error 0xA2005010 without history.
  void MakeReal(TKxVar* var);
  // Destroys every history.
  void ClearAll();
  // Seals every history (TKxDumpBuffer::SealInto) when recording is over,
  // the arena's memory then one block of what the records need; false,
  // nothing changed, when the memory for the copy is not there.
  bool Seal();
  // Seals only the chunks opened since the last seal (TKxDumpBuffer::
  // SealNewInto), while recording goes on; the carved blocks of the arena
  // then go back to the system. False, nothing changed, when there was
  // nothing new or the memory for the copy is not there.
  bool SealNew();
  // The pages of the history objects' blocks that no history uses back to
  // the system, when a load has made all of its histories, and the chunk
  // lists' room for more entries.
  void ReleaseUnused() {
    for (std::size_t i = 0; i < heads_.Count(); ++i) heads_.At(i).ShrinkList();
    heads_.ReleaseUnused();
  }

  // ---- Recording apart ------------------------------------------------------
  // A part of a dump may be recorded on another thread into a control of
  // its own (made without a simulator), whose histories are then joined
  // to these in the order of the parts.
  //
  // A history of this control's own of the given shape (TKxDumpBuffer's
  // constructor), which no value object finds.
  TKxDumpBuffer* MakeShaped(int nw, bool has_strength, bool is_variable, uint32_t top_mask);
  // Appends what later recorded after this control's records: its table of
  // times, and each of its histories, in the order they were made, to the
  // history into[i] of this control, whose chunks it takes over with their
  // memory (a failure noted by later is reported here). Returns the mark
  // that later's mark 0 became, kNoMark when memory ran out (the fault is
  // reported; later's records are then partly lost).
  uint64_t JoinFrom(TKxDumpControl& later, const std::vector<TKxDumpBuffer*>& into);
  // While set, a record that fails for want of memory is only noted
  // (MemoryRanOut), not reported: a control that records on another
  // thread must not write messages.
  void DeferFaults(bool defer) { defer_faults_ = defer; }
  // The histories' chunks map at most `bytes` from now on (0: no limit).
  void LimitArena(std::size_t bytes) { store_.arena.LimitMapping(bytes); }
  // The arena's pages faulted in ahead go back, when this control records
  // nothing more for a while (a run apart that has ended, until it is
  // joined).
  void ReleaseAhead() { store_.arena.ReleaseAhead(); }
  // The histories hold what `done` bytes of input gave, and `left` bytes
  // are still to come: a chunk opened from now on is no larger than what
  // its history takes in over the rest at the rate so far. Recording ends
  // with every history's open chunk partly empty, half on average: a load
  // in parts leaves one such chunk a history for every part, and on a dump
  // of 196 signals read in six parts that room was 1.9 MB of the 30 MB the
  // load held. ForgetRest: chunks grow as they always do again.
  // (For the recording on the calling thread: kx_dump_rest.h.)
  void ExpectRest(uint64_t done, uint64_t left) { DumpExpectRest(done, left); }
  void ForgetRest() { DumpForgetRest(); }

  // ---- Fast record path ---------------------------------------------------
  // A reader that records the same value objects over and over (the VCD
  // replay) keeps each one's history handle, History (data), beside the
  // value and records through it with the time it already holds: no lookup
  // and no read of "now" per change. RecordTo (History (data), *data, now)
  // does what RecordData (data, nullptr) does at time now. A handle stays
  // valid until ClearAll.
  TKxDumpBuffer* History(const TKxData* data) { return Find(data); }
  void RecordTo(TKxDumpBuffer& history, const TKxData& value, uint64_t now) {
    NoteRecordTime(now);
    AppendValue(history, value, now);
  }
  // RecordTo with the value's words handed in, for a reader that has just
  // written them, in the form the history's FeedFor (width) names: a value
  // of one logic word (kLogicWord) from its A and B words; a wider value
  // (kPlanePair) from its A and B planes.
  void RecordLogicTo(TKxDumpBuffer& history, uint32_t a, uint32_t b, uint64_t now) {
    NoteRecordTime(now);
    if (!history.AppendLogic(now, a, b)) [[unlikely]]
      NoMemory();
  }
  // RecordLogicTo for a single bit (kBit).
  void RecordBitTo(TKxDumpBuffer& history, uint32_t a, uint32_t b, uint64_t now) {
    NoteRecordTime(now);
    if (!history.AppendBit(now, a, b)) [[unlikely]]
      NoMemory();
  }
  void RecordPlanePairTo(TKxDumpBuffer& history, const uint32_t* a, const uint32_t* b, uint64_t now) {
    NoteRecordTime(now);
    if (!history.AppendPlanePair(now, a, b)) [[unlikely]]
      NoMemory();
  }
  // For a reader that records many changes at one time: RecordBitTo
  // without the note of the first and last recorded times, which the
  // reader makes with NoteRecordTime (now) once for its records at now,
  // before it records at another time and before those times are read.
  void AppendBitTo(TKxDumpBuffer& history, uint32_t a, uint32_t b, uint64_t now) {
    if (!history.AppendBit(now, a, b)) [[unlikely]]
      NoMemory();
  }
  // The mark of the time now in the histories' table of recorded times,
  // and AppendBitTo of the value A | B << 1 at a mark of it: a reader that
  // records many single bits at one time asks for the mark once.
  uint64_t MarkFor(uint64_t now) { return store_.marks.For(now); }
  // RecordLogicTo at a mark, likewise.
  void AppendLogicMarkedTo(TKxDumpBuffer& history, uint32_t a, uint32_t b, uint64_t mark) {
    if (!history.AppendLogicMarked(mark, a, b)) [[unlikely]]
      NoMemory();
  }
  void AppendBitMarkedTo(TKxDumpBuffer& history, unsigned value, uint64_t mark) {
    if (!history.AppendBitMarked(mark, value)) [[unlikely]]
      NoMemory();
  }
  // firstTime on the first change after a reset, lastTime on every one.
  void NoteRecordTime(uint64_t now) {
    if (first_pending_) [[unlikely]] {
      Split(now, first_time_);
      first_pending_ = false;
    }
    Split(now, last_time_);
  }

  // The lookup table's entry of a value object's history, or null: for a
  // reader that keeps a filed light history itself while it records into
  // it, and writes it back when it is done. Valid until a history is filed.
  TKxDumpRef* EntryOf(const TKxData* data) {
    if (!pending_.empty()) [[unlikely]]
      IndexPending();
    return index_.Slot(data);
  }

  // ---- Inspection -------------------------------------------------------------------
  // The history of a value object, or null. A light history becomes a
  // history object here.
  TKxDumpBuffer* Find(const TKxData* data) {
    if (!pending_.empty()) [[unlikely]]
      IndexPending();
    TKxDumpRef* ref = index_.Slot(data);
    if (!ref) return nullptr;
    if (ref->IsLight()) [[unlikely]]
      return Materialize(*ref);
    return ref->Buffer();
  }
  // Whether a value object has a history, of either kind.
  bool Has(const TKxData* data);
  // History objects made, and light histories (kx_dump_light.h).
  std::size_t HistoryCount() const { return heads_.Count(); }
  std::size_t LightCount() const;
  uint64_t FirstTime() const { return Join(first_time_); }
  uint64_t LastTime() const { return Join(last_time_); }
  // The variable that hands values out.
  TKxVar* Reader() const { return reader_.get(); }
  // True when a record could not be made for want of memory since the
  // histories were last emptied: they then lack changes that were sent to
  // them, and a reader that fills them must not present them as complete.
  bool MemoryRanOut() const { return memory_ran_out_; }
  // Every history, in the order they were made (i below HistoryCount ()).
  const TKxDumpBuffer& HistoryAt(std::size_t i) const { return heads_.At(i); }
  TKxDumpMemory Memory() const;
  // The memory the histories' chunks come from, and the table of their
  // recorded times.
  const TKxDumpArena& Arena() const { return store_.arena; }
  const TKxDumpMarks& Marks() const { return store_.marks; }

 private:
  static uint64_t Join(const uint32_t* w) { return static_cast<uint64_t>(w[1]) << 32 | w[0]; }
  static void Split(uint64_t t, uint32_t* w) {
    w[0] = static_cast<uint32_t>(t);
    w[1] = static_cast<uint32_t>(t >> 32);
  }
  uint64_t Now() const;
  static void SetUnknown(const TKxDumpBuffer& buffer, uint32_t* planes, bool is_variable);
  // Appends a record of value at now; false when memory ran out.
  bool AppendValue(TKxDumpBuffer& buffer, const TKxData& value, uint64_t now) {
    if (buffer.TakesLogicWord()) {
      // The bulk of a dump: values of up to 32 bits without strengths.
      const uint32_t* a = value.A();
      const uint32_t* b = value.B();
      if (a && b) [[likely]] {
        if (buffer.AppendLogic(now, a[0], b[0])) [[likely]]
          return true;
        return NoMemory();
      }
    }
    return AppendPlanes(buffer, value, now);
  }
  // Every other shape: the value's planes are staged as plane words first.
  bool AppendPlanes(TKxDumpBuffer& buffer, const TKxData& value, uint64_t now);
  // Reports the failure (unless faults are deferred), notes it
  // (MemoryRanOut) and answers false.
  bool NoMemory();
  // Plane words for one record of buffer.
  uint32_t* Staging(const TKxDumpBuffer& buffer);
  // Shapes the reader after var and lets it show the buffer's scratch value,
  // which takes the kind of data, the value object asked about (the value
  // objects of one history may differ in it).
  TKxVar* ShowReader(TKxVar* var, const TKxData* data, TKxDumpBuffer& buffer);
  // The value records of buffer are read into, made from data's shape the
  // first time; null when memory ran out.
  TKxData* Scratch(TKxDumpBuffer& buffer, const TKxData* data);
  // A new history for a value of data's shape; var gives the kind.
  TKxDumpBuffer* MakeHistory(const TKxVar* var, const TKxData* data);
  // The history object of the light history an entry holds, which then
  // holds it instead.
  TKxDumpBuffer* Materialize(TKxDumpRef& ref);
  // Copies the record at place into the buffer's scratch value.
  void Extract(TKxDumpBuffer& buffer, const TKxDumpBuffer::TPlace& place);
  TKxVar* Extracted(TKxVar* var, const TKxData* data, TKxDumpBuffer& buffer,
                    const TKxDumpBuffer::TPlace& place);
  // The cursor's place, found anew when its history moved its records.
  void RefreshCursor();
  // A swept record's value as the request asks for it.
  TKxRowSweepValue SweptValue(TKxVar* reader, TKxDumpBuffer& buffer, const TKxDumpBuffer::TPlace& place,
                              uint64_t time, const TKxRowSweepRequest& request, bool text);
  bool SelectFrom(TKxVar* var, TKxData* data, bool at, uint64_t t);
  // Puts the cursor on record i (kNoRecord: none) at place.
  void SetCursor(std::size_t i, const TKxDumpBuffer::TPlace& place);
  // A time handed out as two words (low, high). Records keep their times
  // packed, so each answer of TimePointer (kTimeCursor) and NearestChange
  // is written into the next of kHandedTimes slots of the control: it
  // stays valid, whatever happens to the histories, until that many more
  // times have been handed out. A walk may thus keep the previous record's
  // time beside the next one.
  const uint32_t* HandOut(uint64_t t);

  static constexpr std::size_t kHandedTimes = 8;

  // Declared first, so destroyed last: after every history made from it.
  TKxDumpStore store_;
  TKxSim* sim_;
  TKxDumpHeads heads_;
  TKxDumpIndex index_;
  std::vector<TKxDumpIndex::TSlot> pending_;
  uint32_t first_time_[2] = {0, 0};
  uint32_t last_time_[2] = {0, 0};
  uint32_t zero_time_[2] = {0, 0};
  TKxDumpBuffer* cursor_buffer_ = nullptr;
  std::size_t cursor_ = kNoRecord;
  TKxDumpBuffer::TPlace cursor_place_;
  uint32_t cursor_generation_ = 0;
  int cursor_words_ = 0;
  uint32_t handed_[kHandedTimes][2] = {};
  std::size_t next_handed_ = 0;
  std::vector<uint32_t> staging_;
  bool first_pending_ = true;
  bool defer_faults_ = false;
  bool memory_ran_out_ = false;
  // The row sweep's summaries of the histories, and its last answer.
  TKxDumpSweep sweep_;
  // Whether a Seal has copied every history once: SealNew copies only what
  // came after it.
  bool sealed_ = false;
  TKxSweepResult swept_;
  TKxRowSweepAnswer sweep_answer_;
  std::unique_ptr<TKxVar> reader_;
};

}  // namespace Kelvox
