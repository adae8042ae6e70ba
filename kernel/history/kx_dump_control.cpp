/*
 * Keeps each watched value object's recorded changes in a history and plays them back through one
 * shared reader variable. A value object is looked up in index_, which leads to a history made by
 * heads_, and its records and times live in store_. Recording finds the history, notes the time
 * and appends the value as a logic word or as staged planes. Reading unpacks a record into the
 * history's scratch value, which reader_ then shows, so each answer overwrites what the reader
 * showed before. Select places the cursor, and Fetch and TimePointer work from it. Entries
 * gathered in pending_ must reach index_ before a lookup, which Has and Find see to themselves.
 */
#include "kernel/history/kx_dump_control.h"

#include <algorithm>
#include <new>

#include "kernel/design/kx_eval.h"
#include "kernel/design/kx_pools.h"
#include "kernel/design/kx_var.h"
#include "kernel/history/kx_dump_data.h"
#include "kernel/history/kx_dump_search.h"
#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/sim/kx_sim.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// Type bits that say a value carries strengths.
constexpr uint32_t kStrengthTypeBits = 0x1070000;
// Variable flags bit of parameters.
constexpr uint32_t kParameterFlag = 0x4000;
// The scratch value keeps the class, the kind and the sign of the value.
constexpr uint32_t kScratchTypeBits = kDataClassMask | kDataKindMask | kDataSigned;
// The reader borrows name and storage; it owns nothing and belongs to no
// module, and its storage is a plain value even when the variable's is not.
constexpr uint32_t kReaderDroppedFlags =
    kVarOwnsData | kVarOwnsName | kVarPooled | kVarRegistered | kVarCompound;

// The history the process-wide hooks send to: the one of the simulator
// that was made last.
TKxDumpControl* gHookTarget = nullptr;

// The hooks are plain function pointers and carry no object, so each goes through gHookTarget and
// does nothing once that is null.
void HookRecordVariable(TKxVar* variable) {
  if (gHookTarget) gHookTarget->Record(variable);
}
void HookRecordData(TKxData* data) {
  if (gHookTarget) gHookTarget->RecordData(data, nullptr);
}
void HookEmptyHistories() {
  if (gHookTarget) gHookTarget->EmptyHistories();
}
void HookElementGone(TKxData* element) {
  if (gHookTarget) gHookTarget->UnwatchData(element);
}

void ReportDumpFault(uint32_t code) { ReportFault(code, "fault in dump data structure", "abort"); }

void ReportNoMemory() { ReportFault(kFatalCantAllocate, "can't allocate memory", "abort"); }

}  // namespace

// A later control with a simulator takes the process-wide hooks over from an earlier one. Without
// a simulator nothing is installed and Now answers 0.
TKxDumpControl::TKxDumpControl(TKxSim* sim) : sim_(sim) {
  if (!sim) return;
  gHookTarget = this;
  sim->record_variable = &HookRecordVariable;
  sim->record_data = &HookRecordData;
  sim->empty_histories = &HookEmptyHistories;
  gKxVarHooks.record = &HookRecordVariable;
  gKxDataElementGone = &HookElementGone;
}

TKxDumpControl::~TKxDumpControl() {
  ClearAll();
  if (reader_) {
    // Name and storage are borrowed from the variable asked about last.
    reader_->name = nullptr;
    reader_->data = nullptr;
    reader_->flags = 0;
  }
  // If another control has become the target since, its hooks must stay. The simulator's own
  // pointers are left in place, and with a null target they do nothing.
  if (gHookTarget == this) {
    gHookTarget = nullptr;
    if (gKxVarHooks.record == &HookRecordVariable) gKxVarHooks.record = nullptr;
    if (gKxDataElementGone == &HookElementGone) gKxDataElementGone = nullptr;
  }
}

