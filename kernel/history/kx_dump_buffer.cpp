#include "kernel/history/kx_dump_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "kernel/history/kx_guided_search.h"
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
// Marks of the table a chunk spans per record, from which its records count
// as far apart (see ChunkLowerBound).
constexpr uint64_t kSparseMarks = 1024;
// Records a chunk of single bits holds at the least before an x or z may
// end it: a signal that is x most of the time keeps to chunks of both bits.
constexpr uint32_t kRecordsBeforeUnknownEnd = 16;
// The longest code of a distance (escaped, 64 bits).
constexpr uint32_t kMaxDistanceBits = kDumpUnaryLimit + 6 + 64;

uint64_t Distance(uint64_t a, uint64_t b) { return a > b ? a - b : b - a; }

constexpr uint8_t Code(TKxDumpBitCode code) { return static_cast<uint8_t>(code); }

// Bits of a single bit's value in a chunk of the code: the first record,
// or any later one.
uint32_t BitValueBits(uint8_t code, bool first) {
  if (code == Code(TKxDumpBitCode::kToggle)) return first ? 1 : 0;
  return code;
}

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
    body_ = new TBody;
    body_->own_store = std::make_unique<TKxDumpStore>();
    store_ = body_->own_store.get();
  }
}

// The chunks belong to the arena, which gives them back as a whole.
TKxDumpBuffer::~TKxDumpBuffer() {
  if (body_sealed_) {
    body_->~TBody();
  } else {
    delete body_;
  }
}

TKxDumpBuffer::TBody* TKxDumpBuffer::Body() {
  if (!body_) body_ = new (std::nothrow) TBody;
  return body_;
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
  tail_rice_ = rice;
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
  const unsigned grown = last == kInlineClass ? kFirstGrownClass : std::min<unsigned>(last + 1u, kLargestGrownClass);
  const std::size_t share = HeldBytes() >> kHeldShare;
  const unsigned proportional = share ? std::min(kLargestClass, DumpBitLength(share) - 1) : 0;
  return std::max({least, grown, proportional});
}

void TKxDumpBuffer::CloseTail() {
  TChunk& tail = body_->chunks[active_ - 1];
  tail.bits = tail_bits_;
  // The next chunk codes its distances for the size these had.
  next_rice_ =
      tail_used_ >= 2 ? static_cast<uint8_t>(DumpRiceFor((last_mark_ - tail.first_mark) / (tail_used_ - 1))) : kNoRice;
  const uint8_t code = tail.bit_code & 3u;
  next_code_ = code > 0 ? code - 1 : 0;
  tail_used_ = 0;
}

void TKxDumpBuffer::SetTailCode(TKxDumpBitCode code) {
  const uint8_t c = Code(code);
  SetTailCodeField(c);
  tail_value_bits_ = static_cast<uint8_t>(BitValueBits(c, false));
  tail_value_mask_ = static_cast<uint8_t>((1u << tail_value_bits_) - 1);
  tail_check_ = code == TKxDumpBitCode::kToggle ? 3 : code == TKxDumpBitCode::kKnown ? 2 : 0;
}

void TKxDumpBuffer::ReloadTailWord() {
  const unsigned shift = tail_bits_ & 63;
  uint64_t bits = 0;
  if (shift) {
    std::memcpy(&bits, tail_ + (tail_bits_ >> 6) * 8, sizeof bits);
    bits &= (uint64_t{1} << shift) - 1;
  }
  tail_word_ = bits;
}

void TKxDumpBuffer::NoteTail() {
  const uint32_t n = tail_used_;
  // The first two records of a chunk and each checkpoint's record take the
  // general path; so do distances past the escape or too long for one
  // field with the value.
  tail_fast_left_ = static_cast<uint8_t>(
      n < 2 || n % kCheckpointRecords == 0 ? 0 : kCheckpointRecords - n % kCheckpointRecords);
  const unsigned k = tail_rice_;
  const unsigned longest_unary = std::min<unsigned>(kDumpUnaryLimit - 1, kDumpMaxField - 3 - k);
  tail_fast_unary_ = static_cast<uint8_t>(longest_unary + 1);
}

void TKxDumpBuffer::PutCheckpoint(uint32_t c, uint32_t pos, uint64_t mark) {
  const TCheckpoint entry{pos, static_cast<uint32_t>(mark - ChunkFirstMark(active_ - 1))};
  std::memcpy(tail_ + ChunkBytes(active_ - 1) - SlotBytes(active_ - 1) - sizeof entry * c, &entry, sizeof entry);
}

void TKxDumpBuffer::InstallUnknown(uint32_t j, uint32_t a) {
  const std::size_t k = active_ - 1;
  const uint8_t byte = ChunkCodeByte(k);
  const uint8_t code = byte & 3u;
  const uint8_t pending = code == Code(TKxDumpBitCode::kToggle) ? kDumpShiftPending : 0;
  unsigned char* end = tail_ + ChunkBytes(k);
  if (byte & kDumpHasUnknown) {
    const uint32_t second = (j + 1) | (a ? kDumpSecondHigh : 0);
    std::memcpy(end - kSlotBytes + 4, &second, sizeof second);
    SetTailCodeField(static_cast<uint8_t>(byte | pending));
    return;
  }
  const std::size_t written = (j - 1) / kCheckpointRecords;
  std::memmove(end - kSlotBytes - sizeof(TCheckpoint) * written, end - sizeof(TCheckpoint) * written,
               sizeof(TCheckpoint) * written);
  const uint32_t slot[2] = {j, 0};
  std::memcpy(end - kSlotBytes, slot, sizeof slot);
  SetTailCodeField(static_cast<uint8_t>(code | kDumpHasUnknown | (a ? kDumpUnknownHigh : 0) | pending));
}

