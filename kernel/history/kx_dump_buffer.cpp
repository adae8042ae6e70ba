// Recording into a history: the sizes of its chunks, the open chunk and the
// appends, and starting over.
#include "kernel/history/kx_dump_buffer.h"
#include "kernel/history/kx_dump_rest.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/history/kx_dump_bit_code.h"
#include "kernel/history/kx_vector_room.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/values/kx_data.h"

namespace Kelvox {

namespace {

// A first chunk that does not fit the history object takes 64 bytes at
// the least (a history of a few changes costs little); after the one in
// the object, chunks start at 128 bytes and double up to 4 KB. The open
// chunk of every history is half empty on average, which in a dump of many
// signals is memory of its own until the load seals the histories; each
// chunk is an entry of the chunk list, which stays. A long history goes on
// with chunks of about a sixteenth of what it holds, up to 32 KB, so that
// its open chunk stays small in proportion while its chunks stay few for
// the walks that pass over them; the checkpoints keep a lookup in a bigger
// chunk no slower.
constexpr unsigned kFirstSizeClass = TKxDumpArena::kMinClass;
constexpr unsigned kFirstGrownClass = kFirstSizeClass + 1;
constexpr unsigned kLargestGrownClass = 12;
constexpr unsigned kLargestClass = 15;
constexpr unsigned kHeldShare = 4;  // chunks of 2^-kHeldShare of the history
// Near the end of the input (TKxDumpControl::ExpectRest) the chunks of a
// history that holds this much are sized for the rest, down to chunks of
// 2^kRestLeastClass bytes. Smaller ones save less room than their entries
// in the chunk list cost: on a dump of 20000 nets of a few hundred bytes a
// part, read in five parts, chunks sized down to the least grew the lists
// by 5.5 MB; as these are, they stay as they were.
constexpr std::size_t kRestHeldBytes = 1024;
constexpr unsigned kRestLeastClass = 8;
// Records a chunk of single bits holds at the least before an x or z may
// end it: a signal that is x most of the time keeps to chunks of both bits.
constexpr uint32_t kRecordsBeforeUnknownEnd = 16;
// ... and it has filled (kUnknownEndFill - 1) / kUnknownEndFill of its room.
constexpr uint32_t kUnknownEndFill = 4;
// The longest code of a distance (escaped, 64 bits).
constexpr uint32_t kMaxDistanceBits = kDumpUnaryLimit + 6 + 64;

}  // namespace

int DumpWordCount(uint32_t type_word, uint32_t width) {
  if (type_word >= 0x20000000u) return kRealWords;
  return static_cast<int>(MwWordCount(width));
}

TKxDumpBuffer::TKxDumpBuffer(int words, bool strength, bool variable, uint32_t mask, TKxDumpStore* store)
    : store_(store), is_variable(variable) {
  const int nw = words < 1 && words != kRealWords ? 1 : words;
  shape_ = DumpShapeFor(nw, strength && words != kRealWords, mask);
  if (!store_) {
    // A history of its own, for tools and tests of the storage.
    body_.Adopt(new TBody, false);
    body_->own_store = std::make_unique<TKxDumpStore>();
    store_ = body_->own_store.get();
  }
}

// The chunks belong to the arena, which gives them back as a whole.
TKxDumpBuffer::~TKxDumpBuffer() = default;

void TKxDumpBuffer::TBodyHandle::Reset() {
  if (sealed_) {
    body_->~TBody();
  } else {
    delete body_;
  }
  body_ = nullptr;
  sealed_ = false;
}

TKxDumpBuffer::TBody* TKxDumpBuffer::Body() {
  if (!body_) body_.Adopt(new (std::nothrow) TBody, false);
  return body_.get();
}

bool TKxDumpBuffer::SetScratch(std::unique_ptr<TKxData> scratch) {
  TBody* body = Body();
  if (!body) return false;
  body->scratch = std::move(scratch);
  return true;
}

bool TKxDumpBuffer::NoteReal(double value) {
  if (value <= RealMax() && value >= RealMin()) return true;
  TBody* body = Body();
  if (!body) return false;
  if (value > body->real_max) body->real_max = value;
  if (value < body->real_min) body->real_min = value;
  return true;
}

std::size_t TKxDumpBuffer::IndexBytes() const {
  return body_ ? sizeof(TBody) + body_->chunks.capacity() * sizeof(TChunk) : 0;
}

std::size_t TKxDumpBuffer::ChunkBytes(std::size_t k) const {
  const uint8_t size_class = ChunkClass(k);
  if (size_class == kInlineClass) return kInlineBytes;
  if (size_class == kSealedClass) return SealedChunkBytes(ChunkBits(k), ChunkRecords(k), SlotBytes(k));
  return std::size_t{1} << size_class;
}

void TKxDumpBuffer::SetTailRice(uint8_t rice) {
  if (Listed()) {
    body_->chunks[active_ - 1].rice = rice;
  } else {
    first_rice_ = rice;
  }
  tail_.rice = rice;
}

void TKxDumpBuffer::SetTailCodeField(uint8_t code) {
  if (Listed()) {
    body_->chunks[active_ - 1].bit_code = code;
  } else {
    first_code_ = code;
  }
}

TKxDumpFeed TKxDumpBuffer::FeedFor(uint32_t width) const {
  if (width == 0 || Nw() != static_cast<int>(MwWordCount(width)) || MwTopMask(width) != TopMask())
    return TKxDumpFeed::kPlanes;
  if (shape_.layout == TKxDumpLayout::kBits) return TKxDumpFeed::kBit;
  if (shape_.layout != TKxDumpLayout::kLogic) return TKxDumpFeed::kPlanes;
  return Nw() == 1 ? TKxDumpFeed::kLogicWord : TKxDumpFeed::kPlanePair;
}

// ---- Chunks -------------------------------------------------------------------

uint32_t TKxDumpBuffer::RoomFor(uint32_t checkpoints) const {
  // A sealed chunk ends where its records end.
  if (ChunkClass(active_ - 1) == kSealedClass || TailEnded()) return 0;
  const std::size_t bytes = ChunkBytes(active_ - 1);
  const std::size_t reserved = kDumpBitSlack + sizeof(TCheckpoint) * checkpoints + SlotBytes(active_ - 1);
  return bytes > reserved ? static_cast<uint32_t>(8 * (bytes - reserved)) : 0;
}

unsigned TKxDumpBuffer::LeastSizeClass(uint32_t first_bits) const {
  // A chunk holds its first record and one more of the longest kind, with
  // a checkpoint, at the least.
  const std::size_t need = (first_bits + kMaxDistanceBits + DumpMaxValueBits(shape_) + 7) / 8 +
                           kDumpBitSlack + sizeof(TCheckpoint);
  unsigned least = kFirstSizeClass;
  while (least < TKxDumpArena::kMaxClass && (std::size_t{1} << least) < need) ++least;
  return least;
}

unsigned TKxDumpBuffer::NextSizeClass(uint32_t first_bits) const {
  const unsigned least = LeastSizeClass(first_bits);
  if (active_ == 0) return least;
  // After the inline bytes, chunks grow from the smallest.
  const uint8_t last = ChunkClass(active_ - 1);
  // After a sealed chunk (a dump read on while it is being written, sealed
  // every few megabytes), a chunk of twice what the sealed one held, about
  // what the history took in since the seal before: the next seal comes
  // before it is full. One in proportion to the whole history would be
  // mostly room, faulted in for a few records and sealed away.
  if (last == kSealedClass) {
    const std::size_t held = ChunkBytes(active_ - 1);
    const unsigned fitting = held > 1 ? DumpBitLength(held - 1) + 1 : 0;
    return std::max(least, std::min(fitting, kLargestClass));
  }
  const unsigned grown = last == kInlineClass ? kFirstGrownClass : std::min<unsigned>(last + 1u, kLargestGrownClass);
  const std::size_t share = HeldBytes() >> kHeldShare;
  const unsigned proportional = share ? std::min(kLargestClass, DumpBitLength(share) - 1) : 0;
  const unsigned wanted = std::max(grown, proportional);
  const uint64_t rest_per_held = tDumpRestPerHeld;
  if (rest_per_held == kDumpNoRest || HeldBytes() < kRestHeldBytes)
    return std::max(least, wanted);
  // Near the end of the input: the largest size within what the history
  // is expected to take in until then (with the chunk's slack and a few
  // checkpoints), and no less than kRestLeastClass. When that is full, the
  // next chunk is sized for what is left then, so that the last one is
  // small and so is its room.
  const uint64_t expected = (HeldBytes() * rest_per_held >> 16) + kDumpBitSlack + 4 * sizeof(TCheckpoint);
  return std::max(least, std::min(wanted, std::max(kRestLeastClass, DumpBitLength(expected) - 1)));
}

void TKxDumpBuffer::CloseTail() {
  TChunk& tail = body_->chunks[active_ - 1];
  tail.bits = tail_.bits;
  // The next chunk codes its distances for the size these had.
  next_rice_ =
      tail_.used >= 2 ? static_cast<uint8_t>(DumpRiceFor((tail_.last_mark - tail.first_mark) / (tail_.used - 1))) : kNoRice;
  const uint8_t code = tail.bit_code & 3u;
  next_code_ = code > 0 ? code - 1 : 0;
  tail_.used = 0;
}

void TKxDumpBuffer::ReloadTailWord() {
  const unsigned shift = tail_.bits & 63;
  uint64_t bits = 0;
  if (shift) {
    std::memcpy(&bits, tail_.memory + (tail_.bits >> 6) * 8, sizeof bits);
    bits &= (uint64_t{1} << shift) - 1;
  }
  tail_.word = bits;
}

void TKxDumpBuffer::NoteTail() {
  const uint32_t n = tail_.used;
  // The first two records of a chunk and each checkpoint's record take the
  // general path; so do distances past the escape or too long for one
  // field with the value.
  tail_.fast_left = static_cast<uint8_t>(
      n < 2 || n % kCheckpointRecords == 0 ? 0 : kCheckpointRecords - n % kCheckpointRecords);
  const unsigned k = tail_.rice;
  const unsigned longest_unary = std::min<unsigned>(kDumpUnaryLimit - 1, kDumpMaxField - 3 - k);
  tail_.fast_unary = static_cast<uint8_t>(longest_unary + 1);
}

void TKxDumpBuffer::PutCheckpoint(uint32_t c, uint32_t pos, uint64_t mark) {
  const TCheckpoint entry{pos, static_cast<uint32_t>(mark - ChunkFirstMark(active_ - 1))};
  std::memcpy(tail_.memory + ChunkBytes(active_ - 1) - SlotBytes(active_ - 1) - sizeof entry * c, &entry, sizeof entry);
}

bool TKxDumpBuffer::OpenChunk(uint64_t mark, const uint32_t* a, const uint32_t* b) {
  const bool bits = shape_.layout == TKxDumpLayout::kBits;
  const TKxDumpValueCode value = bits ? TKxDumpValueCode{2, 0, true, false} : DumpMeasureValue(shape_, a, b, false);
  // Memory first: a history that cannot grow stays as it was.
  unsigned char* memory = nullptr;
  if (active_ == 0) {
    // The first chunk: the inline bytes when the first record fits them.
    if (FitsInline(value.bits)) {
      memory = inline_;
      first_class_ = kInlineClass;
    } else {
      const unsigned size_class = LeastSizeClass(value.bits);
      memory = store_->arena.Take(size_class);
      if (!memory) return false;
      first_class_ = static_cast<uint8_t>(size_class);
      std::memcpy(inline_, &memory, sizeof memory);
    }
    first_mark_ = mark;
    first_time_ = store_->marks.Time(mark);
    first_rice_ = next_rice_;
    active_ = 1;
  } else {
    // A further chunk: from now on the list holds every chunk, the first
    // one's entry made from what the history object kept of it.
    const unsigned size_class = NextSizeClass(value.bits);
    TBody* body = Body();
    if (!body) return false;
    // A first chunk kept in the history object, its list made now: the
    // history's second record's time goes where the first chunk's mark
    // was (the list holds that now), for the lookups before it.
    const bool second_known = body->chunks.empty() && first_class_ == kInlineClass;
    uint64_t second_time = 0;
    if (second_known) {
      if (tail_.used >= 2) {
        const TPlace first = ReadPlace(0, 0, 0, 0, true);
        second_time = store_->marks.Time(ReadPlace(0, 1, first.next, first.mark, false).mark);
      } else {
        second_time = store_->marks.Time(mark);
      }
    }
    if (body->chunks.empty()) {
      if (!RoomForOneMore(body->chunks)) return false;
      body->held_bytes = ChunkBytes(0);
      body->chunks.push_back(
          {store_->marks.Time(first_mark_), first_mark_, 0, FirstMemory(), 0, first_class_, first_rice_, first_code_});
    }
    if (!RoomForOneMore(body->chunks)) return false;
    memory = store_->arena.Take(size_class);
    if (!memory) return false;
    const std::size_t first = Count();
    NoteOrder(mark);
    CloseTail();
    body->chunks.push_back(
        {store_->marks.Time(mark), mark, first, memory, 0, static_cast<uint8_t>(size_class), next_rice_, 0});
    body->held_bytes += std::size_t{1} << size_class;
    ++active_;
    if (second_known) {
      second_time_ = second_time;
      second_known_ = true;
    }
  }
  tail_.memory = memory;
  tail_.rice = next_rice_ == kNoRice ? 0 : next_rice_;
  tail_.room = RoomFor(0);
  tail_.bits = 0;
  tail_.word = 0;
  if (bits) {
    const bool known = (b[0] & 1u) == 0;
    const uint8_t code = known ? next_code_ : DumpCodeByte(TKxDumpBitCode::kFour);
    SetTailCode(static_cast<TKxDumpBitCode>(code));
    TailPut((a[0] & 1u) | (b[0] & 1u) << 1, DumpBitValueBits(code, true));
    tail_.expect = static_cast<uint8_t>((a[0] & 1u) ^ 1u);
  } else {
    SetTailCodeField(0);
    DumpPutValue(shape_, value, tail_.memory, 0, a, b);
    tail_.bits = value.bits;
    ReloadTailWord();
  }
  tail_.used = 1;
  tail_.last_mark = mark;
  NoteTail();
  return true;
}

bool TKxDumpBuffer::AppendBitAtMark(uint64_t mark, uint32_t a, uint32_t b) {
  const uint32_t words[2] = {a, b};
  if (mark == TKxDumpMarks::kNoMark) return false;
  if (active_ == 0) return OpenChunk(mark, words, words + 1);
  if (!FitsOpenChunk(mark) || TailEnded()) return OpenChunk(mark, words, words + 1);
  const uint8_t byte = ChunkCodeByte(active_ - 1);
  const uint8_t code = byte & 3u;
  if ((byte & kDumpShiftPending) && !b) {
    // The first value after the chunk's last unknown: toggling goes on
    // from it, the other turn from where the turns before it led or not.
    const uint32_t first = static_cast<uint32_t>(DumpGetBits(tail_.memory, 0, 1));
    unsigned char* slot = tail_.memory + ChunkBytes(active_ - 1) - kSlotBytes;
    uint32_t second;
    std::memcpy(&second, slot + 4, sizeof second);
    const uint32_t shifts = (byte & kDumpShiftAfter ? 1u : 0u) + (second & kDumpSecondShift ? 1u : 0u);
    const bool shift = ((a ^ first ^ tail_.used ^ shifts) & 1u) != 0;
    uint8_t updated = static_cast<uint8_t>(byte & ~kDumpShiftPending);
    if (second & ~kDumpSecondFlags) {
      second |= shift ? kDumpSecondShift : 0;
      std::memcpy(slot + 4, &second, sizeof second);
    } else if (shift) {
      updated |= kDumpShiftAfter;
    }
    SetTailCodeField(updated);
    tail_.expect = static_cast<uint8_t>(a);
  }
  uint8_t need = code;
  // An x or z in a chunk that has no B bits: the chunk's one unknown, or,
  // when it has one, the end of the chunk after a few records once most of
  // its room is filled. Both are written in the chunk's code; the chunk
  // says the value. A chunk that has its room mostly left takes both bits
  // instead: ending it there would leave that room empty until the load
  // seals the histories, a chunk for every few unknowns of a signal that
  // goes x or z now and then, most of a load's memory where measured.
  const bool slot = b && TakesUnknown();
  const bool ends = b && !slot && code != DumpCodeByte(TKxDumpBitCode::kFour) &&
                    tail_.used >= kRecordsBeforeUnknownEnd &&
                    uint64_t{tail_.bits} * kUnknownEndFill >= uint64_t{tail_.room} * (kUnknownEndFill - 1);
  if (slot || ends) {
    // Nothing to rewrite.
  } else if (b) {
    need = DumpCodeByte(TKxDumpBitCode::kFour);
  } else if (need == DumpCodeByte(TKxDumpBitCode::kToggle) && a != tail_.expect) {
    need = DumpCodeByte(TKxDumpBitCode::kKnown);
  }
  if (need > code && !RecodeTail(static_cast<TKxDumpBitCode>(need)))
    return OpenChunk(mark, words, words + 1);
  const uint32_t j = tail_.used;
  const uint64_t d = mark - tail_.last_mark;
  // The first distance of a chunk without a size to go by sets it.
  if (j == 1 && ChunkRice(active_ - 1) == kNoRice) SetTailRice(static_cast<uint8_t>(DumpRiceFor(d)));
  const uint32_t distance_bits = DumpDistanceBits(d, tail_.rice);
  const bool checkpoint = j % kCheckpointRecords == 0;
  uint32_t room = checkpoint ? RoomFor(j / kCheckpointRecords) : tail_.room;
  // The first unknown's number takes 8 bytes off the room.
  const bool new_slot = slot && !(ChunkCodeByte(active_ - 1) & kDumpHasUnknown);
  if (new_slot) room = room > 8 * kSlotBytes ? room - static_cast<uint32_t>(8 * kSlotBytes) : 0;
  if (static_cast<uint64_t>(tail_.bits) + distance_bits + tail_.value_bits > room)
    return OpenChunk(mark, words, words + 1);
  if (slot) {
    InstallUnknown(j, a);
    tail_.room = room;
  }
  if (checkpoint) {
    PutCheckpoint(j / kCheckpointRecords, tail_.bits, mark);
    tail_.room = room;
  }
  DumpPutDistance(tail_.memory, tail_.bits, d, tail_.rice);
  tail_.bits += distance_bits;
  DumpPutBits(tail_.memory, tail_.bits, (a | b << 1) & ((1u << tail_.value_bits) - 1), tail_.value_bits);
  tail_.bits += tail_.value_bits;
  ReloadTailWord();
  tail_.expect = static_cast<uint8_t>(a ^ 1u);
  NoteOrder(mark);
  tail_.last_mark = mark;
  ++tail_.used;
  NoteTail();
  if (ends) {
    SetTailCodeField(static_cast<uint8_t>(ChunkCodeByte(active_ - 1) | kDumpEndsUnknown | (a ? kDumpEndsHigh : 0)));
    tail_.room = 0;
    tail_.fast_left = 0;
  }
  // The record after a toggling chunk's unknown takes this path.
  if (ChunkCodeByte(active_ - 1) & kDumpShiftPending) tail_.fast_left = 0;
  return true;
}

bool TKxDumpBuffer::AppendBitSlow(uint64_t mark, unsigned value) {
  // The record of a checkpoint, which the inline path leaves: the
  // checkpoint, then the record as that path writes it.
  const uint32_t n = tail_.used;
  const uint64_t d = mark - tail_.last_mark;
  if (n >= 2 && n % kCheckpointRecords == 0 && d < FastDistance() && !((value ^ tail_.expect) & tail_.check) &&
      FitsOpenChunk(mark) && !(ChunkCodeByte(active_ - 1) & kDumpShiftPending)) {
    const uint32_t room = RoomFor(n / kCheckpointRecords);
    const uint32_t pos = tail_.bits;
    if (PutBit(mark, d, value, room)) {
      PutCheckpoint(n / kCheckpointRecords, pos, mark);
      tail_.room = room;
      tail_.fast_left = static_cast<uint8_t>(kCheckpointRecords - 1);
      return true;
    }
  }
  return AppendBitAtMark(mark, value & 1u, value >> 1);
}

bool TKxDumpBuffer::AppendAtMark(uint64_t mark, const uint32_t* a, const uint32_t* b) {
  if (shape_.layout == TKxDumpLayout::kBits) return AppendBitAtMark(mark, a[0] & 1u, b[0] & 1u);
  if (mark == TKxDumpMarks::kNoMark) return false;
  if (active_ == 0) return OpenChunk(mark, a, b);
  const uint32_t j = tail_.used;
  if (!FitsOpenChunk(mark)) return OpenChunk(mark, a, b);
  const uint64_t d = mark - tail_.last_mark;
  if (j == 1 && ChunkRice(active_ - 1) == kNoRice) SetTailRice(static_cast<uint8_t>(DumpRiceFor(d)));
  const TKxDumpValueCode code = DumpMeasureValue(shape_, a, b, false);
  const uint32_t distance_bits = DumpDistanceBits(d, tail_.rice);
  const bool checkpoint = j % kCheckpointRecords == 0;
  const uint32_t room = checkpoint ? RoomFor(j / kCheckpointRecords) : tail_.room;
  if (static_cast<uint64_t>(tail_.bits) + distance_bits + code.bits > room) return OpenChunk(mark, a, b);
  if (checkpoint) {
    PutCheckpoint(j / kCheckpointRecords, tail_.bits, mark);
    tail_.room = room;
  }
  DumpPutDistance(tail_.memory, tail_.bits, d, tail_.rice);
  tail_.bits += distance_bits;
  DumpPutValue(shape_, code, tail_.memory, tail_.bits, a, b);
  tail_.bits += code.bits;
  ReloadTailWord();
  NoteOrder(mark);
  tail_.last_mark = mark;
  ++tail_.used;
  NoteTail();
  return true;
}

bool TKxDumpBuffer::AppendWordSlow(uint64_t mark, uint32_t a, uint32_t b) {
  const uint32_t words[2] = {a, b};
  return AppendAtMark(mark, words, words + 1);
}

bool TKxDumpBuffer::AppendPlanePair(uint64_t time, const uint32_t* a, const uint32_t* b) {
  const uint64_t mark = store_->marks.For(time);
  if (shape_.layout != TKxDumpLayout::kLogic) return AppendAtMark(mark, a, b);
  const uint64_t d = mark - tail_.last_mark;
  const TKxDumpValueCode code = DumpMeasureValue(shape_, a, b, false);
  if (!GoesInline(d, code.bits)) [[unlikely]]
    return AppendAtMark(mark, a, b);
  TailPutDistance(d);
  PutLogicTo(code, a, b);
  EndInline(mark);
  return true;
}

// DumpPutValue of a kLogic value into the open chunk's stream.
void TKxDumpBuffer::PutLogicTo(const TKxDumpValueCode& code, const uint32_t* a, const uint32_t* b) {
  const uint32_t top = shape_.width - 1;
  const uint32_t fill =
      code.trimmed
          ? ((a[top / 32] >> (top % 32)) & 1u) | (code.four ? ((b[top / 32] >> (top % 32)) & 1u) << 1 : 0u)
          : 0u;
  const TKxDumpLogicHead head = DumpLogicHead(shape_, code.four, code.trimmed, fill, code.length);
  TailPut(head.bits, head.count);
  const uint32_t kept = code.trimmed ? code.length : shape_.width;
  PutPlaneTo(a, kept);
  if (code.four) PutPlaneTo(b, kept);
}

void TKxDumpBuffer::PutPlaneTo(const uint32_t* plane, uint32_t bits) {
  const uint32_t whole = bits / 32;
  for (uint32_t j = 0; j < whole; ++j) TailPut(plane[j], 32);
  if (const uint32_t rest = bits % 32) TailPut(plane[whole] & ((1u << rest) - 1), rest);
}

bool TKxDumpBuffer::Append(uint64_t time, const uint32_t* words) {
  const uint64_t mark = store_->marks.For(time);
  if (shape_.layout == TKxDumpLayout::kBits) return AppendBitAtMark(mark, words[0] & 1u, words[1] & 1u);
  return AppendAtMark(mark, words, words + PlaneWords());
}

void TKxDumpBuffer::NoteOrderSlow(uint64_t mark) {
  const TKxDumpMarks& marks = store_->marks;
  if (marks.Time(mark) < marks.Time(tail_.last_mark)) sorted_ = Count();
}

std::size_t TKxDumpBuffer::CapacityBytes() const {
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < active_; ++k)
    if (ChunkClass(k) != kInlineClass) bytes += ChunkBytes(k);
  return bytes;
}