// Answers 0 when a link on the way to the words is missing. Words low = 5 and high = 1 give
// 4294967301, and a value of a single word counts as the low half.
uint64_t TKxDumpControl::Now() const {
  const TKxVar* now = sim_ ? sim_->now : nullptr;
  const TKxData* data = now ? now->data : nullptr;
  const uint32_t* w = data ? data->A() : nullptr;
  if (!w) return 0;
  // The two words are read one by one: a time mark has just stored them as
  // two 32-bit words, and a single 64-bit load of both would wait for the
  // stores to drain instead of taking their values forwarded.
  const uint32_t low = __atomic_load_n(&w[0], __ATOMIC_RELAXED);
  if (data->Words() < 2) return low;
  const uint32_t high = __atomic_load_n(&w[1], __ATOMIC_RELAXED);
  return static_cast<uint64_t>(high) << 32 | low;
}

// ---- Recording ------------------------------------------------------------

bool TKxDumpControl::NoMemory() {
  // The note is made even when the report is deferred, and stays set until EmptyHistories or
  // ClearAll. The false result lets a caller return this call directly.
  memory_ran_out_ = true;
  if (!defer_faults_) ReportNoMemory();
  return false;
}

// One array serves all histories and only grows. The pointer holds until the next call, which may
// move the array or have its caller overwrite it, so a record has to be appended or extracted
// before another is staged.
uint32_t* TKxDumpControl::Staging(const TKxDumpBuffer& buffer) {
  if (staging_.size() < buffer.Stride()) staging_.resize(buffer.Stride());
  return staging_.data();
}

// The slow path of AppendValue. The planes are laid out in the staging words first, with strengths
// if the history keeps them, and Append takes them from there.
bool TKxDumpControl::AppendPlanes(TKxDumpBuffer& buffer, const TKxData& value, uint64_t now) {
  uint32_t* planes = Staging(buffer);
  if (buffer.HasStrength()) {
    TKxDumpDataStr(planes).Assign(buffer.Nw(), value);
  } else {
    TKxDumpData(planes).Assign(buffer.Nw(), value);
  }
  if (!buffer.Append(now, planes)) return NoMemory();
  // A word count of kRealWords is what marks a history as real. Its limits are fed from the staged
  // words, after the record itself has been accepted.
  if (buffer.Nw() == kRealWords && !buffer.NoteReal(TKxDumpData(planes).Real())) return NoMemory();
  return true;
}

// The history is found by data even when the stored value comes from converted, so a computed
// value still lands with the object that was watched. The time is noted before the append, so the
// last recorded time moves on even if the append runs out of memory.
void TKxDumpControl::RecordData(TKxData* data, TKxVar* converted) {
  TKxDumpBuffer* buffer = Find(data);
  if (!buffer) {
    ReportDumpFault(kFatalDumpData2);
    return;
  }
  const uint64_t now = Now();
  NoteRecordTime(now);
  const TKxData* value = converted && converted->data ? converted->data : data;
  AppendValue(*buffer, *value, now);
}

void TKxDumpControl::Record(TKxVar* var) {
  if (!var) return;
  if (!(var->flags & kVarCompound)) {
    RecordData(var->data, nullptr);
    return;
  }
  // A compound's value is made of its members: it is computed at the
  // variable's width into an evaluation temporary first.
  const std::size_t mark = VarPool().EvaluationMark();
  // The temporary lives in the evaluation pool, so it is released only after RecordData has stored
  // its value. Releasing to the mark also drops whatever else the evaluation took, and leaves
  // temporaries made before it alone.
  TKxVar* value = EvaluateLogic(var);
  RecordData(var->data, value);
  VarPool().ReleaseEvaluationsTo(mark);
}

void TKxDumpControl::SetUnknown(const TKxDumpBuffer& buffer, uint32_t* planes, bool is_variable) {
  if (buffer.HasStrength()) {
    TKxDumpDataStr(planes).SetUnknown(is_variable, buffer.Nw(), buffer.TopMask());
  } else {
    TKxDumpData(planes).SetUnknown(is_variable, buffer.Nw(), buffer.TopMask());
  }
}