bool TKxDumpBuffer::TakesUnknown() const {
  const std::size_t k = active_ - 1;
  const uint8_t byte = ChunkCodeByte(k);
  if ((byte & 3u) == Code(TKxDumpBitCode::kFour) || !Pooled(ChunkClass(k))) return false;
  if (!(byte & kDumpHasUnknown)) return true;
  uint32_t second;
  std::memcpy(&second, tail_ + ChunkBytes(k) - kSlotBytes + 4, sizeof second);
  return second == 0;
}

TKxDumpBuffer::TBitSpecials TKxDumpBuffer::BitSpecials(std::size_t k) const {
  TBitSpecials specials;
  const uint8_t byte = ChunkCodeByte(k);
  if (byte & kDumpHasUnknown) {
    uint32_t slot[2];
    std::memcpy(slot, ChunkMemory(k) + ChunkBytes(k) - kSlotBytes, sizeof slot);
    specials.unknown = slot[0];
    specials.unknown_value = byte & kDumpUnknownHigh ? 3u : 2u;
    specials.shift = (byte & kDumpShiftAfter) != 0;
    if (const uint32_t second = slot[1] & ~kDumpSecondFlags) {
      specials.second = second - 1;
      specials.second_value = slot[1] & kDumpSecondHigh ? 3u : 2u;
      specials.second_shift = (slot[1] & kDumpSecondShift) != 0;
    }
  }
  if (byte & kDumpEndsUnknown) {
    specials.end = ChunkRecords(k) - 1;
    specials.end_value = byte & kDumpEndsHigh ? 3u : 2u;
  }
  return specials;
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
      if (tail_used_ >= 2) {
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
      first_mark_ = second_time;
      second_known_ = true;
    }
  }
  tail_ = memory;
  tail_rice_ = next_rice_ == kNoRice ? 0 : next_rice_;
  tail_room_ = RoomFor(0);
  tail_bits_ = 0;
  tail_word_ = 0;
  if (bits) {
    const bool known = (b[0] & 1u) == 0;
    const uint8_t code = known ? next_code_ : Code(TKxDumpBitCode::kFour);
    SetTailCode(static_cast<TKxDumpBitCode>(code));
    TailPut((a[0] & 1u) | (b[0] & 1u) << 1, BitValueBits(code, true));
    tail_expect_ = static_cast<uint8_t>((a[0] & 1u) ^ 1u);
  } else {
    SetTailCodeField(0);
    DumpPutValue(shape_, value, tail_, 0, a, b);
    tail_bits_ = value.bits;
    ReloadTailWord();
  }
  tail_used_ = 1;
  last_mark_ = mark;
  NoteTail();
  return true;
}