uint64_t TKxDumpBuffer::StreamBits() const {
  uint64_t bits = 0;
  for (std::size_t k = 0; k < active_; ++k) bits += ChunkBits(k);
  return bits;
}

std::size_t TKxDumpBuffer::CheckpointBytes() const {
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < active_; ++k) {
    const std::size_t records = ChunkRecords(k);
    if (records > 0) bytes += (records - 1) / kCheckpointRecords * sizeof(TCheckpoint);
  }
  return bytes;
}

// ---- Starting over -------------------------------------------------------------

void TKxDumpBuffer::ForgetRecords() {
  // The arena chunks go back to the arena, which hands them out again.
  if (Listed()) {
    // Sealed chunks stay in their block until the arena lets go of it.
    for (const TChunk& chunk : body_->chunks)
      if (Pooled(chunk.size_class)) store_->arena.Give(chunk.memory, chunk.size_class);
    body_->chunks.clear();
    body_->held_bytes = 0;
  } else if (active_ > 0 && Pooled(first_class_)) {
    store_->arena.Give(FirstMemory(), first_class_);
  }
  first_class_ = kInlineClass;
  first_rice_ = kNoRice;
  first_code_ = 0;
  first_mark_ = 0;
  first_time_ = 0;
  second_known_ = false;
  sorted_ = kAllOrdered;
  active_ = 0;
  tail_ = {};
  next_code_ = 0;
  next_rice_ = kNoRice;
  ++generation_;
}

