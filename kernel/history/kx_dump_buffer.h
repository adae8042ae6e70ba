// TKxDumpBuffer: the value history of one value object, or of the value
// objects of one identifier code, which change together.
//
// A record is its time and its value. The time is kept as a mark of the
// control's table of recorded times (kx_dump_marks.h), and a record stores
// only the distance from the mark of the record before it, in a few bits
// (kx_dump_bits.h); the value follows in the bits its width needs
// (kx_dump_layout.h). Records are written one after the other as a bit
// stream into chunks of a power-of-two size taken from the control's arena;
// a history grows by adding chunks, never by copying. Each chunk starts
// with a record of its own mark, and keeps, from its end down, a checkpoint
// (stream position and mark) for every kCheckpointRecords records, so that
// a lookup bisects the chunks by their first times, then the checkpoints of
// one chunk, and reads a few records from there.
//
// Single bits are coded per chunk by what its records need
// (kx_dump_bit_code.h): a chunk whose values only toggle keeps its first
// value alone, one without x or z an A bit a record, others both bits. A
// record that needs more rewrites the open chunk (or starts the next one
// when the rewritten records would not fit); every chunk starts with the
// least code its first value allows.
//
// A dump of many signals that change rarely has as many small histories:
// the history object keeps what recording needs in its first cache line
// and, in its second, the first chunk of a few records itself; the list of
// chunks, the value records are read into and the real limits come in a
// body of their own when the history has more than one chunk or is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "kernel/history/kx_dump_bit_code.h"
#include "kernel/history/kx_dump_bits.h"
#include "kernel/history/kx_dump_chunk_list.h"
#include "kernel/history/kx_dump_layout.h"
#include "kernel/history/kx_dump_store.h"
#include "kernel/text/kx_multiword.h"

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
  // reads and writes nothing else of the history but its shape (shape_,
  // the rest of that line). A history starts, and starts over, with a
  // TOpenChunk{}. Packed so that the shape still fits the line; its
  // members lie at their natural alignment all the same.
  struct [[gnu::packed]] TOpenChunk {
    unsigned char* memory = nullptr;
    uint64_t last_mark = 0;  // of the last record
    uint64_t word = 0;       // the stream's last word, bits past its end 0
    uint32_t bits = 0;
    uint32_t used = 0;       // records in the open chunk
    uint32_t room = 0;       // stream bits the open chunk may fill
    uint8_t fast_left = 0;   // records the inline paths may write
    // Single bits: the open chunk's code (TKxDumpBitCode), as the inline
    // path tests and writes it. A value (A | B << 1) fits the code when it
    // agrees with expect (the other of the last A bit, and no B bit) in the
    // bits of check: both for kToggle, B for kKnown, none for kFour; it
    // takes value_bits bits, those of value_mask.
    uint8_t value_bits = 2;
    uint8_t value_mask = 3;
    uint8_t check = 0;
    uint8_t expect = 1;
    uint8_t rice = 0;
    // Distances below fast_unary << rice go inline.
    uint8_t fast_unary = 0;
  };
  TKxDumpStore* store_;
  TOpenChunk tail_;
  // With is_variable and the shape after it, the first line.
  static_assert(sizeof(TKxDumpStore*) + sizeof(TOpenChunk) + sizeof(bool) + sizeof(TKxDumpShape) == 64);

 public:
  // Records between two checkpoints of a chunk. A checkpoint takes 8
  // bytes: at one every 64 records it was an eighth of a dump of 1-bit nets
  // (half a bit a record now), while a lookup reading on up to 127 records
  // from one measured no slower, its time going to the cache misses that
  // reach the chunk.
  static constexpr uint32_t kCheckpointRecords = 128;
  // Records a seek from a place reads on before it looks at a checkpoint.
  static constexpr std::size_t kNearRecords = 8;

  // nw: words per plane (1 and above), or kRealWords for a real history.
  // The histories of one control share its store (arena and time marks),
  // which must outlive them; without one the buffer keeps its own.
  TKxDumpBuffer(int nw, bool has_strength, bool is_variable, uint32_t top_mask,
                TKxDumpStore* store = nullptr);
  ~TKxDumpBuffer();
  TKxDumpBuffer(const TKxDumpBuffer&) = delete;
  TKxDumpBuffer& operator=(const TKxDumpBuffer&) = delete;

  // Unknown start value: x for variables, z for nets.
  bool is_variable;
  // A value of the history's type and width into which records are
  // extracted for reading; null until the owner gives it one.
  TKxData* Scratch() const { return body_ ? body_->scratch.get() : nullptr; }
  // False when memory ran out.
  bool SetScratch(std::unique_ptr<TKxData> scratch);
  double RealMax() const { return body_ ? body_->real_max : kRealMaxStart; }
  double RealMin() const { return body_ ? body_->real_min : kRealMinStart; }

  // Asks for the line the next record is written into, for a writer that
  // is about to record into many histories whose lines are cold.
  void PrefetchTail() const { __builtin_prefetch(tail_.memory + (tail_.bits >> 6) * 8, 1); }
  std::size_t Count() const { return (active_ ? ChunkFirst(active_ - 1) : 0) + tail_.used; }
  bool Empty() const { return Count() == 0; }
  // Words per plane (1 and above), or kRealWords for a real history.
  int Nw() const { return shape_.layout == TKxDumpLayout::kReal ? kRealWords : static_cast<int>(shape_.nw); }
  bool HasStrength() const { return shape_.layout == TKxDumpLayout::kStrength; }
  uint32_t TopMask() const { return shape_.layout == TKxDumpLayout::kReal ? 0 : MwTopMask(shape_.width); }
  TKxDumpLayout Layout() const { return shape_.layout; }
  // Plane words of a record as handed in and out: 2 (A, B) or 4 (A, B, S0,
  // S1) times nw; 2 for a real, whose 8 bytes fill the A and B words.
  std::size_t Stride() const {
    return static_cast<std::size_t>(shape_.planes == 1 ? 2 : shape_.planes) * PlaneWords();
  }
  // True for values of one word without strengths, which AppendLogic takes.
  bool TakesLogicWord() const { return Nw() == 1 && !HasStrength(); }
  // The fastest Append form for a change of a value of `width` bits (the
  // history's own value, as wide as it was when the history was made);
  // kPlanes for every other width.
  TKxDumpFeed FeedFor(uint32_t width) const;

  // Appends a record at time from Stride() plane words; false when memory
  // ran out (nothing recorded).
  bool Append(uint64_t time, const uint32_t* words);
  // The same for a one-word value without strengths (TakesLogicWord), from
  // its A and B words.
  bool AppendLogic(uint64_t time, uint32_t a, uint32_t b) {
    if (shape_.layout == TKxDumpLayout::kBits) return AppendBit(time, a, b);
    if (shape_.layout == TKxDumpLayout::kLogic) return AppendWord(time, a, b);
    const uint32_t words[2] = {a, b};
    return Append(time, words);
  }
  // AppendLogic for a history of single bits (layout kBits): the path of
  // most changes of a dump, inline. A record that is not the first of its
  // chunk nor at a checkpoint, whose distance needs no escape and whose
  // value fits the chunk's code goes straight into the stream.
  [[gnu::always_inline]] bool AppendBit(uint64_t time, uint32_t a, uint32_t b) {
    return AppendBitValue(time, (a & 1u) | (b & 1u) << 1);
  }
  // AppendBit of the value A | B << 1 (0, 1, 2 for x, 3 for z).
  [[gnu::always_inline]] bool AppendBitValue(uint64_t time, unsigned value) {
    return AppendBitMarked(store_->marks.For(time), value);
  }
  // The same at the time of a mark of the store's table (TKxDumpMarks::For
  // of the time), for a writer that records many changes at one time.
  [[gnu::always_inline]] bool AppendBitMarked(uint64_t mark, unsigned value) {
    // A mark that failed (kNoMark) is far from any other: the general path
    // takes it.
    const uint64_t d = mark - tail_.last_mark;
    const unsigned left = tail_.fast_left;
    const bool misfit =
        (left == 0) | (d >= FastDistance()) | (((value ^ tail_.expect) & tail_.check) != 0);
    if (misfit || !PutBit(mark, d, value, tail_.room)) [[unlikely]]
      return AppendBitSlow(mark, value);
    tail_.fast_left = static_cast<uint8_t>(left - 1);
    return true;
  }
  // AppendLogic at the time of a mark of the store's table, as
  // AppendBitMarked.
  [[gnu::always_inline]] bool AppendLogicMarked(uint64_t mark, uint32_t a, uint32_t b) {
    if (shape_.layout == TKxDumpLayout::kBits) return AppendBitMarked(mark, (a & 1u) | (b & 1u) << 1);
    if (shape_.layout == TKxDumpLayout::kLogic) return AppendWordMarked(mark, a, b);
    const uint32_t words[2] = {a, b};
    return AppendAtMark(mark, words, words + 1);
  }
  // The same for a value of several words per plane without strengths
  // (layout kLogic, two planes), from its nw A and nw B words.
  bool AppendPlanePair(uint64_t time, const uint32_t* a, const uint32_t* b);

  // A record's place: its chunk and its number in the chunk, with what a
  // walk needs to read it and to go on. Walks go from place to place;
  // Advance past the last record leaves a place that no record has (the
  // caller counts records). The first record of a chunk needs no more than
  // its number: a place made as TPlace{} is the first record's.
  struct TPlace {
    std::size_t chunk = 0;
    std::size_t index = 0;
    uint64_t mark = 0;
    uint32_t value = 0;  // stream position of the record's value
    uint32_t next = 0;   // stream position of the next record
  };
  TPlace Locate(std::size_t i) const;
  void Advance(TPlace& place) const;
  // A chunk's first record has its time in the chunk list, which the
  // lookups that found it have just read: no look into the table of times.
  uint64_t Time(const TPlace& place) const {
    return place.index == 0 ? ChunkFirstTime(place.chunk) : store_->marks.Time(place.mark);
  }
  // The record's mark in the table of times (Marks()).
  uint64_t Mark(const TPlace& place) const {
    return place.index == 0 ? ChunkFirstMark(place.chunk) : place.mark;
  }
  // The record's Stride() plane words.
  void Planes(const TPlace& place, uint32_t* words) const;

  // Reads the records from place on, as many as max and the end of place's
  // chunk allow: their times into times, their Stride() plane words each
  // into words; place moves past them. Returns how many were read (0 at
  // the end). A walk over a history in runs reads what Time and Planes
  // read record by record, at a fraction of the cost.
  std::size_t ReadRun(TPlace& place, std::size_t max, uint64_t* times, uint32_t* words) const;

  // The same with the records' marks (kx_dump_marks.h) instead of their
  // times, for a reader that needs few of the times: a time costs a look
  // into the table of marks.
  std::size_t ReadRunMarks(TPlace& place, std::size_t max, uint64_t* marks, uint32_t* words) const;
  // ReadRunMarks with, instead of each record's planes, whether its value
  // holds an x (a bit whose A is 0 and B 1), which is read only from
  // values that carry a B plane.
  std::size_t ReadRunUnknown(TPlace& place, std::size_t max, uint64_t* marks, uint8_t* unknown) const;
  // ReadRunUnknown for layout kLogic, telling too whether each record
  // holds the value of the record before it in its chunk (a value has one
  // code: the same code is the same value), without reading the values.
  // `before` is the place of the record before place in its chunk (its
  // value and next are read), kept for the next run; a chunk's first
  // record says 0.
  std::size_t ReadRunRepeats(TPlace& place, std::size_t max, uint64_t* marks, uint8_t* unknown, uint8_t* same,
                             TPlace& before) const;
  // Whether ReadRunNarrow reads the history: vectors of at most 64 bits
  // without strengths (DumpNarrowLogic).
  bool Narrow() const { return DumpNarrowLogic(shape_); }
  // The records from place on, as ReadRunMarks, of a Narrow() history:
  // each record's place, and its A and B planes in one word each; place
  // moves past them. For a walk that reads short vectors as numbers and
  // goes on from the records it read: no plane words of a whole value.
  std::size_t ReadRunNarrow(TPlace& place, std::size_t max, TPlace* places, uint64_t* a, uint64_t* b) const;

  uint64_t Time(std::size_t i) const { return Time(Locate(i)); }
  void Planes(std::size_t i, uint32_t* words) const { Planes(Locate(i), words); }
  double Real(std::size_t i) const;
  // The last record's plane words (the history must not be empty).
  void LastPlanes(uint32_t* words) const;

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
  // NearestTo with the found record's time.
  std::size_t NearestTime(uint64_t t, uint64_t& time) const;
  // The first record's time (the history must not be empty).
  uint64_t FirstTime() const { return first_time_; }
  // Where a walk that only needs what is visible from t on may start: the
  // last record of the leading run of records before t, or the first record
  // when that one is not before t; kNoRecord when the history is empty. A
  // walk from there leaves a reader in the state a walk from the first
  // record would have at that point.
  std::size_t WalkStart(uint64_t t, TPlace* place = nullptr) const;

  // True while every record's time is at or after the one before.
  bool Ordered() const { return sorted_ == kAllOrdered; }

  // Moves the real limits when value lies outside them; false when memory
  // ran out.
  bool NoteReal(double value);

  // Forgets every record and puts the real limits back; the chunks stay
  // with the history, so recording again allocates nothing. A buffer with
  // its own store forgets its time marks too.
  void Clear();

  // Appends the records of later, a history of the same shape recorded
  // after this one, by taking over its chunks: no record is copied. Later's
  // marks must be those of this history's table from mark_offset on
  // (TKxDumpMarks::Append), and its chunks' memory must have passed to this
  // history's arena (TKxDumpArena::Adopt). Later is left empty. False,
  // nothing changed, when memory ran out.
  bool Splice(TKxDumpBuffer& later, uint64_t mark_offset);

  // Turns the history into a real one. Earlier records are converted: a
  // record with an x or z bit becomes 0.0, others the unsigned value of
  // their A plane. False when memory ran out (the records are then gone).
  bool ChangeToReal();

  // Sealing, when recording is over (the end of a load): every chunk of
  // the arena is copied to memory as long as its records and checkpoints
  // need, one after the other, so that neither the open chunk's room nor
  // the gap before a closed chunk's checkpoints stays resident. A sealed
  // chunk takes no more records: a later record opens a new chunk.
  //
  // The bytes the history's arena chunks take once sealed.
  std::size_t SealedBytes() const;
  // Copies them to `to` on (SealedBytes() bytes, and kDumpBitSlack bytes
  // after them that may be read, not written), which moves past them; the
  // chunks they came from are no longer used.
  void SealInto(unsigned char*& to);
  // SealInto in steps, for a control that copies the chunks of all its
  // histories in the order they lie in the arena: the body and the chunk
  // list (none when the history keeps no list), then each chunk that
  // ForEachChunkToSeal names, in any order, then EndSeal. Each step
  // copies to `to` on, which moves past what it wrote.
  // A chunk may also move within memory it overlaps, to a lower address
  // (the chunks packed within the arena's own blocks).
  void SealBodyInto(unsigned char*& to);
  void SealChunkInto(std::size_t k, unsigned char*& to);
  void EndSeal();
  // The bytes SealBodyInto writes (a multiple of 8, to an 8-byte aligned
  // `to`), and those SealChunkInto writes for chunk k.
  std::size_t SealedBodyBytes() const;
  std::size_t SealedChunkBytesOf(std::size_t k) const {
    return SealedChunkBytes(ChunkBits(k), ChunkRecords(k), SlotBytes(k));
  }
  // f(k, memory, bytes) for every chunk SealInto copies.
  template <class F>
  void ForEachChunkToSeal(F f) const {
    for (std::size_t k = 0; k < active_; ++k)
      if (ChunkClass(k) != kInlineClass) f(k, static_cast<const unsigned char*>(ChunkMemory(k)), ChunkBytes(k));
  }
  // Sealing again while recording goes on (a dump that is still being
  // written): only the chunks opened since the last seal, the arena's, are
  // copied, the same way; the chunks sealed before and the chunk list stay
  // where they are. The bytes those chunks take once sealed, and their
  // copy to `to` on (as SealInto).
  std::size_t NewSealedBytes() const;
  void SealNewInto(unsigned char*& to);
  // f(memory, bytes) for every chunk of the history that the arena handed
  // out.
  template <class F>
  void ForEachArenaChunk(F f) const {
    for (std::size_t k = 0; k < active_; ++k)
      if (Pooled(ChunkClass(k))) f(static_cast<const unsigned char*>(ChunkMemory(k)), ChunkBytes(k));
  }

  // Changes whenever records already made move in their chunk, after which
  // a place kept from before must be located anew.
  uint32_t Generation() const { return generation_; }

  // The chunk list's room for more entries goes back (ShrinkToFit): a list
  // grows by doubling, and one joined from the parts of a load by at least
  // the part's entries.
  void ShrinkList() noexcept {
    if (body_) body_->chunks.ShrinkToFit();
  }
  // Chunks in use, and the bytes of every chunk the history holds.
  std::size_t Chunks() const { return active_; }
  std::size_t CapacityBytes() const;
  // Bits of the record streams in use, bytes of the chunks' checkpoints,
  // and the bytes of the chunk index.
  uint64_t StreamBits() const;
  // Bits of the stream kept in the history object itself.
  uint64_t InlineBits() const { return active_ && ChunkClass(0) == kInlineClass ? ChunkBits(0) : 0; }
  std::size_t CheckpointBytes() const;
  // Bytes of the chunk list and of the body that holds it.
  std::size_t IndexBytes() const;
  // Records of chunk k (k below Chunks()), and the chunk's bytes (of the
  // arena: 0 for the first chunk kept in the history object).
  std::size_t ChunkRecords(std::size_t k) const {
    return k + 1 < active_ ? ChunkFirst(k + 1) - ChunkFirst(k) : tail_.used;
  }
  std::size_t ChunkBytes(std::size_t k) const;
  // The bits of chunk k's record stream in use, and n of them (at most 56)
  // from bit position pos: the coding itself, for a look at what a writer
  // wrote.
  std::size_t ChunkStreamBits(std::size_t k) const { return ChunkBits(k); }
  uint64_t ChunkStream(std::size_t k, uint64_t pos, unsigned n) const {
    return DumpGetBits(ChunkMemory(k), pos, n);
  }
  // How chunk k codes its single bits.
  TKxDumpBitCode ChunkBitCode(std::size_t k) const { return static_cast<TKxDumpBitCode>(ChunkCode(k)); }
  // The record of chunk k of single bits whose x or z the chunk says among
  // its others (kDumpHasUnknown), kNoRecord when none.
  std::size_t ChunkUnknownRecord(std::size_t k) const { return BitSpecials(k).unknown; }
  // Whether each record of chunk k of single bits after its first holds
  // the other value than the one before it: a chunk that toggles and says
  // no value of its own.
  bool ChunkToggles(std::size_t k) const {
    if (ChunkBitCode(k) != TKxDumpBitCode::kToggle) return false;
    const TBitSpecials specials = BitSpecials(k);
    return specials.unknown == kNoRecord && specials.end == kNoRecord;
  }
  // Whether no record of chunk k of single bits is x: its code has two
  // values and the chunk says none of its own.
  bool ChunkHasNoX(std::size_t k) const {
    if (shape_.layout != TKxDumpLayout::kBits || ChunkBitCode(k) == TKxDumpBitCode::kFour) return false;
    const TBitSpecials specials = BitSpecials(k);
    return specials.unknown == kNoRecord && specials.end == kNoRecord;
  }
  // The first and the last time of chunk k, by which a walk may pass it by.
  uint64_t ChunkFirstTime(std::size_t k) const {
    return Listed() ? body_->chunks[k].first_time : store_->marks.Time(first_mark_);
  }
  uint64_t ChunkLastTime(std::size_t k) const;
  // The place of record j of chunk k, read from the checkpoint before it.
  TPlace PlaceIn(std::size_t k, std::size_t j) const { return LocateIn(k, j); }
  // From `from`, a record before t, on to the first record of its chunk
  // whose time is not before t, for a chunk whose records are in time
  // order from `from` on; prev becomes the record before the answer. The
  // place past the chunk when all of them lie before t.
  TPlace SeekInChunk(const TPlace& from, uint64_t t, TPlace& prev) const {
    return ChunkLowerBound(from.chunk, ChunkRecords(from.chunk), t, prev, &from);
  }
  // The same where the time table is in time order (Marks().Ordered())
  // and the first mark whose time is not before t is known: bound.
  TPlace SeekMarkInChunk(const TPlace& from, uint64_t bound, TPlace& prev) const;
  // The table of time marks of the records, which the histories of one
  // control share.
  const TKxDumpMarks& Marks() const { return store_->marks; }

 private:
  struct TChunk {
    uint64_t first_time;  // of the first record, for the bisection of the chunks
    uint64_t first_mark;  // mark of the first record
    std::size_t first;    // number of the first record in the history
    unsigned char* memory;
    uint32_t bits;        // stream bits in use, once the chunk is closed
    uint8_t size_class;   // 2^size_class bytes, or kInlineClass
    uint8_t rice;         // the Rice parameter of its distances
    uint8_t bit_code;     // single bits: TKxDumpBitCode
  };
  // What a history keeps apart: the list of its chunks (the first one's
  // too) once it has two, the value records are read into, the real
  // limits, and a store of its own when it was made without one.
  struct TBody {
    TKxDumpChunkList<TChunk> chunks;
    std::unique_ptr<TKxData> scratch;
    double real_max = kRealMaxStart;
    double real_min = kRealMinStart;
    std::unique_ptr<TKxDumpStore> own_store;
    std::size_t held_bytes = 0;  // of the chunks in use, while they are listed
  };
  // Owns the body, which lies on the heap or in the block of sealed
  // histories (whose memory is the arena's: there it is only destroyed).
  // Packed, beside the bytes after it, to keep the object in two cache
  // lines.
  class [[gnu::packed]] TBodyHandle {
   public:
    TBodyHandle() = default;
    ~TBodyHandle() { Reset(); }
    TBodyHandle(const TBodyHandle&) = delete;
    TBodyHandle& operator=(const TBodyHandle&) = delete;
    TBody* get() const { return body_; }
    TBody* operator->() const { return body_; }
    explicit operator bool() const { return body_ != nullptr; }
    // Destroys the body held, then holds body (null: none), which lies in
    // the block of sealed histories when sealed, else on the heap.
    void Adopt(TBody* body, bool sealed) {
      Reset();
      body_ = body;
      sealed_ = sealed;
    }
    void Reset();

   private:
    TBody* body_ = nullptr;
    bool sealed_ = false;
  };
  // The first chunk kept in the history object.
  static constexpr uint8_t kInlineClass = 0xFF;
  // A sealed chunk: as long as SealedChunkBytes says.
  static constexpr uint8_t kSealedClass = 0xFE;
  // The bytes of a sealed chunk of the stream bits and records: the stream
  // in whole bytes, then the checkpoints. The readers' slack behind a
  // chunk's last field is the chunks after it, and behind the last chunk
  // the block's own (TKxDumpControl::Seal).
  static std::size_t SealedChunkBytes(uint64_t bits, std::size_t records, std::size_t slot) {
    const std::size_t checkpoints = records > 0 ? (records - 1) / kCheckpointRecords : 0;
    return static_cast<std::size_t>((bits + 7) / 8) + sizeof(TCheckpoint) * checkpoints + slot;
  }
  // The bytes at chunk k's end before its checkpoints: its unknown's number.
  std::size_t SlotBytes(std::size_t k) const { return ChunkCodeByte(k) & kDumpHasUnknown ? kSlotBytes : 0; }
  static constexpr std::size_t kSlotBytes = 8;
  // What a chunk of single bits holds apart from its code: the record of
  // its unknown among the others and its value (A | B << 1), whether
  // toggling values take the other turn after it, and the record of an
  // unknown that ended the chunk and its value; kNoRecord where none.
  struct TBitSpecials {
    std::size_t unknown = kNoRecord;
    unsigned unknown_value = 0;
    bool shift = false;
    std::size_t second = kNoRecord;
    unsigned second_value = 0;
    bool second_shift = false;
    std::size_t end = kNoRecord;
    unsigned end_value = 0;
    // The value the chunk says of record index, if it says one (else 0).
    unsigned Said(std::size_t index) const {
      return index == end ? end_value : index == unknown ? unknown_value : index == second ? second_value : 0;
    }
  };
  TBitSpecials BitSpecials(std::size_t k) const;
  // The first of the chunks the arena handed out at the end of the list:
  // those opened since the last seal (active_ when none).
  std::size_t FirstArenaChunk() const {
    std::size_t k = active_;
    while (k > 0 && Pooled(ChunkClass(k - 1))) --k;
    return k;
  }
  // Copies chunks [first, active_) to `to` on, which moves past them.
  void SealChunksInto(std::size_t first, unsigned char*& to);
  // The value A | B << 1 of record `index` of chunk k of toggling bits
  // whose first value is `first`.
  static unsigned ToggleValue(const TBitSpecials& specials, unsigned first, std::size_t index) {
    if (const unsigned said = specials.Said(index)) return said;
    const std::size_t turn = index + (specials.shift && index > specials.unknown ? 1 : 0) +
                             (specials.second_shift && index > specials.second ? 1 : 0);
    return first ^ static_cast<unsigned>(turn & 1);
  }
  // Makes the record about to be made, number j of the open chunk, an
  // unknown the chunk says (A bit a): the first one's number below the
  // chunk's end, the checkpoints moved below it; the second one's beside.
  void InstallUnknown(uint32_t j, uint32_t a);
  // Whether the open chunk can take one more unknown among its records.
  bool TakesUnknown() const;
  // Whether a chunk's memory came from the arena's free lists' classes.
  static bool Pooled(uint8_t size_class) { return size_class != kInlineClass && size_class != kSealedClass; }
  static constexpr std::size_t kInlineBytes = 16;
  // A checkpoint: the stream position of record c * kCheckpointRecords of
  // its chunk and the distance of its mark from the chunk's first.
  struct TCheckpoint {
    uint32_t pos;
    uint32_t mark_offset;
  };

  static constexpr std::size_t kAllOrdered = static_cast<std::size_t>(-1);
  // The Rice parameter the next chunk starts with (kNoRice: from its first
  // distance).
  static constexpr uint8_t kNoRice = 0xFF;

  std::size_t PlaneWords() const { return shape_.planes == 1 ? 1 : shape_.nw; }
  uint64_t FastDistance() const { return static_cast<uint64_t>(tail_.fast_unary) << tail_.rice; }
  // The body, made when it is missing; null when memory ran out.
  TBody* Body();
  // Bytes of the chunks in use.
  std::size_t HeldBytes() const {
    return Listed() ? body_->held_bytes : active_ > 0 ? ChunkBytes(0) : 0;
  }

  // ---- Chunks ----
  // What is known of chunk k: from the list once there is one, else of the
  // first chunk, from the history object.
  bool Listed() const { return body_ && !body_->chunks.empty(); }
  uint64_t ChunkFirstMark(std::size_t k) const { return Listed() ? body_->chunks[k].first_mark : first_mark_; }
  std::size_t ChunkFirst(std::size_t k) const { return Listed() ? body_->chunks[k].first : 0; }
  unsigned char* ChunkMemory(std::size_t k) const { return Listed() ? body_->chunks[k].memory : FirstMemory(); }
  uint8_t ChunkRice(std::size_t k) const { return Listed() ? body_->chunks[k].rice : first_rice_; }
  uint8_t ChunkCode(std::size_t k) const { return ChunkCodeByte(k) & 3u; }
  // The code with the flags of an x or z at the chunk's end.
  uint8_t ChunkCodeByte(std::size_t k) const { return Listed() ? body_->chunks[k].bit_code : first_code_; }
  // Whether record `index` of chunk k has the value its chunk says.
  bool EndsUnknownAt(std::size_t k, std::size_t index) const {
    return (ChunkCodeByte(k) & kDumpEndsUnknown) && index + 1 == ChunkRecords(k);
  }
  // The open chunk ended with an x or z and takes no more records.
  bool TailEnded() const { return active_ > 0 && (ChunkCodeByte(active_ - 1) & kDumpEndsUnknown); }
  uint8_t ChunkClass(std::size_t k) const { return Listed() ? body_->chunks[k].size_class : first_class_; }
  // The open chunk's Rice parameter and code, where they are kept.
  void SetTailRice(uint8_t rice);
  void SetTailCodeField(uint8_t code);
  // The memory of the first chunk: the inline bytes, or the arena chunk
  // whose address they hold when the first record did not fit them.
  unsigned char* FirstMemory() const {
    if (first_class_ == kInlineClass) return const_cast<unsigned char*>(inline_);
    unsigned char* memory;
    std::memcpy(&memory, inline_, sizeof memory);
    return memory;
  }

  // ---- Writing ----
  // Appends n bits (at most 56, value without higher bits) to the open
  // chunk's stream. The stream's last word is built in tail_.word and
  // stored whole after every field: a field written into memory bits that
  // the last one's store has not left yet would wait for that store.
  [[gnu::always_inline]] void TailPut(uint64_t value, unsigned n) {
    const unsigned shift = tail_.bits & 63;
    unsigned char* word = tail_.memory + (tail_.bits >> 6) * 8;
    uint64_t bits = tail_.word | value << shift;
    if (shift + n >= 64) {
      std::memcpy(word, &bits, sizeof bits);
      word += 8;
      bits = value >> (64 - shift);
    }
    std::memcpy(word, &bits, sizeof bits);
    tail_.word = bits;
    tail_.bits += n;
  }
  // The Rice code of a distance d below FastDistance() with parameter k:
  // q = d >> k ones, a zero and the remainder, ((remainder * 2 + 1) << q)
  // - 1, q + 1 + k bits.
  static uint64_t DistanceField(uint64_t d, unsigned k, unsigned q) {
    return ((((d & ((uint64_t{1} << k) - 1)) << 1) | 1u) << q) - 1;
  }
  // The distance code of d as the inline paths write it: below
  // FastDistance(), no escape, one field.
  [[gnu::always_inline]] void TailPutDistance(uint64_t d) {
    const unsigned k = tail_.rice;
    const unsigned q = static_cast<unsigned>(d >> k);
    TailPut(DistanceField(d, k, q), q + 1 + k);
  }
  // Whether a record of distance d and a value of value_bits goes by the
  // inline path, and that path's bookkeeping after it.
  [[gnu::always_inline]] bool GoesInline(uint64_t d, uint32_t value_bits) const {
    const uint32_t distance_bits = static_cast<uint32_t>(d >> tail_.rice) + 1 + tail_.rice;
    return tail_.fast_left != 0 && d < FastDistance() &&
           static_cast<uint64_t>(tail_.bits) + distance_bits + value_bits <= tail_.room;
  }
  [[gnu::always_inline]] void EndInline(uint64_t mark) {
    NoteOrder(mark);
    tail_.last_mark = mark;
    ++tail_.used;
    --tail_.fast_left;
  }
  // Writes a single bit's record of distance d (below FastDistance(),
  // its value A | B << 1 fitting the open chunk's code) when it fits the
  // stream bits up to room; false, nothing written, otherwise.
  [[gnu::always_inline]] bool PutBit(uint64_t mark, uint64_t d, unsigned value, uint32_t room) {
    // Everything read first: the stores into the chunk could be stores into
    // the history as far as the compiler knows.
    const unsigned k = tail_.rice;
    const unsigned q = static_cast<unsigned>(d >> k);
    const unsigned head = q + 1 + k;
    const unsigned total = head + tail_.value_bits;
    const uint32_t at = tail_.bits;
    if (at + total > room) return false;
    const uint64_t field = DistanceField(d, k, q) | static_cast<uint64_t>(value & tail_.value_mask) << head;
    const unsigned shift = at & 63;
    unsigned char* word = tail_.memory + (at >> 6) * 8;
    uint64_t bits = tail_.word | field << shift;
    const bool spill = shift + total >= 64;
    const uint64_t rest = spill ? field >> (64 - shift) : 0;
    tail_.word = spill ? rest : bits;
    tail_.bits = at + total;
    tail_.expect = static_cast<uint8_t>((value & 1u) ^ 1u);
    NoteOrder(mark);
    tail_.last_mark = mark;
    ++tail_.used;
    std::memcpy(word, &bits, sizeof bits);
    if (spill) std::memcpy(word + 8, &rest, sizeof rest);
    return true;
  }
  // tail_.word from the stream, after a write into memory.
  void ReloadTailWord();
  // AppendBit's value A | B << 1, by the general path.
  bool AppendBitSlow(uint64_t mark, unsigned value);
  // AppendLogic for layout kLogic: the path of one-word vectors.
  // Inline like AppendBit: the path of most vector changes.
  [[gnu::always_inline]] bool AppendWord(uint64_t time, uint32_t a, uint32_t b) {
    return AppendWordMarked(store_->marks.For(time), a, b);
  }
  // A value with x or z bits, rare among vectors, takes the general path.
  [[gnu::always_inline]] bool AppendWordMarked(uint64_t mark, uint32_t a, uint32_t b) {
    if (b != 0) [[unlikely]]
      return AppendWordSlow(mark, a, b);
    return AppendKnownWord(mark, mark - tail_.last_mark, a);
  }
  // AppendWordMarked of a value without x or z, the most common of all,
  // at distance d: measured and written as DumpMeasureValue and
  // DumpPutValue do, in fewer steps. As in AppendBit, the first records of
  // a chunk, checkpoints, escapes and a chunk's end take the general path.
  [[gnu::always_inline]] bool AppendKnownWord(uint64_t mark, uint64_t d, uint32_t a) {
    const uint32_t top = shape_.width - 1;
    const uint32_t mask = 0xFFFFFFFFu >> (31 - top);
    const uint32_t high = (a >> top) & 1u;
    // The bits kept below the run of the top bit's copies.
    const uint32_t length = DumpBitLength((a ^ (0u - high)) & mask);
    const unsigned length_bits = shape_.length_bits;
    const uint32_t trimmed_bits = 3 + length_bits + length;
    const uint32_t flat_bits = 3 + top;
    const bool trimmed = trimmed_bits < flat_bits;
    const uint32_t value_bits = trimmed ? trimmed_bits : flat_bits;
    if (!GoesInline(d, value_bits)) [[unlikely]]
      return AppendWordSlow(mark, a, 0);
    const unsigned k = tail_.rice;
    const unsigned q = static_cast<unsigned>(d >> k);
    const unsigned distance_bits = q + 1 + k;
    // The head of a value without a B plane, then its kept bits.
    const TKxDumpLogicHead head = DumpLogicHead(shape_, false, trimmed, high, length);
    const uint32_t kept = trimmed ? length : top + 1;
    const uint64_t field = head.bits | (a & ((uint64_t{1} << kept) - 1)) << head.count;
    if (distance_bits + value_bits <= kDumpMaxField) {
      TailPut(DistanceField(d, k, q) | field << distance_bits, distance_bits + value_bits);
    } else {
      TailPutDistance(d);
      TailPut(field, value_bits);
    }
    EndInline(mark);
    return true;
  }
  bool AppendWordSlow(uint64_t mark, uint32_t a, uint32_t b);
  void PutLogicTo(const TKxDumpValueCode& code, const uint32_t* a, const uint32_t* b);
  void PutPlaneTo(const uint32_t* plane, uint32_t bits);
  // A record at a mark, by the general path, from the value's A and B
  // planes (see DumpMeasureValue).
  bool AppendAtMark(uint64_t mark, const uint32_t* a, const uint32_t* b);
  // The general path for single bits.
  bool AppendBitAtMark(uint64_t mark, uint32_t a, uint32_t b);
  // Opens a chunk whose first record is at mark and holds the value.
  bool OpenChunk(uint64_t mark, const uint32_t* a, const uint32_t* b);
  // Rewrites the open chunk of single bits with the code `code`; false when
  // the rewritten records would not fit.
  bool RecodeTail(TKxDumpBitCode code);
  // The open chunk's code, in the fields the inline path reads.
  void SetTailCode(TKxDumpBitCode code);
  // The records the inline paths may still write before a checkpoint or
  // the start of a chunk needs the general one, and the distances they
  // take without an escape, after a record of the general path.
  void NoteTail();
  // Whether a record at mark may go into the open chunk as far as its
  // checkpoints go: they keep a mark's distance from the chunk's first in
  // 32 bits.
  bool FitsOpenChunk(uint64_t mark) const { return mark - ChunkFirstMark(active_ - 1) <= UINT32_MAX; }
  // Writes checkpoint c of the open chunk for a record at pos and mark.
  void PutCheckpoint(uint32_t c, uint32_t pos, uint64_t mark);
  // The stream bits of the open chunk that checkpoints leave free, with
  // `checkpoints` of them.
  uint32_t RoomFor(uint32_t checkpoints) const;
  // The smallest chunk for a first record of first_bits, and the size of
  // the next chunk.
  unsigned LeastSizeClass(uint32_t first_bits) const;
  unsigned NextSizeClass(uint32_t first_bits) const;
  // Whether a first record of first_bits fits the inline bytes.
  static bool FitsInline(uint32_t first_bits) { return first_bits <= 8 * (kInlineBytes - kDumpBitSlack); }
  void CloseTail();
  // A record before the last one in time ends the ordered run.
  void NoteOrder(uint64_t mark) {
    if (!store_->marks.Ordered() && sorted_ == kAllOrdered && Count() > 0) [[unlikely]]
      NoteOrderSlow(mark);
  }
  void NoteOrderSlow(uint64_t mark);
  // Whether the ordered run holds two records or more, from the history
  // object alone.
  bool OrderedPastFirst() const {
    return sorted_ == kAllOrdered ? active_ > 1 || tail_.used > 1 : sorted_ > 1;
  }
  // NearestTo and NearestTime: the found record's time, and its place when
  // found is given.
  std::size_t NearestFound(uint64_t t, TPlace* found, uint64_t& time) const;
  // Length of the ordered run.
  std::size_t Sorted() const { return sorted_ == kAllOrdered ? Count() : sorted_; }
  void ForgetRecords();

  // ---- Reading ----
  // Chunk k's checkpoint c (c at least 1).
  TCheckpoint Checkpoint(std::size_t k, std::size_t c) const {
    TCheckpoint checkpoint;
    std::memcpy(&checkpoint, ChunkMemory(k) + ChunkBytes(k) - SlotBytes(k) - sizeof checkpoint * c,
                sizeof checkpoint);
    return checkpoint;
  }
  std::size_t ChunkBits(std::size_t k) const { return k + 1 < active_ ? body_->chunks[k].bits : tail_.bits; }
  // Bits of the value of record `index` of chunk k at stream position pos.
  uint32_t ValueBits(const unsigned char* memory, uint8_t code, std::size_t index, uint32_t pos) const {
    if (shape_.layout == TKxDumpLayout::kLogic) return DumpLogicLength(shape_, memory, pos);
    if (shape_.layout != TKxDumpLayout::kBits) return DumpValueLength(shape_, memory, pos, false);
    return DumpBitValueBits(code, index == 0);
  }
  // The place of record `index` of chunk k, read from the record that
  // starts at stream position pos: its mark is `mark` itself (own_mark) or
  // that of the record before it plus the distance read (index 0: the
  // chunk's first record, at the chunk's mark).
  [[gnu::always_inline]] TPlace ReadPlace(std::size_t k, std::size_t index, uint32_t pos, uint64_t mark,
                                          bool own_mark) const {
    const unsigned char* memory = ChunkMemory(k);
    TPlace place{k, index, mark, pos, pos};
    if (index == 0) {
      place.mark = ChunkFirstMark(k);
    } else {
      uint64_t d = 0;
      place.value = pos + DumpGetDistance(memory, pos, ChunkRice(k), d);
      if (!own_mark) place.mark = mark + d;
    }
    place.next = place.value + ValueBits(memory, ChunkCode(k), index, place.value);
    return place;
  }
  // The place of record j of chunk k.
  TPlace LocateIn(std::size_t k, std::size_t j) const;
  // Hands each record from place on, as many as max and the end of
  // place's chunk allow, to record (place, j), j counting from 0; place
  // moves past them. Returns how many there were.
  template <class TRecord>
  std::size_t ReadEach(TPlace& place, std::size_t max, TRecord record) const;
  // ReadEach of the records' plane words into words, their marks handed to
  // mark (j, mark).
  template <class TMark>
  std::size_t ReadPlanes(TPlace& place, std::size_t max, uint32_t* words, TMark mark) const;
  // The place of chunk k's checkpoint c (0: its first record).
  TPlace CheckpointPlace(std::size_t k, std::size_t c) const {
    if (c == 0) return ReadPlace(k, 0, 0, 0, true);
    const TCheckpoint checkpoint = Checkpoint(k, c);
    return ReadPlace(k, c * kCheckpointRecords, checkpoint.pos, ChunkFirstMark(k) + checkpoint.mark_offset,
                     true);
  }
  // The first of the first n records of chunk k (kept in time order) that
  // is not before t, or the place past them; bisects the checkpoints. prev
  // becomes the record before it when that lies in chunk k.
  // With from (a place in chunk k before t), the search starts there.
  TPlace ChunkLowerBound(std::size_t k, std::size_t n, uint64_t t, TPlace& prev,
                         const TPlace* from = nullptr) const;
  // The same for marks that before (mark) says lie before the time looked
  // for: the checkpoints searched, then the records after one read. bound
  // is the first mark not before it where that is known (else kNoMark).
  template <class TBefore>
  TPlace LowerBoundBy(std::size_t k, std::size_t n, TBefore before, uint64_t bound, TPlace& prev,
                      const TPlace* from) const;
  // From place on (in chunk place.chunk of toggling single bits whose
  // distances have Rice parameter 0), past every record whose mark lies
  // below bound, in whole words of the stream while that is sure; the
  // last of the chunk's first n records is not passed.
  TPlace SkipUnitRun(const TPlace& place, std::size_t n, uint64_t bound) const;
  template <class TBefore, class TLength>
  TPlace ScanTo(const TPlace& place, std::size_t n, TBefore before, TPlace& prev, TLength length) const;
  // First record of the ordered run whose time is not before t, the run's
  // length when none; place is that record's place (past the last record
  // of the run when there is none), prev the record before it (when the
  // result is not 0).
  std::size_t OrderedLowerBound(uint64_t t, TPlace& place, TPlace& prev) const;
  std::size_t ChunkOf(std::size_t i) const;
  // The place past every record.
  TPlace End() const { return TPlace{active_, 0, 0, 0, 0}; }

  // The rest of the first cache line, which the writers of vectors read.
  TKxDumpShape shape_;
  // Cold, in the second cache line.
  uint32_t generation_ = 0;
  // Chunks in use; those after them are kept from before a Clear.
  uint32_t active_ = 0;
  // Length of the leading run of records in time order; kAllOrdered while
  // that run is the whole history.
  std::size_t sorted_ = kAllOrdered;
  // The first chunk while there is no list: its mark, size class, Rice
  // parameter and code. Once the list holds a first chunk that lies in the
  // history object (second_known_), the mark's bytes hold the second
  // record's time instead, for the lookups before it: one field for the
  // two keeps the object in two cache lines.
  union {
    uint64_t first_mark_ = 0;  // while the list is empty
    uint64_t second_time_;     // while second_known_
  };
  // The first record's time, which lookups before a history's first change
  // (most lookups of a signal that starts late) answer from alone.
  uint64_t first_time_ = 0;
  TBodyHandle body_;
  uint8_t first_class_ = kInlineClass;
  uint8_t first_rice_ = kNoRice;
  uint8_t first_code_ = 0;
  uint8_t next_rice_ = kNoRice;
  // Single bits: the code the next chunk starts with at the least, one
  // below the open chunk's: a signal that keeps needing a code is rewritten
  // once a chunk, early, and one that needed it once is soon back.
  uint8_t next_code_ = 0;
  // The first chunk lies in the history object and the list holds it, and
  // second_time_ holds the second record's time: a lookup before the
  // second record needs no look at the list.
  bool second_known_ = false;
  // The first chunk's bytes while they fit here, else the address of its
  // arena chunk.
  alignas(8) unsigned char inline_[kInlineBytes] = {};
};

// Recording reads the first cache line alone (store_, tail_, the shape);
// lookups before a history's first changes read the second alone.
static_assert(sizeof(TKxDumpBuffer) == 128);

// Word count of a history for a value of the given class and width: that
// of the width (MwWordCount), kRealWords for a real.
int DumpWordCount(uint32_t type_word, uint32_t width);

}  // namespace Kelvox