void TKxDumpControl::StartHistory(TKxDumpBuffer* buffer, TKxVar* var, TKxData* data) {
  // A history that already has records is left as it is, so watching with an initial record twice
  // adds nothing.
  if (!buffer || !buffer->Empty()) return;
  // With nothing recorded yet, now becomes both the first and the last time. Clearing the flag
  // keeps the next change from moving the first time past this record.
  if (first_pending_) {
    const uint64_t now = Now();
    Split(now, first_time_);
    Split(now, last_time_);
    first_pending_ = false;
  }
  // The first record stands at the first recorded time: a signal put on
  // the view in the middle of a run reads unknown from the start.
  const bool parameter = var && (var->flags & kParameterFlag) && data;
  if (parameter) {
    // A parameter keeps its present value; a real one also sets the real
    // limits (the history is empty, so they become that value).
    AppendValue(*buffer, *data, FirstTime());
    return;
  }
  uint32_t* planes = Staging(*buffer);
  SetUnknown(*buffer, planes, buffer->is_variable);
  if (!buffer->Append(FirstTime(), planes)) NoMemory();
}

// ---- Watching ---------------------------------------------------------------

void TKxDumpControl::Watch(TKxVar* var, bool withInitial) {
  if (var) WatchData(var, var->data, withInitial);
}

// The shape is fixed here from data: word count, strengths and the mask of the top word. Without a
// variable, as with a variable of a kind below kVarKindReg, the history is made as a net's, which
// decides the unknown value it starts with.
TKxDumpBuffer* TKxDumpControl::MakeHistory(const TKxVar* var, const TKxData* data) {
  const uint32_t width = data->Width();
  const int nw = DumpWordCount(data->type, width);
  const bool is_variable = var && var->Kind() >= kVarKindReg;
  TKxDumpBuffer* made =
      heads_.Make(nw, (data->type & kStrengthTypeBits) != 0, is_variable, MwTopMask(width), &store_);
  return made;
}

// The history bit is set even when a history exists already, so a value that was unwatched is
// watched again and goes on in its old history.
void TKxDumpControl::WatchData(TKxVar* var, TKxData* data, bool withInitial) {
  if (!data) return;
  data->type |= kDataHistory;
  // Watching again without an initial record changes nothing else: a
  // light history stays light.
  if (!withInitial && Has(data)) return;
  TKxDumpBuffer* buffer = Find(data);
  if (!buffer) {
    buffer = MakeHistory(var, data);
    index_.Insert(data, TKxDumpRef::Of(buffer));
  }
  if (withInitial) StartHistory(buffer, var, data);
}

// Joining needs a value without a history and a shared object that has one. Otherwise this falls
// back to a plain watch, which gives the value its own history or keeps the one it has.
void TKxDumpControl::WatchWith(TKxVar* var, const TKxData* shared) {
  TKxData* data = var ? var->data : nullptr;
  TKxDumpBuffer* buffer = Find(shared);
  if (!data || !buffer || Has(data)) {
    Watch(var, false);
    return;
  }
  data->type |= kDataHistory;
  index_.Insert(data, TKxDumpRef::Of(buffer));
}

// Has comes first because it files the pending entries, so Slot can find the value. Only this
// entry is redirected: the shared history stays in heads_ for the other values that lead to it.
void TKxDumpControl::WatchApart(TKxVar* var) {
  TKxData* data = var ? var->data : nullptr;
  if (!data || !Has(data)) return;
  *index_.Slot(data) = TKxDumpRef::Of(MakeHistory(var, data));
}

// A light history's marks refer to the same table of times, store_.marks, so they are carried over
// unchanged. A record that cannot be appended is noted and the loop goes on, so the history is
// returned even when incomplete.
TKxDumpBuffer* TKxDumpControl::MakeBitHistory(TKxDumpLight light) {
  TKxDumpBuffer* made = heads_.Make(1, false, light.IsVariable(), MwTopMask(1), &store_);
  for (unsigned i = 0; i < light.Count(); ++i) {
    if (!made->AppendBitMarked(light.Mark(i), light.Value(i))) NoMemory();
  }
  return made;
}

// The entry is overwritten in place, so later lookups get this object instead of making a second
// one from the same light history.
TKxDumpBuffer* TKxDumpControl::Materialize(TKxDumpRef& ref) {
  TKxDumpBuffer* made = MakeBitHistory(ref.Light());
  ref = TKxDumpRef::Of(made);
  return made;
}

void TKxDumpControl::Adopt(const std::vector<TKxDumpIndex::TSlot>& entries) {
  if (!pending_.empty()) IndexPending();
  index_.InsertMany(entries);
}