void TKxDumpBuffer::Clear() {
  ForgetRecords();
  if (body_) {
    body_->real_max = kRealMaxStart;
    body_->real_min = kRealMinStart;
    if (body_->own_store) body_->own_store->marks.Clear();
  }
}

bool TKxDumpBuffer::ChangeToReal() {
  if (shape_.layout == TKxDumpLayout::kReal) return true;
  // The records are read out, the chunks of the old layout go back to the
  // arena, and the values come back in as doubles at their marks.
  const std::size_t n = Count();
  std::vector<std::pair<uint64_t, double>> records;
  std::vector<uint32_t> words(Stride());
  try {
    records.reserve(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  TPlace place = n ? ReadPlace(0, 0, 0, 0, true) : TPlace{};
  const std::size_t plane_words = PlaneWords();
  for (std::size_t i = 0; i < n; ++i, Advance(place)) {
    Planes(place, words.data());
    bool unknown = false;
    double value = 0.0;
    double scale = 1.0;
    for (std::size_t w = 0; w < plane_words; ++w) {
      if (words[plane_words + w] != 0) unknown = true;
      value += words[w] * scale;
      scale *= 4294967296.0;
    }
    records.emplace_back(place.mark, unknown ? 0.0 : value);
  }
  ForgetRecords();
  shape_ = DumpShapeFor(kRealWords, false, 0);
  for (const auto& [mark, value] : records) {
    uint32_t real_words[2];
    std::memcpy(real_words, &value, sizeof value);
    if (!AppendAtMark(mark, real_words, real_words + 1)) return false;
  }
  return true;
}

}  // namespace Kelvox