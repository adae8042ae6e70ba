// TKxDumpBuffer: the value history of one value object.
//
// Records live in chunks of a power-of-two size taken from the control's
// arena; a history grows by adding chunks, never by copying. A chunk holds
// its records' times, then their values packed by the history's layout
// (kx_dump_layout.h). Times are 32-bit offsets from the chunk's base, the
// time of its first record. A time that does not fit (more than 2^32 - 1
// steps after the base, or before it) closes a chunk that is at least half
// full; a chunk less full than that is rewritten in place with whole 64-bit
// times and goes on, so that changes far apart or times that go back cost
// 4 bytes more per record instead of a chunk each. The chunks' first times
// and record numbers form the index by which lookups bisect chunks, then
// the records of one chunk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/history/kx_dump_arena.h"
#include "kernel/history/kx_dump_layout.h"

namespace Kelvox {

class TKxData;

// Index of "no record" in the answers of the lookups below.
inline constexpr std::size_t kNoRecord = static_cast<std::size_t>(-1);

// Word count of a real-valued history.
inline constexpr int kRealWords = -1;

// Start values of the real limits: any recorded value moves them.
inline constexpr double kRealMaxStart = -1.7976931348623157e308;
inline constexpr double kRealMinStart = 1.7976931348623157e308;

// How a writer that has just set a value's planes hands a change of it to
// the value's history: through one of the inline Append forms, each of
// which takes the value's words as they are, or through Append of staged
// plane words.
enum class TKxDumpFeed : uint8_t {
  kPlanes,     // Append: Stride () staged plane words
  kBit,        // AppendBit: the A and B bits of a single bit
  kLogicWord,  // AppendLogic: the A and B words of a one-word value
  kPlanePair,  // AppendPlanePair: the A and B planes of a wider value
};

class alignas(64) TKxDumpBuffer {
  // The open chunk, in the object's first cache line: recording a change
  // reads and writes nothing else of the history.
  uint32_t* tail_offsets_ = nullptr;
  unsigned char* tail_values_ = nullptr;
  uint64_t tail_base_ = 0;
  // Time of the last record (0 when there is none), so that the order check
  // reads no record memory.
  uint64_t last_ = 0;
  // Single bits: the open group of 32 records' bit pairs. It is kept here
  // and goes to the chunk when its last record comes or the chunk closes,
  // so that recording touches the chunk's values once per 32 records;
  // reads of the open group take it from here.
  uint64_t tail_bits_ = 0;
  // Records in the open chunk.
  uint32_t tail_used_ = 0;
  // The inline record path places a record while tail_used_ is below this:
  // the capacity of a chunk of offsets, 0 for a chunk of 64-bit times and
  // when there is no open chunk.
  uint32_t tail_fast_limit_ = 0;
  TKxDumpLayout layout_;
  bool logic_word_;
  uint8_t planes_;
  // Records in the chunks before the open one.
  std::size_t closed_ = 0;
  // Length of the leading run of records in time order; kAllOrdered while
  // that run is the whole history.
  static constexpr std::size_t kAllOrdered = static_cast<std::size_t>(-1);
  std::size_t sorted_ = kAllOrdered;
  // The shape of the values, fixed when the history is made (ChangeToReal
  // aside): words per plane or kRealWords, strengths or not, and the valid
  // bits of the top word.
  int nw_;
  bool has_strength_;
  uint32_t top_mask_;

 public:
  // nw: words per plane (1 and above), or kRealWords for a real history.
  // Chunks come from arena, which must outlive the buffer; without one the
  // buffer keeps a private arena.
  TKxDumpBuffer(int nw, bool has_strength, bool is_variable, uint32_t top_mask, TKxDumpArena* arena = nullptr);
  ~TKxDumpBuffer();
  TKxDumpBuffer(const TKxDumpBuffer&) = delete;
  TKxDumpBuffer& operator=(const TKxDumpBuffer&) = delete;

  // Unknown start value: x for variables, z for nets.
  bool is_variable;
  // A value of the history's type and width into which records are
  // extracted for reading; null until the owner gives it one.
  std::unique_ptr<TKxData> scratch;
  double real_max = kRealMaxStart;
  double real_min = kRealMinStart;

  std::size_t Count() const { return closed_ + tail_used_; }
  bool Empty() const { return Count() == 0; }
  // Words per plane (1 and above), or kRealWords for a real history.
  int Nw() const { return nw_; }
  bool HasStrength() const { return has_strength_; }
  uint32_t TopMask() const { return top_mask_; }
  TKxDumpLayout Layout() const { return layout_; }
  // Plane words of a record as handed in and out: 2 (A, B) or 4 (A, B, S0,
  // S1) times nw; 2 for a real, whose 8 bytes fill the A and B words.
  std::size_t Stride() const { return planes_ * plane_words_; }
  // True for values of one word without strengths, which AppendLogic takes.
  bool TakesLogicWord() const { return logic_word_; }
  // The fastest Append form for a change of a value of `width` bits (the
  // history's own value, as wide as it was when the history was made);
  // kPlanes for every other width.
  TKxDumpFeed FeedFor(uint32_t width) const;