// Asks without side effects on a light history, where Find would turn it into a history object.
// Callers that need only a yes or no use this one.
bool TKxDumpControl::Has(const TKxData* data) {
  if (!pending_.empty()) [[unlikely]]
    IndexPending();
  return !index_.Find(data).IsNull();
}

// ForEach hands out changeable entries, hence the cast; the lambda only reads them. Entries still
// in pending_ need no look, because both functions that add them store history objects.
std::size_t TKxDumpControl::LightCount() const {
  std::size_t n = 0;
  const_cast<TKxDumpIndex&>(index_).ForEach([&](TKxDumpRef& ref) { n += ref.IsLight(); });
  return n;
}

TKxDumpBuffer* TKxDumpControl::WatchPending(TKxVar* var) {
  TKxData* data = var ? var->data : nullptr;
  if (!data) return nullptr;
  // Room is made before the value is marked and its history made, so a failed allocation leaves
  // neither behind. The requested capacities run 64, 192, 448 and so on when each is filled
  // exactly.
  if (pending_.size() == pending_.capacity()) pending_.reserve(2 * pending_.size() + 64);
  data->type |= kDataHistory;
  TKxDumpBuffer* buffer = MakeHistory(var, data);
  pending_.push_back({data, TKxDumpRef::Of(buffer)});
  return buffer;
}

TKxDumpBuffer* TKxDumpControl::WatchPendingWith(TKxVar* var, TKxDumpBuffer* shared) {
  TKxData* data = var ? var->data : nullptr;
  // Without a history to share, the value gets one of its own; without a value, WatchPending
  // answers null.
  if (!data || !shared) return WatchPending(var);
  if (pending_.size() == pending_.capacity()) pending_.reserve(2 * pending_.size() + 64);
  data->type |= kDataHistory;
  pending_.push_back({data, TKxDumpRef::Of(shared)});
  return shared;
}

void TKxDumpControl::IndexPending() {
  // Called from a reader's clean-up as well, where nothing may throw: an
  // index that cannot grow is memory run out, which ends the load.
  try {
    // On failure pending_ is kept, so the next lookup tries to file the entries again.
    index_.InsertMany(pending_);
  } catch (const std::bad_alloc&) {
    NoMemory();
    return;
  }
  // Swapping with an empty vector gives the memory back, which clear() would not do.
  std::vector<TKxDumpIndex::TSlot>().swap(pending_);
}

bool TKxDumpControl::Unwatch(TKxVar* var) { return UnwatchData(var ? var->data : nullptr); }

// Only the history bit goes. The entry and the records stay, so the past of an unwatched value can
// still be read and handles to its history remain valid.
bool TKxDumpControl::UnwatchData(TKxData* data) {
  if (!Has(data)) return true;
  data->type &= ~kDataHistory;
  return false;
}

void TKxDumpControl::MakeReal(TKxVar* var) {
  TKxDumpBuffer* buffer = Find(var ? var->data : nullptr);
  if (!buffer) {
    ReportDumpFault(kFatalDumpData1);
    return;
  }
  // The sweep's summaries describe the records as they were before the change, so they are dropped
  // first.
  sweep_.Forget();
  if (!buffer->ChangeToReal()) NoMemory();
  buffer->is_variable = false;
  // The scratch value has to change along with the records, since Extract writes the new form into
  // it.
  if (TKxData* scratch = buffer->Scratch()) scratch->ChangeToReal();
  if (cursor_buffer_ == buffer) {
    // The records were made again: the cursor finds its record anew.
    cursor_words_ = kRealWords;
    // The record number is kept and its place looked up again, since the old place refers to the
    // former layout. If the history now has fewer records than that, the cursor is taken off.
    if (cursor_ < buffer->Count()) {
      SetCursor(cursor_, buffer->Locate(cursor_));
    } else {
      SetCursor(kNoRecord, {});
    }
  }
}

// Drops the records but keeps the history objects and the lookup entries, so watched values stay
// watched and handles from History stay valid. Both kinds of history are emptied before the table
// of times, because their records refer to it.
void TKxDumpControl::EmptyHistories() {
  Split(0, first_time_);
  Split(0, last_time_);
  for (std::size_t i = 0; i < heads_.Count(); ++i) heads_.At(i).Clear();
  // The light histories' records point into the table of times.
  index_.ForEach([](TKxDumpRef& ref) {
    if (ref.IsLight()) ref = TKxDumpRef::Of(ref.Light().Emptied());
  });
  store_.marks.Clear();
  sweep_.Forget();
  cursor_buffer_ = nullptr;
  cursor_ = kNoRecord;
  // The next recorded change, or the next StartHistory on an empty history, sets the first time
  // again.
  first_pending_ = true;
  memory_ran_out_ = false;
}