bool TKxDumpBuffer::RecodeTail(TKxDumpBitCode code) {
  const uint32_t n = tail_used_;
  const uint8_t c = Code(code);
  // Read every record first: rewriting in place with longer values
  // overtakes records not read yet.
  struct TRecord {
    uint64_t mark;
    uint8_t a, b;
  };
  std::vector<TRecord> records;
  try {
    records.reserve(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  TPlace place = ReadPlace(active_ - 1, 0, 0, 0, true);
  for (uint32_t j = 0;; ++j) {
    uint32_t words[2];
    Planes(place, words);
    records.push_back({place.mark, static_cast<uint8_t>(words[0]), static_cast<uint8_t>(words[1])});
    if (j + 1 == n) break;
    place = ReadPlace(active_ - 1, j + 1, place.next, place.mark, false);
  }
  // The distances keep their codes; the values take the new one's bits.
  uint64_t bits = 0;
  for (uint32_t j = 0; j < n; ++j) {
    if (j > 0) bits += DumpDistanceBits(records[j].mark - records[j - 1].mark, tail_rice_);
    bits += BitValueBits(c, j == 0);
  }
  if (bits > RoomFor(n > 0 ? (n - 1) / kCheckpointRecords : 0)) return false;
  // Known bits keep the chunk's unknown; with both bits a record holds it.
  const uint8_t keep =
      code == TKxDumpBitCode::kFour ? 0 : ChunkCodeByte(active_ - 1) & (kDumpHasUnknown | kDumpUnknownHigh);
  SetTailCode(code);
  if (keep) SetTailCodeField(static_cast<uint8_t>(c | keep));
  tail_bits_ = 0;
  tail_word_ = 0;
  for (uint32_t j = 0; j < n; ++j) {
    if (j > 0) {
      if (j % kCheckpointRecords == 0) PutCheckpoint(j / kCheckpointRecords, tail_bits_, records[j].mark);
      const uint64_t d = records[j].mark - records[j - 1].mark;
      const unsigned length = DumpDistanceBits(d, tail_rice_);
      DumpPutDistance(tail_, tail_bits_, d, tail_rice_);
      tail_bits_ += length;
    }
    const uint32_t value_bits = BitValueBits(c, j == 0);
    DumpPutBits(tail_, tail_bits_, (records[j].a | records[j].b << 1) & ((1u << value_bits) - 1), value_bits);
    tail_bits_ += value_bits;
  }
  ReloadTailWord();
  ++generation_;
  NoteTail();
  return true;
}

bool TKxDumpBuffer::AppendBitAtMark(uint64_t mark, uint32_t a, uint32_t b) {
  const uint32_t words[2] = {a, b};
  if (mark == TKxDumpMarks::kNoMark) return false;
  if (active_ == 0) return OpenChunk(mark, words, words + 1);
  // Checkpoints keep a mark's distance from the chunk's first in 32 bits.
  if (mark - ChunkFirstMark(active_ - 1) > UINT32_MAX || TailEnded()) return OpenChunk(mark, words, words + 1);
  const uint8_t byte = ChunkCodeByte(active_ - 1);
  const uint8_t code = byte & 3u;
  if ((byte & kDumpShiftPending) && !b) {
    // The first value after the chunk's last unknown: toggling goes on
    // from it, the other turn from where the turns before it led or not.
    const uint32_t first = static_cast<uint32_t>(DumpGetBits(tail_, 0, 1));
    unsigned char* slot = tail_ + ChunkBytes(active_ - 1) - kSlotBytes;
    uint32_t second;
    std::memcpy(&second, slot + 4, sizeof second);
    const uint32_t shifts = (byte & kDumpShiftAfter ? 1u : 0u) + (second & kDumpSecondShift ? 1u : 0u);
    const bool shift = ((a ^ first ^ tail_used_ ^ shifts) & 1u) != 0;
    uint8_t updated = static_cast<uint8_t>(byte & ~kDumpShiftPending);
    if (second & ~kDumpSecondFlags) {
      second |= shift ? kDumpSecondShift : 0;
      std::memcpy(slot + 4, &second, sizeof second);
    } else if (shift) {
      updated |= kDumpShiftAfter;
    }
    SetTailCodeField(updated);
    tail_expect_ = static_cast<uint8_t>(a);
  }
  uint8_t need = code;
  // An x or z in a chunk that has no B bits: the chunk's one unknown, or,
  // when it has one, the end of the chunk after a few records. Both are
  // written in the chunk's code; the chunk says the value.
  const bool slot = b && TakesUnknown();
  const bool ends = b && !slot && code != Code(TKxDumpBitCode::kFour) && tail_used_ >= kRecordsBeforeUnknownEnd;
  if (slot || ends) {
    // Nothing to rewrite.
  } else if (b) {
    need = Code(TKxDumpBitCode::kFour);
  } else if (need == Code(TKxDumpBitCode::kToggle) && a != tail_expect_) {
    need = Code(TKxDumpBitCode::kKnown);
  }
  if (need > code && !RecodeTail(static_cast<TKxDumpBitCode>(need)))
    return OpenChunk(mark, words, words + 1);
  const uint32_t j = tail_used_;
  const uint64_t d = mark - last_mark_;
  // The first distance of a chunk without a size to go by sets it.
  if (j == 1 && ChunkRice(active_ - 1) == kNoRice) SetTailRice(static_cast<uint8_t>(DumpRiceFor(d)));
  const uint32_t distance_bits = DumpDistanceBits(d, tail_rice_);
  const bool checkpoint = j % kCheckpointRecords == 0;
  uint32_t room = checkpoint ? RoomFor(j / kCheckpointRecords) : tail_room_;
  // The first unknown's number takes 8 bytes off the room.
  const bool new_slot = slot && !(ChunkCodeByte(active_ - 1) & kDumpHasUnknown);
  if (new_slot) room = room > 8 * kSlotBytes ? room - static_cast<uint32_t>(8 * kSlotBytes) : 0;
  if (static_cast<uint64_t>(tail_bits_) + distance_bits + tail_value_bits_ > room)
    return OpenChunk(mark, words, words + 1);
  if (slot) {
    InstallUnknown(j, a);
    tail_room_ = room;
  }
  if (checkpoint) {
    PutCheckpoint(j / kCheckpointRecords, tail_bits_, mark);
    tail_room_ = room;
  }
  DumpPutDistance(tail_, tail_bits_, d, tail_rice_);
  tail_bits_ += distance_bits;
  DumpPutBits(tail_, tail_bits_, (a | b << 1) & ((1u << tail_value_bits_) - 1), tail_value_bits_);
  tail_bits_ += tail_value_bits_;
  ReloadTailWord();
  tail_expect_ = static_cast<uint8_t>(a ^ 1u);
  NoteOrder(mark);
  last_mark_ = mark;
  ++tail_used_;
  NoteTail();
  if (ends) {
    SetTailCodeField(static_cast<uint8_t>(ChunkCodeByte(active_ - 1) | kDumpEndsUnknown | (a ? kDumpEndsHigh : 0)));
    tail_room_ = 0;
    tail_fast_left_ = 0;
  }
  // The record after a toggling chunk's unknown takes this path.
  if (ChunkCodeByte(active_ - 1) & kDumpShiftPending) tail_fast_left_ = 0;
  return true;
}

bool TKxDumpBuffer::AppendBitSlow(uint64_t mark, unsigned value) {
  // The record of a checkpoint, which the inline path leaves: the
  // checkpoint, then the record as that path writes it.
  const uint32_t n = tail_used_;
  const uint64_t d = mark - last_mark_;
  if (n >= 2 && n % kCheckpointRecords == 0 && d < FastDistance() && !((value ^ tail_expect_) & tail_check_) &&
      mark - ChunkFirstMark(active_ - 1) <= UINT32_MAX && !(ChunkCodeByte(active_ - 1) & kDumpShiftPending)) {
    const uint32_t room = RoomFor(n / kCheckpointRecords);
    const uint32_t pos = tail_bits_;
    if (PutBit(mark, d, value, room)) {
      PutCheckpoint(n / kCheckpointRecords, pos, mark);
      tail_room_ = room;
      tail_fast_left_ = static_cast<uint8_t>(kCheckpointRecords - 1);
      return true;
    }
  }
  return AppendBitAtMark(mark, value & 1u, value >> 1);
}

bool TKxDumpBuffer::AppendAtMark(uint64_t mark, const uint32_t* a, const uint32_t* b) {
  if (shape_.layout == TKxDumpLayout::kBits) return AppendBitAtMark(mark, a[0] & 1u, b[0] & 1u);
  if (mark == TKxDumpMarks::kNoMark) return false;
  if (active_ == 0) return OpenChunk(mark, a, b);
  const uint32_t j = tail_used_;
  // Checkpoints keep a mark's distance from the chunk's first in 32 bits.
  if (mark - ChunkFirstMark(active_ - 1) > UINT32_MAX) return OpenChunk(mark, a, b);
  const uint64_t d = mark - last_mark_;
  if (j == 1 && ChunkRice(active_ - 1) == kNoRice) SetTailRice(static_cast<uint8_t>(DumpRiceFor(d)));
  const TKxDumpValueCode code = DumpMeasureValue(shape_, a, b, false);
  const uint32_t distance_bits = DumpDistanceBits(d, tail_rice_);
  const bool checkpoint = j % kCheckpointRecords == 0;
  const uint32_t room = checkpoint ? RoomFor(j / kCheckpointRecords) : tail_room_;
  if (static_cast<uint64_t>(tail_bits_) + distance_bits + code.bits > room) return OpenChunk(mark, a, b);
  if (checkpoint) {
    PutCheckpoint(j / kCheckpointRecords, tail_bits_, mark);
    tail_room_ = room;
  }
  DumpPutDistance(tail_, tail_bits_, d, tail_rice_);
  tail_bits_ += distance_bits;
  DumpPutValue(shape_, code, tail_, tail_bits_, a, b);
  tail_bits_ += code.bits;
  ReloadTailWord();
  NoteOrder(mark);
  last_mark_ = mark;
  ++tail_used_;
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
  const uint64_t d = mark - last_mark_;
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
  TailPut((code.four ? 1u : 0u) | (code.trimmed ? 2u : 0u), 2);
  uint32_t width = shape_.width;
  if (code.trimmed) {
    const uint32_t top = width - 1;
    const uint64_t fill =
        ((a[top / 32] >> (top % 32)) & 1u) | (code.four ? ((b[top / 32] >> (top % 32)) & 1u) << 1 : 0u);
    TailPut(fill, code.four ? 2 : 1);
    TailPut(code.length, shape_.length_bits);
    width = code.length;
  }
  PutPlaneTo(a, width);
  if (code.four) PutPlaneTo(b, width);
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
  if (marks.Time(mark) < marks.Time(last_mark_)) sorted_ = Count();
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

// ---- Reading -------------------------------------------------------------------

TKxDumpBuffer::TCheckpoint TKxDumpBuffer::Checkpoint(std::size_t k, std::size_t c) const {
  TCheckpoint checkpoint;
  std::memcpy(&checkpoint, ChunkMemory(k) + ChunkBytes(k) - SlotBytes(k) - sizeof checkpoint * c, sizeof checkpoint);
  return checkpoint;
}

TKxDumpBuffer::TPlace TKxDumpBuffer::CheckpointPlace(std::size_t k, std::size_t c) const {
  if (c == 0) return ReadPlace(k, 0, 0, 0, true);
  const TCheckpoint checkpoint = Checkpoint(k, c);
  return ReadPlace(k, c * kCheckpointRecords, checkpoint.pos, ChunkFirstMark(k) + checkpoint.mark_offset,
                   true);
}

TKxDumpBuffer::TPlace TKxDumpBuffer::LocateIn(std::size_t k, std::size_t j) const {
  TPlace place = CheckpointPlace(k, j / kCheckpointRecords);
  while (place.index < j) place = ReadPlace(k, place.index + 1, place.next, place.mark, false);
  return place;
}

std::size_t TKxDumpBuffer::ChunkOf(std::size_t i) const {
  // The last chunk whose first record is at or before i.
  std::size_t lo = 0, hi = active_;
  while (hi - lo > 1) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (ChunkFirst(mid) <= i) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return lo;
}

TKxDumpBuffer::TPlace TKxDumpBuffer::Locate(std::size_t i) const {
  const std::size_t k = ChunkOf(i);
  return LocateIn(k, i - ChunkFirst(k));
}

void TKxDumpBuffer::Advance(TPlace& place) const {
  if (place.index + 1 == ChunkRecords(place.chunk)) {
    place = place.chunk + 1 < active_ ? ReadPlace(place.chunk + 1, 0, 0, 0, true) : End();
    return;
  }
  // A chunk's first record may come as its number alone.
  if (place.index == 0) place = ReadPlace(place.chunk, 0, 0, 0, true);
  place = ReadPlace(place.chunk, place.index + 1, place.next, place.mark, false);
}

void TKxDumpBuffer::Planes(const TPlace& place, uint32_t* words) const {
  // The first chunk in the history object is known to be there without a
  // look at the list.
  const unsigned char* memory = place.chunk == 0 && second_known_ ? inline_ : ChunkMemory(place.chunk);
  if (shape_.layout != TKxDumpLayout::kBits) {
    DumpGetValue(shape_, memory, place.value, false, words);
    return;
  }
  const uint8_t byte = ChunkCodeByte(place.chunk);
  const uint8_t code = byte & 3u;
  if (code == Code(TKxDumpBitCode::kFour)) {
    const uint64_t bits = DumpGetBits(memory, place.value, 2);
    words[0] = static_cast<uint32_t>(bits & 1u);
    words[1] = static_cast<uint32_t>(bits >> 1);
    return;
  }
  unsigned value;
  if (!(byte & (kDumpHasUnknown | kDumpEndsUnknown))) {
    // The first record's A bit opens the chunk's stream; toggling values
    // after it take turns.
    value = code == Code(TKxDumpBitCode::kToggle)
                ? static_cast<unsigned>(DumpGetBits(memory, 0, 1) ^ (place.index & 1))
                : static_cast<unsigned>(DumpGetBits(memory, place.value, 1));
  } else {
    const TBitSpecials specials = BitSpecials(place.chunk);
    if (code == Code(TKxDumpBitCode::kToggle)) {
      value = ToggleValue(specials, static_cast<unsigned>(DumpGetBits(memory, 0, 1)), place.index);
    } else if (const unsigned said = specials.Said(place.index)) {
      value = said;
    } else {
      value = static_cast<unsigned>(DumpGetBits(memory, place.value, 1));
    }
  }
  words[0] = value & 1u;
  words[1] = value >> 1;
}

void TKxDumpBuffer::LastPlanes(uint32_t* words) const {
  Planes(LocateIn(active_ - 1, tail_used_ - 1u), words);
}

uint64_t TKxDumpBuffer::ChunkLastTime(std::size_t k) const { return Time(LocateIn(k, ChunkRecords(k) - 1)); }

template <class TRecord>
std::size_t TKxDumpBuffer::ReadEach(TPlace& place, std::size_t max, TRecord record) const {
  if (place.chunk >= active_ || max == 0) return 0;
  const std::size_t records = ChunkRecords(place.chunk);
  if (place.index >= records) return 0;
  const std::size_t n = std::min(max, records - place.index);
  const unsigned char* memory = ChunkMemory(place.chunk);
  const unsigned rice = ChunkRice(place.chunk);
  if (place.index == 0) place = ReadPlace(place.chunk, 0, 0, 0, true);
  // The lengths of the values, known without a look where the layout or
  // the chunk's code fixes them.
  const auto run = [&](auto length) {
    for (std::size_t j = 0;; ++j) {
      record(place, j);
      if (j + 1 == n) break;
      uint64_t d = 0;
      const uint32_t value = place.next + DumpGetDistance(memory, place.next, rice, d);
      place = TPlace{place.chunk, place.index + 1, place.mark + d, value, value + length(value)};
    }
  };
  switch (shape_.layout) {
    case TKxDumpLayout::kLogic:
      run([this, memory](uint32_t at) { return DumpLogicLength(shape_, memory, at); });
      break;
    case TKxDumpLayout::kBits: {
      const uint32_t bits = ChunkCode(place.chunk);  // after the first record: toggle 0, known 1, four 2
      run([bits](uint32_t) { return bits; });
      break;
    }
    default: {
      const uint32_t bits = DumpValueLength(shape_, memory, 0, false);
      run([bits](uint32_t) { return bits; });
      break;
    }
  }
  Advance(place);
  return n;
}

template <class TMark>
std::size_t TKxDumpBuffer::ReadPlanes(TPlace& place, std::size_t max, uint32_t* words, TMark mark) const {
  const std::size_t stride = Stride();
  if (shape_.layout == TKxDumpLayout::kBits && place.chunk < active_) {
    // Single bits by their chunk's code, without a look at the code for each.
    const unsigned char* memory = ChunkMemory(place.chunk);
    // The records whose values the chunk says, if any.
    const TBitSpecials specials = BitSpecials(place.chunk);
    switch (static_cast<TKxDumpBitCode>(ChunkCode(place.chunk))) {
      case TKxDumpBitCode::kToggle: {
        const unsigned first = static_cast<unsigned>(DumpGetBits(memory, 0, 1));
        // Most chunks say no value of their own: the turns alone.
        if (specials.unknown == kNoRecord && specials.end == kNoRecord) {
          return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
            mark(j, at.mark);
            words[2 * j] = first ^ static_cast<uint32_t>(at.index & 1);
            words[2 * j + 1] = 0;
          });
        }
        return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
          mark(j, at.mark);
          const unsigned value = ToggleValue(specials, first, at.index);
          words[2 * j] = value & 1u;
          words[2 * j + 1] = value >> 1;
        });
      }
      case TKxDumpBitCode::kKnown:
        if (specials.unknown == kNoRecord && specials.end == kNoRecord) {
          return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
            mark(j, at.mark);
            words[2 * j] = static_cast<uint32_t>(DumpGetBits(memory, at.value, 1));
            words[2 * j + 1] = 0;
          });
        }
        return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
          mark(j, at.mark);
          const unsigned said = specials.Said(at.index);
          const unsigned value = said ? said : static_cast<unsigned>(DumpGetBits(memory, at.value, 1));
          words[2 * j] = value & 1u;
          words[2 * j + 1] = value >> 1;
        });
      case TKxDumpBitCode::kFour:
        break;
    }
  }
  if (shape_.layout == TKxDumpLayout::kReal && place.chunk < active_) {
    const unsigned char* memory = ChunkMemory(place.chunk);
    return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
      mark(j, at.mark);
      const uint64_t bits = DumpGetWide(memory, at.value, 64);
      words[2 * j] = static_cast<uint32_t>(bits);
      words[2 * j + 1] = static_cast<uint32_t>(bits >> 32);
    });
  }
  return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
    mark(j, at.mark);
    Planes(at, words + j * stride);
  });
}