  // Appends a record at time from Stride() plane words; false when memory
  // ran out (nothing recorded).
  bool Append(uint64_t time, const uint32_t* words);
  // The same for a one-word value without strengths (TakesLogicWord), from
  // its A and B words: the path of nearly every change of a dump, inline.
  bool AppendLogic(uint64_t time, uint32_t a, uint32_t b) {
    const uint64_t offset = time - tail_base_;
    const uint32_t i = tail_used_;
    if (i >= tail_fast_limit_ || offset >> 32) [[unlikely]]
      return AppendLogicSlow(time, a, b);
    tail_offsets_[i] = static_cast<uint32_t>(offset);
    StoreLogicWord(i, a, b);
    NoteOrder(time);
    tail_used_ = i + 1;
    return true;
  }
  // AppendLogic for a history of single bits (layout kBits), which need
  // not ask the layout.
  bool AppendBit(uint64_t time, uint32_t a, uint32_t b) {
    const uint64_t offset = time - tail_base_;
    const uint32_t i = tail_used_;
    if (i >= tail_fast_limit_ || offset >> 32) [[unlikely]]
      return AppendLogicSlow(time, a, b);
    tail_offsets_[i] = static_cast<uint32_t>(offset);
    StoreBit(i, a, b);
    NoteOrder(time);
    tail_used_ = i + 1;
    return true;
  }
  // The same for a value of several words per plane without strengths
  // (layout kWords, two planes), from its nw A and nw B words.
  bool AppendPlanePair(uint64_t time, const uint32_t* a, const uint32_t* b) {
    const uint64_t offset = time - tail_base_;
    const uint32_t i = tail_used_;
    if (i >= tail_fast_limit_ || offset >> 32) [[unlikely]]
      return AppendPlanePairSlow(time, a, b);
    tail_offsets_[i] = static_cast<uint32_t>(offset);
    StorePlanePair(i, a, b);
    NoteOrder(time);
    tail_used_ = i + 1;
    return true;
  }

  // A record's place: its chunk and its number in the chunk. Walks go from
  // place to place; Advance past the last record leaves a place that no
  // record has (the caller counts records).
  struct TPlace {
    std::size_t chunk = 0;
    std::size_t index = 0;
  };
  TPlace Locate(std::size_t i) const;
  void Advance(TPlace& place) const {
    if (++place.index == ChunkRecords(place.chunk)) {
      ++place.chunk;
      place.index = 0;
    }
  }
  uint64_t Time(const TPlace& place) const { return ChunkTime(chunks_[place.chunk], place.index); }
  // The record's Stride() plane words.
  void Planes(const TPlace& place, uint32_t* words) const;

  // Reads the records from place on, as many as max and the end of place's
  // chunk allow: their times into times, their Stride() plane words each
  // into words; place moves past them. Returns how many were read (0 at
  // the end). A walk over a history in runs reads what Time and Planes
  // read record by record, at a fraction of the cost.
  std::size_t ReadRun(TPlace& place, std::size_t max, uint64_t* times, uint32_t* words) const;

  uint64_t Time(std::size_t i) const { return Time(Locate(i)); }
  void Planes(std::size_t i, uint32_t* words) const { Planes(Locate(i), words); }
  double Real(std::size_t i) const;

  // Lookups by time. Each gives exactly the answer of a walk from the first
  // record; the part of the history whose times never went backwards is
  // searched by bisection and only a disordered remainder is walked. With
  // place given, the found record's place goes there too.
  //
  // The record in force at t: the first record at t, else the last record
  // before t reached before a record after t; kNoRecord when none.
  std::size_t RecordAt(uint64_t t, TPlace* place = nullptr) const;
  // The record nearest to t: a record at t, else the nearer of the records
  // around t (the earlier on a tie), else the last record; kNoRecord when
  // the history is empty.
  std::size_t NearestTo(uint64_t t, TPlace* place = nullptr) const;
  // Where a walk that only needs what is visible from t on may start: the
  // last record of the leading run of records before t, or the first record
  // when that one is not before t; kNoRecord when the history is empty. A
  // walk from there leaves a reader in the state a walk from the first
  // record would have at that point.
  std::size_t WalkStart(uint64_t t, TPlace* place = nullptr) const;

  // True while every record's time is at or after the one before.
  bool Ordered() const { return sorted_ == kAllOrdered; }

  // Moves the real limits when value lies outside them.
  void NoteReal(double value) {
    if (value > real_max) real_max = value;
    if (value < real_min) real_min = value;
  }

  // Forgets every record and puts the real limits back; the chunks stay
  // with the history, so recording again allocates nothing.
  void Clear();