// What points into the histories goes first: the cursor, the reader's borrowed scratch value, the
// lookup entries and the sweep's summaries. The history objects follow, and the arena that holds
// their chunks is released after them. Handles kept by a caller are invalid from here on.
void TKxDumpControl::ClearAll() {
  cursor_buffer_ = nullptr;
  cursor_ = kNoRecord;
  if (reader_) reader_->data = nullptr;
  index_.Clear();
  std::vector<TKxDumpIndex::TSlot>().swap(pending_);
  sweep_.Forget();
  heads_.Clear();
  store_.arena.Release();
  store_.marks.Release();
  std::vector<uint32_t>().swap(staging_);
  memory_ran_out_ = false;
  sealed_ = false;
}

TKxDumpMemory TKxDumpControl::Memory() const {
  TKxDumpMemory memory;
  std::size_t chunks = 0, in_chunks = 0;
  for (std::size_t i = 0; i < heads_.Count(); ++i) {
    const TKxDumpBuffer* buffer = &heads_.At(i);
    // Streams are measured in bits and rounded up for each history, so 13 bits count as 2 bytes.
    memory.records += static_cast<std::size_t>((buffer->StreamBits() + 7) / 8);
    // Bits held inside the history object are left out here. This sum is subtracted from the
    // chunks' capacity below, where the min keeps the unsigned difference from wrapping when the
    // rounded sum is larger.
    in_chunks += static_cast<std::size_t>((buffer->StreamBits() - buffer->InlineBits() + 7) / 8);
    memory.checkpoints += buffer->CheckpointBytes();
    chunks += buffer->CapacityBytes();
    memory.chunk_index += buffer->IndexBytes();
    if (const TKxData* scratch = buffer->Scratch()) {
      memory.scratch += sizeof(TKxData);
      // Logic values wider than 32 bits add storage outside the object: with two words that is 4 *
      // 4 * 2 = 32 bytes.
      if (scratch->IsLogic() && scratch->Width() > 32)
        memory.scratch += 4 * sizeof(uint32_t) * scratch->Words();
    }
  }
  // The records kept in the history objects are part of them.
  memory.chunk_rest = chunks - std::min(chunks, in_chunks + memory.checkpoints);
  memory.heads = heads_.Bytes();
  memory.lookup = index_.Bytes();
  memory.marks = store_.marks.Bytes();
  memory.arena_ahead = store_.arena.PopulatedAheadBytes();
  return memory;
}

// ---- Reading ------------------------------------------------------------------

TKxData* TKxDumpControl::Scratch(TKxDumpBuffer& buffer, const TKxData* data) {
  // An existing scratch value is returned whatever data is, so its address stays the same for
  // later reads of this history.
  if (TKxData* scratch = buffer.Scratch()) return scratch;
  // Made when the history is first read: most histories of a dump never are.
  if (!data) return nullptr;
  // The history decides, not data: after MakeReal the value object may still be a logic one while
  // the records are real. The scratch value is then made with width 0 and turned real.
  const bool real = buffer.Nw() == kRealWords;
  auto made = std::make_unique<TKxData>(data->type & kScratchTypeBits, real ? 0 : data->Width());
  made->Reset();
  if (real && !made->IsReal()) made->ChangeToReal();
  TKxData* scratch = made.get();
  return buffer.SetScratch(std::move(made)) ? scratch : nullptr;
}