std::size_t TKxDumpBuffer::ReadRun(TPlace& place, std::size_t max, uint64_t* times, uint32_t* words) const {
  const TKxDumpMarks& marks = store_->marks;
  return ReadPlanes(place, max, words, [&](std::size_t j, uint64_t mark) { times[j] = marks.Time(mark); });
}

std::size_t TKxDumpBuffer::ReadRunMarks(TPlace& place, std::size_t max, uint64_t* marks, uint32_t* words) const {
  return ReadPlanes(place, max, words, [marks](std::size_t j, uint64_t mark) { marks[j] = mark; });
}

std::size_t TKxDumpBuffer::ReadRunUnknown(TPlace& place, std::size_t max, uint64_t* marks,
                                          uint8_t* unknown) const {
  if (place.chunk >= active_) return 0;
  const unsigned char* memory = ChunkMemory(place.chunk);
  const uint8_t bit_code = ChunkCode(place.chunk);
  std::vector<uint32_t> words;
  // Whether the record's planes hold an x: read only for a value that
  // carries its B plane.
  const auto has_x = [&](const TPlace& at) {
    if (words.empty()) words.resize(Stride());
    Planes(at, words.data());
    const std::size_t nw = PlaneWords();
    for (std::size_t w = 0; w < nw; ++w) {
      if (words[nw + w] & ~words[w]) return true;
    }
    return false;
  };
  const auto each = [&](auto x_of) {
    return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
      marks[j] = at.mark;
      unknown[j] = x_of(at);
    });
  };
  switch (shape_.layout) {
    case TKxDumpLayout::kBits: {
      if (bit_code == Code(TKxDumpBitCode::kFour))
        return each([memory](const TPlace& at) { return DumpGetBits(memory, at.value, 2) == 2; });
      // Only the records whose values the chunk says may be x.
      const TBitSpecials specials = BitSpecials(place.chunk);
      if (specials.unknown == kNoRecord && specials.end == kNoRecord) return each([](const TPlace&) { return false; });
      return each([specials](const TPlace& at) { return specials.Said(at.index) == 2; });
    }
    case TKxDumpLayout::kLogic:
      return each([&](const TPlace& at) { return (DumpPeekBits(memory, at.value) & 1u) && has_x(at); });
    case TKxDumpLayout::kReal:
      return each([](const TPlace&) { return false; });
    case TKxDumpLayout::kStrength:
      break;
  }
  return each(has_x);
}