  // Turns the history into a real one. Earlier records are converted: a
  // record with an x or z bit becomes 0.0, others the unsigned value of
  // their A plane. False when memory ran out (the records are then gone).
  bool ChangeToReal();

  // Chunks in use, and the bytes of every chunk the history holds.
  std::size_t Chunks() const { return active_; }
  std::size_t CapacityBytes() const;
  // Records of chunk k (k below Chunks()), how many it can hold, and
  // whether it keeps 64-bit times.
  std::size_t ChunkRecords(std::size_t k) const {
    return k + 1 < active_ ? chunks_[k + 1].first - chunks_[k].first : tail_used_;
  }
  std::size_t ChunkCapacity(std::size_t k) const { return chunks_[k].capacity; }
  bool ChunkHasWideTimes(std::size_t k) const { return chunks_[k].wide_times; }

 private:
  struct TChunk {
    uint64_t base;       // time of the first record
    std::size_t first;   // number of the first record in the history
    unsigned char* memory;
    uint32_t capacity;   // records
    uint8_t size_class;  // 2^size_class bytes
    bool wide_times;     // 64-bit times instead of offsets from base
  };

  // The A and B words of record i of the open chunk.
  void StoreLogicWord(uint32_t i, uint32_t a, uint32_t b) {
    if (layout_ == TKxDumpLayout::kBits) [[likely]] {
      StoreBit(i, a, b);
    } else {
      DumpStoreLogicWord(layout_, tail_values_, i, a, b);
    }
  }
  void StoreBit(uint32_t i, uint32_t a, uint32_t b) {
    const unsigned shift = (i & 31u) * 2;
    uint64_t group = shift ? tail_bits_ : 0;
    group |= static_cast<uint64_t>((a & 1u) | (b & 1u) << 1) << shift;
    tail_bits_ = group;
    if (shift == 62) DumpStoreBitGroup(tail_values_, i, group);
  }
  // The open group of single bits into the chunk, when it is not full.
  void StoreOpenBits() {
    if (layout_ == TKxDumpLayout::kBits && (tail_used_ & 31u))
      DumpStoreBitGroup(tail_values_, tail_used_ - 1, tail_bits_);
  }
  // As DumpStoreValue stores kWords: A's words, then B's, record by record.
  void StorePlanePair(uint32_t i, const uint32_t* a, const uint32_t* b) {
    unsigned char* to = tail_values_ + 8 * plane_words_ * i;
    std::memcpy(to, a, 4 * plane_words_);
    std::memcpy(to + 4 * plane_words_, b, 4 * plane_words_);
  }
  // A record before the last one in time ends the ordered run.
  void NoteOrder(uint64_t time) {
    if (time < last_ && sorted_ == kAllOrdered) [[unlikely]]
      sorted_ = Count();
    last_ = time;
  }
  // Length of the ordered run.
  std::size_t Sorted() const { return sorted_ == kAllOrdered ? Count() : sorted_; }
  // Stores the time of record tail_used_ of the open chunk, opening a new
  // chunk when the time does not fit the open one or it is full.
  bool Place(uint64_t time);
  bool AppendLogicSlow(uint64_t time, uint32_t a, uint32_t b);
  bool AppendPlanePairSlow(uint64_t time, const uint32_t* a, const uint32_t* b);
  bool OpenChunk(uint64_t time);
  // Rewrites the open chunk's offsets as whole times.
  void WidenTailTimes();
  unsigned NextSizeClass() const;
  uint32_t CapacityOf(unsigned size_class, bool wide_times) const;
  unsigned char* ValuesOf(const TChunk& chunk) const;
  void OpenTail(TChunk& chunk);
  void ForgetRecords();

  uint64_t ChunkTime(const TChunk& chunk, std::size_t j) const;
  // First record of chunk (j below n) whose time is not before t; n when
  // none. The chunk's first n records are in time order.
  std::size_t ChunkLowerBound(const TChunk& chunk, std::size_t n, uint64_t t) const;
  // First record of the ordered run whose time is not before t, the run's
  // length when none; place is that record's place (past the last record
  // when there is none).
  std::size_t OrderedLowerBound(uint64_t t, TPlace& place) const;
  std::size_t ChunkOf(std::size_t i) const;
  // The place before a place; the place past the last record steps back
  // to the last record.
  void Retreat(TPlace& place) const {
    if (place.index == 0) {
      --place.chunk;
      place.index = ChunkRecords(place.chunk);
    }
    --place.index;
  }

  std::size_t plane_words_;
  std::vector<TChunk> chunks_;
  // Chunks in use; those after them are kept from before a Clear.
  std::size_t active_ = 0;
  TKxDumpArena* arena_;
  std::unique_ptr<TKxDumpArena> own_arena_;
};

// Word count of a history for a value of the given class and width: that
// of the width (MwWordCount), kRealWords for a real.
int DumpWordCount(uint32_t type_word, uint32_t width);

}  // namespace Kelvox