TKxVar* TKxDumpControl::ShowReader(TKxVar* var, const TKxData* data, TKxDumpBuffer& buffer) {
  if (!reader_) reader_ = std::make_unique<TKxVar>();
  TKxData* scratch = Scratch(buffer, data);
  // Values sharing a history may differ in kind or sign, so those bits are taken from the one
  // asked about. The classes must agree first: a scratch value turned real would otherwise be
  // relabelled as logic while holding a real number.
  if (scratch && data && scratch->Class() == data->Class())
    scratch->type = (scratch->type & ~kScratchTypeBits) | (data->type & kScratchTypeBits);
  TKxVar& reader = *reader_;
  reader.name = var ? var->name : nullptr;
  // Masking out the ownership bits matters because name and data below are borrowed: the variable
  // keeps its name and the history keeps the scratch value.
  reader.flags = var ? var->flags & ~kReaderDroppedFlags : 0;
  reader.width = var ? var->width : 1;
  reader.offset = var ? var->offset : 0;
  reader.lsb = var ? var->lsb : 0;
  reader.holder = var ? var->holder : nullptr;  // shares its word with the left operand
  reader.next = nullptr;
  reader.data = scratch;
  return &reader;
}

// Unpacks into the staging words and from there into the scratch value. Without a scratch value it
// does nothing, so ShowReader has to have run for this history before.
void TKxDumpControl::Extract(TKxDumpBuffer& buffer, const TKxDumpBuffer::TPlace& place) {
  TKxData* scratch = buffer.Scratch();
  if (!scratch) return;
  uint32_t* planes = Staging(buffer);
  buffer.Planes(place, planes);
  if (buffer.HasStrength()) {
    TKxDumpDataStr(planes).Extract(buffer.Nw(), *scratch);
  } else {
    TKxDumpData(planes).Extract(buffer.Nw(), *scratch);
  }
}

TKxVar* TKxDumpControl::Extracted(TKxVar* var, const TKxData* data, TKxDumpBuffer& buffer,
                                  const TKxDumpBuffer::TPlace& place) {
  // This order is needed because ShowReader makes the scratch value that Extract fills.
  TKxVar* reader = ShowReader(var, data, buffer);
  Extract(buffer, place);
  return reader;
}

// The generation is stored with the place so that RefreshCursor can tell when the place has gone
// stale. It is read from cursor_buffer_, so a caller switching histories sets that first.
void TKxDumpControl::SetCursor(std::size_t i, const TKxDumpBuffer::TPlace& place) {
  cursor_ = i;
  cursor_place_ = place;
  if (cursor_buffer_) cursor_generation_ = cursor_buffer_->Generation();
}

// A changed generation means the records moved, while their numbering still holds, so the place is
// located again from the record number. A number past the end gets an empty place, which the
// callers do not read.
void TKxDumpControl::RefreshCursor() {
  if (!cursor_buffer_ || cursor_buffer_->Generation() == cursor_generation_) return;
  SetCursor(cursor_,
            cursor_ < cursor_buffer_->Count() ? cursor_buffer_->Locate(cursor_) : TKxDumpBuffer::TPlace{});
}

const uint32_t* TKxDumpControl::HandOut(uint64_t t) {
  uint32_t* slot = handed_[next_handed_];
  // The slots are used in a ring: after slot 7 comes (7 + 1) % 8 = 0, so the ninth time handed out
  // overwrites the first.
  next_handed_ = (next_handed_ + 1) % kHandedTimes;
  Split(t, slot);
  return slot;
}

bool TKxDumpControl::SelectFrom(TKxVar* var, TKxData* data, bool at, uint64_t t) {
  TKxDumpBuffer* buffer = Find(data);
  // True means there is no history. The cursor and the reader then stay as the previous selection
  // left them.
  if (!buffer) return true;
  cursor_buffer_ = buffer;
  cursor_words_ = buffer->Nw();
  TKxDumpBuffer::TPlace place;
  // An empty history gets no record. Otherwise the walk starts where WalkStart puts it for t, or
  // at record 0 with the default place when no time was asked for.
  const std::size_t start = buffer->Empty() ? kNoRecord : at ? buffer->WalkStart(t, &place) : 0;
  SetCursor(start, place);
  ShowReader(var, data, *buffer);
  return false;
}

bool TKxDumpControl::Select(TKxVar* var) { return SelectFrom(var, var ? var->data : nullptr, false, 0); }

bool TKxDumpControl::SelectData(TKxVar* var, TKxData* data) { return SelectFrom(var, data, false, 0); }

bool TKxDumpControl::SelectAt(TKxVar* var, uint64_t t) {
  return SelectFrom(var, var ? var->data : nullptr, true, t);
}