double TKxDumpBuffer::Real(std::size_t i) const {
  uint32_t words[2] = {0, 0};
  if (shape_.layout == TKxDumpLayout::kReal) Planes(i, words);
  double value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

// ---- Lookups --------------------------------------------------------------------

TKxDumpBuffer::TPlace TKxDumpBuffer::ChunkLowerBound(std::size_t k, std::size_t n, uint64_t t, TPlace& prev,
                                                     const TPlace* from) const {
  const TKxDumpMarks& marks = store_->marks;
  // A chunk of one record, as a history's unknown start that stands alone
  // before a change far later: that record lies before t, and the answer
  // is the place after it.
  if (!from && n == 1 && ChunkFirstTime(k) < t) {
    prev = ReadPlace(k, 0, 0, 0, true);
    if (ChunkRecords(k) > 1) return ReadPlace(k, 1, prev.next, prev.mark, false);
    // The next chunk's first record by its number alone: its time is in
    // the chunk list, and its chunk is read only if it is read.
    return k + 1 < active_ ? TPlace{k + 1, 0, ChunkFirstMark(k + 1), 0, 0} : End();
  }
  // In a table in time order a mark lies before t exactly when it lies
  // below the first mark at or after t, which is searched among the
  // chunk's marks once; the checkpoints and records then compare marks.
  // Else each time is compared.
  if (!marks.Ordered()) {
    return LowerBoundBy(
        k, n, [&marks, t](uint64_t mark) { return marks.Time(mark) < t; }, TKxDumpMarks::kNoMark, prev, from);
  }
  const uint64_t from_mark = from && from->index > 0 ? from->mark : ChunkFirstMark(k);
  const uint64_t to_mark = (k + 1 < active_ ? ChunkFirstMark(k + 1) : last_mark_) + 1;
  // A chunk whose records lie far apart in the table, as a signal's
  // unknown start and its first change much later: the first record after
  // the one t follows is looked at by its time first, which spares the
  // search of the marks between them.
  if (!from && n >= 2 && to_mark - from_mark > kSparseMarks * n && ChunkFirstTime(k) < t) {
    const TPlace first = ReadPlace(k, 0, 0, 0, true);
    const TPlace second = ReadPlace(k, 1, first.next, first.mark, false);
    if (marks.Time(second.mark) >= t) {
      prev = first;
      return second;
    }
  }
  // Between the chunk's first time and the next chunk's, which a search
  // from the chunks knows to lie before t and not.
  const bool between = (!from || from->index == 0) && k + 1 < active_ && ChunkFirstTime(k) < t &&
                       ChunkFirstTime(k + 1) >= t;
  const uint64_t bound = between ? marks.LowerBoundBetween(t, from_mark, ChunkFirstTime(k), to_mark - 1,
                                                           ChunkFirstTime(k + 1))
                                 : marks.LowerBoundIn(t, from_mark, to_mark);
  return LowerBoundBy(k, n, [bound](uint64_t mark) { return mark < bound; }, bound, prev, from);
}

TKxDumpBuffer::TPlace TKxDumpBuffer::SeekMarkInChunk(const TPlace& from, uint64_t bound, TPlace& prev) const {
  return LowerBoundBy(
      from.chunk, ChunkRecords(from.chunk), [bound](uint64_t mark) { return mark < bound; }, bound, prev, &from);
}

template <class TBefore>
TKxDumpBuffer::TPlace TKxDumpBuffer::LowerBoundBy(std::size_t k, std::size_t n, TBefore before, uint64_t bound,
                                                  TPlace& prev, const TPlace* from) const {
  const uint64_t first_mark = ChunkFirstMark(k);
  // The records from a place on, up to `limit` of the chunk, their values'
  // lengths known without a look where the layout or the chunk's code
  // fixes them.
  const auto scan = [&](const TPlace& place, std::size_t limit) {
    switch (shape_.layout) {
      case TKxDumpLayout::kLogic:
        return ScanTo(place, limit, before, prev,
                      [this](uint64_t head) { return DumpLogicLengthOf(shape_, head); });
      case TKxDumpLayout::kBits: {
        const uint32_t bits = ChunkCode(k);  // after the first record: toggle 0, known 1, four 2
        // A clock's records: whole words of them at a time first.
        const TPlace start = bits == 0 && ChunkRice(k) == 0 && bound != TKxDumpMarks::kNoMark
                                 ? SkipUnitRun(place, limit, bound)
                                 : place;
        return ScanTo(start, limit, before, prev, [bits](uint64_t) { return bits; });
      }
      default: {
        const uint32_t bits = DumpValueLength(shape_, ChunkMemory(k), 0, false);
        return ScanTo(place, limit, before, prev, [bits](uint64_t) { return bits; });
      }
    }
  };
  // From a place given the answer is near as a rule: the next few records
  // are read before any checkpoint.
  TPlace near;
  if (from && from->index > 0 && before(from->mark)) {
    const std::size_t limit = std::min(n, from->index + 1 + kNearRecords);
    near = scan(*from, limit);
    if (limit == n || near.chunk != k || !before(near.mark)) return near;
    from = &near;
  }
  const auto checkpoint_mark = [&](std::size_t c) { return first_mark + Checkpoint(k, c).mark_offset; };
  const std::size_t from_checkpoint = from ? from->index / kCheckpointRecords : 0;
  // The last checkpoint among the n records that lies before t. From a
  // place given, steps of doubling length find the stretch to bisect.
  const std::size_t checkpoints = n ? (n - 1) / kCheckpointRecords : 0;
  std::size_t lo = from_checkpoint + 1, hi = std::max(checkpoints + 1, lo);
  if (from) {
    for (std::size_t step = 1; lo < hi; step *= 2) {
      const std::size_t probe = std::min(hi, lo + step) - 1;
      if (!before(checkpoint_mark(probe))) {
        hi = probe;
        break;
      }
      lo = probe + 1;
    }
  }
  if (bound != TKxDumpMarks::kNoMark && !from) {
    // The checkpoints' marks are numbers that ascend about evenly: guessed,
    // between the chunk's first mark and the one past its last, which are
    // known without reading the checkpoints at either end.
    const uint64_t past = (k + 1 < active_ ? ChunkFirstMark(k + 1) : last_mark_) + 1;
    if (bound <= first_mark) {
      lo = hi = 1;
    } else if (bound >= past) {
      lo = hi = checkpoints + 1;
    } else {
      lo = hi = FirstNotBefore(0, first_mark, checkpoints + 1, past, bound, checkpoint_mark);
    }
  } else if (bound != TKxDumpMarks::kNoMark) {
    lo = hi = GuidedLowerBound(lo, hi, bound, checkpoint_mark);
  }
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (before(checkpoint_mark(mid))) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  // From the place given when no later checkpoint lies before t.
  const TPlace place =
      from && lo - 1 == from_checkpoint && from->index > 0 ? *from : CheckpointPlace(k, lo - 1);
  if (!before(place.mark)) return place;
  return scan(place, n);
}

TKxDumpBuffer::TPlace TKxDumpBuffer::SkipUnitRun(const TPlace& place, std::size_t n, uint64_t bound) const {
  // Each record is its distance in unary, d ones and a zero, and no value
  // bits: in 56 bits of the stream the zeros count the records that end
  // there and the ones add up their distances. Runs of 8 ones or more (a
  // long distance, perhaps escaped) are left to the record by record scan,
  // and so is the word in which a mark reaches the bound.
  constexpr uint64_t kField = (uint64_t{1} << kDumpMaxField) - 1;
  const unsigned char* memory = ChunkMemory(place.chunk);
  TPlace at = place;
  while (at.index + 2 < n) {
    const uint64_t bits = DumpPeekBits(memory, at.next) & kField;
    const uint64_t zeros = ~bits & kField;
    if (!zeros) break;
    const unsigned length = 64 - static_cast<unsigned>(__builtin_clzll(zeros));
    uint64_t run = bits & (bits >> 1);
    run &= run >> 2;
    run &= run >> 4;
    if (run & ((uint64_t{1} << length) - 1)) break;
    const unsigned records = static_cast<unsigned>(__builtin_popcountll(zeros));
    const unsigned ones = length - records;
    if (at.index + records + 1 >= n || at.mark + ones >= bound) break;
    at.index += records;
    at.mark += ones;
    at.next += length;
    at.value = at.next;
  }
  return at;
}

template <class TBefore, class TLength>
TKxDumpBuffer::TPlace TKxDumpBuffer::ScanTo(const TPlace& place, std::size_t n, TBefore before, TPlace& prev,
                                            TLength length) const {
  const std::size_t k = place.chunk;
  const unsigned char* memory = ChunkMemory(k);
  const unsigned rice = ChunkRice(k);
  std::size_t index = place.index;
  uint64_t mark = place.mark;
  uint32_t at = place.index == 0 ? 0 : place.value;  // the value of the record at index
  uint32_t next = place.next;
  for (;;) {
    if (index + 1 == n) {
      // All n lie before t: the place past them.
      prev = TPlace{k, index, mark, at, next};
      if (n < ChunkRecords(k)) return ReadPlace(k, n, next, mark, false);
      return k + 1 < active_ ? ReadPlace(k + 1, 0, 0, 0, true) : End();
    }
    // The distance and the head of the value from one read of the stream
    // where they fit it, as they nearly always do.
    const uint64_t bits = DumpPeekBits(memory, next);
    uint64_t d = 0;
    const unsigned unary = static_cast<unsigned>(__builtin_ctzll(~bits | uint64_t{1} << kDumpUnaryLimit));
    unsigned code = unary + 1 + rice;
    if (unary < kDumpUnaryLimit && code + kHeadBits <= kDumpMaxField) {
      d = uint64_t{unary} << rice | ((bits >> (unary + 1)) & ((uint64_t{1} << rice) - 1));
    } else {
      code = DumpGetDistance(memory, next, rice, d);
    }
    const uint32_t value = next + code;
    const uint64_t head = code + kHeadBits <= kDumpMaxField ? bits >> code : DumpPeekBits(memory, value);
    const uint32_t following = value + length(head);
    if (!before(mark + d)) {
      prev = TPlace{k, index, mark, at, next};
      return TPlace{k, index + 1, mark + d, value, following};
    }
    ++index;
    mark += d;
    at = value;
    next = following;
  }
}

std::size_t TKxDumpBuffer::OrderedLowerBound(uint64_t t, TPlace& place, TPlace& prev) const {
  place = {};
  // A history in time order throughout needs neither its count nor the
  // chunk of its run's end, which are reads of the chunk list's far end.
  const bool all = sorted_ == kAllOrdered;
  if (active_ == 0 || (!all && sorted_ == 0)) return 0;
  // The ordered run covers chunks 0 .. last, the last one perhaps in part;
  // their first times are in order. The first chunk that starts at or after
  // t bounds the answer; the chunk before it holds it unless all of that
  // chunk's ordered records lie before t. A time not after the first
  // record's, as a view that starts before a signal's first change asks
  // for, needs no search of the chunks; the others guess by the chunks'
  // first times, which run about evenly.
  const std::size_t last = all ? active_ - 1 : ChunkOf(sorted_ - 1);
  // The second chunk is asked first, beside the first in the list: a
  // history whose unknown start stands long before its first change keeps
  // that record alone in its first chunk, and times between are asked for
  // often.
  std::size_t lo = 0;
  if (first_time_ < t) {
    const auto first_time = [this](std::size_t k) { return ChunkFirstTime(k); };
    if (last == 0) {
      lo = 1;
    } else if (const uint64_t second = ChunkFirstTime(1); second >= t) {
      lo = 1;
    } else {
      const uint64_t end = ChunkFirstTime(last);
      lo = end < t ? last + 1 : FirstNotBefore(1, second, last, end, t, first_time);
    }
  }
  if (lo == 0) {
    place = ReadPlace(0, 0, 0, 0, true);
    return 0;
  }
  const std::size_t k = lo - 1;
  const std::size_t first = ChunkFirst(k);
  const std::size_t n = all ? ChunkRecords(k) : std::min(ChunkRecords(k), sorted_ - first);
  place = ChunkLowerBound(k, n, t, prev);
  // A place past the run's records of chunk k counts on from there.
  if (place.chunk == k) return first + place.index;
  return first + n;
}

std::size_t TKxDumpBuffer::RecordAt(uint64_t t, TPlace* found) const {
  // A walk from the first record stops at once when that one lies after t
  // (asked before anything that reads past the history object).
  if (active_ == 0 || first_time_ > t) return kNoRecord;
  // Before the second record the first is in force, whatever comes after.
  if (second_known_ && t < first_mark_ && shape_.layout != TKxDumpLayout::kBits) {
    if (found) *found = TPlace{};
    return 0;
  }
  TPlace place, prev;
  const std::size_t j = OrderedLowerBound(t, place, prev);
  // A record of the ordered run not before t: in a history in order
  // throughout, any record the place names.
  const bool all = sorted_ == kAllOrdered;
  if (all ? place.chunk < active_ : j < sorted_) {
    if (Time(place) == t) {
      if (found) *found = place;
      return j;
    }
    if (j == 0) return kNoRecord;
    if (found) *found = prev;
    return j - 1;
  }
  // Every ordered record lies before t; the walk goes on through the rest.
  const std::size_t n = Count();
  const std::size_t sorted = Sorted();
  std::size_t candidate = sorted > 0 ? sorted - 1 : kNoRecord;
  TPlace candidate_place = prev;
  for (std::size_t i = sorted; i < n; ++i, Advance(place)) {
    const uint64_t ti = Time(place);
    if (ti > t) break;
    candidate = i;
    candidate_place = place;
    if (ti == t) break;
  }
  if (found && candidate != kNoRecord) *found = candidate_place;
  return candidate;
}

std::size_t TKxDumpBuffer::NearestTo(uint64_t t, TPlace* found) const {
  uint64_t time = 0;
  return NearestFound(t, found, time);
}

std::size_t TKxDumpBuffer::NearestTime(uint64_t t, uint64_t& time) const { return NearestFound(t, nullptr, time); }

std::size_t TKxDumpBuffer::NearestFound(uint64_t t, TPlace* found, uint64_t& time) const {
  if (active_ == 0) return kNoRecord;
  // Before the first record of an ordered run of two or more, the first
  // is the nearer one of any two around t; the history object knows it.
  if (first_time_ == t || (first_time_ > t && OrderedPastFirst())) {
    if (found) *found = ReadPlace(0, 0, 0, 0, true);
    time = first_time_;
    return 0;
  }
  // Between the first record and the second, the nearer of the two (the
  // earlier on a tie), when only the time is asked for.
  if (!found && second_known_ && first_time_ < t && t < first_mark_ && OrderedPastFirst()) {
    const bool first = t - first_time_ <= first_mark_ - t;
    time = first ? first_time_ : first_mark_;
    return first ? 0 : 1;
  }
  // The walk compares each later record with its predecessor; in the
  // ordered run the first record not before t is where it decides.
  TPlace place, prev;
  std::size_t i = OrderedPastFirst() ? OrderedLowerBound(t, place, prev) : 0;
  if (i > 0 && sorted_ == kAllOrdered && place.chunk < active_) {
    // A record not before t, after one before it, in a history in order
    // throughout: one of the two, without the count.
    const uint64_t ti = Time(place);
    const uint64_t before = Time(prev);
    const bool later = ti == t || Distance(ti, t) < Distance(before, t);
    if (found) *found = later ? place : prev;
    time = later ? ti : before;
    return later ? i : i - 1;
  }
  const std::size_t n = Count();
  if (i == 0) {
    i = 1;
    prev = ReadPlace(0, 0, 0, 0, true);
    place = prev;
    Advance(place);
  }
  for (; i < n; ++i) {
    const uint64_t ti = Time(place);
    if (ti == t) {
      time = ti;
      break;
    }
    if (ti > t) {
      // The earlier record on a tie.
      const uint64_t before = Time(prev);
      if (!(Distance(ti, t) < Distance(before, t))) {
        place = prev;
        --i;
        time = before;
      } else {
        time = ti;
      }
      break;
    }
    prev = place;
    Advance(place);
  }
  if (i >= n) {
    i = n - 1;
    time = store_->marks.Time(last_mark_);
    if (found) place = LocateIn(active_ - 1, tail_used_ - 1u);
  }
  if (found) *found = place;
  return i;
}

std::size_t TKxDumpBuffer::WalkStart(uint64_t t, TPlace* found) const {
  const std::size_t n = Count();
  if (n == 0) return kNoRecord;
  TPlace place, prev;
  std::size_t i = OrderedLowerBound(t, place, prev);
  if (i == Sorted()) {
    while (i < n && Time(place) < t) {
      prev = place;
      ++i;
      Advance(place);
    }
  }
  if (i == 0) {
    if (found) *found = ReadPlace(0, 0, 0, 0, true);
    return 0;
  }
  if (found) *found = prev;
  return i - 1;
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
  last_mark_ = 0;
  active_ = 0;
  tail_ = nullptr;
  tail_bits_ = 0;
  tail_word_ = 0;
  tail_used_ = 0;
  tail_room_ = 0;
  tail_rice_ = 0;
  tail_value_bits_ = 2;
  tail_value_mask_ = 3;
  tail_check_ = 0;
  tail_expect_ = 1;
  next_code_ = 0;
  tail_fast_left_ = 0;
  tail_fast_unary_ = 0;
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