bool TKxDumpControl::SelectDataAt(TKxVar* var, TKxData* data, uint64_t t) {
  return SelectFrom(var, data, true, t);
}

// The answers differ in how long they hold: now, first and last point at live words that change as
// the simulation records on, while the cursor's time is a copy in a handed-out slot.
const uint32_t* TKxDumpControl::TimePointer(int code) {
  switch (code) {
    case kTimeNow: {
      const TKxVar* now = sim_ ? sim_->now : nullptr;
      const TKxData* data = now ? now->data : nullptr;
      // Callers read two words, so a time value of a single word is answered with the zero time
      // rather than read past its end.
      if (data && data->A() && data->Words() >= 2) return data->A();
      return zero_time_;
    }
    case kTimeFirst:
      return first_time_;
    case kTimeLast:
      return last_time_;
    case kTimeCursor:
      if (!cursor_buffer_ || cursor_ >= cursor_buffer_->Count()) return nullptr;
      RefreshCursor();
      return HandOut(cursor_buffer_->Time(cursor_place_));
    default:
      return nullptr;
  }
}

// The current record is extracted before the cursor moves, so the time of the value returned must
// be asked for before a call that advances. With 3 records, an advancing call at record 2 returns
// that record and takes the cursor off; further calls return the reader without extracting
// anything.
TKxVar* TKxDumpControl::Fetch(bool advance) {
  if (cursor_buffer_ && cursor_ < cursor_buffer_->Count()) {
    RefreshCursor();
    TKxDumpBuffer& buffer = *cursor_buffer_;
    Extract(buffer, cursor_place_);
    // Past the last record the cursor is gone, also when the history grows
    // later.
    if (advance) {
      if (cursor_ + 1 < buffer.Count()) {
        ++cursor_;
        buffer.Advance(cursor_place_);
      } else {
        cursor_ = kNoRecord;
      }
    }
  }
  // Before any Select the reader has no storage and answers "?".
  if (!reader_) reader_ = std::make_unique<TKxVar>();
  return reader_.get();
}

// Looks up by time and leaves the cursor alone. Null covers both a value without a history and a
// time for which RecordAt finds no record.
TKxVar* TKxDumpControl::ValueAtData(TKxVar* var, TKxData* data, uint64_t t) {
  TKxDumpBuffer* buffer = Find(data);
  if (!buffer) return nullptr;
  TKxDumpBuffer::TPlace place;
  if (buffer->RecordAt(t, &place) == kNoRecord) return nullptr;
  return Extracted(var, data, *buffer, place);
}

TKxVar* TKxDumpControl::ValueAt(TKxVar* var, uint64_t t) {
  return ValueAtData(var, var ? var->data : nullptr, t);
}

const uint32_t* TKxDumpControl::NearestChange(TKxVar* var, uint64_t t) {
  TKxDumpBuffer* buffer = Find(var ? var->data : nullptr);
  if (!buffer) return nullptr;
  uint64_t time = 0;
  if (buffer->NearestTime(t, time) == kNoRecord) return nullptr;
  return HandOut(time);
}

// A given data takes precedence over var's own storage. The search gets sweep_, the summaries
// shared with the row sweep, which is why changes that remake or drop records have to forget them.
const uint32_t* TKxDumpControl::FindValue(TKxVar* var, TKxData* data, uint64_t from, uint64_t to,
                                          const TKxValuePattern& pattern, bool last) {
  const TKxDumpBuffer* buffer = Find(data ? data : var ? var->data : nullptr);
  uint64_t t = 0;
  if (!buffer || !FindValueChange(*buffer, from, to, pattern, last, t, &sweep_)) return nullptr;
  return HandOut(t);
}

// A missing history and an unknown selector both answer 0.0, which a caller cannot tell from a
// real limit of zero.
double TKxDumpControl::RealLimit(TKxVar* var, int which) {
  const TKxDumpBuffer* buffer = Find(var ? var->data : nullptr);
  if (!buffer) return 0.0;
  if (which == kRealLimitMax) return buffer->RealMax();
  if (which == kRealLimitMin) return buffer->RealMin();
  return 0.0;
}

}  // namespace Kelvox
