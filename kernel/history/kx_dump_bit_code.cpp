// The single-bit codes of a chunk: its code, the x or z it says among its
// records or at its end, and the rewriting of the open chunk in a wider code.
#include <cstring>
#include <new>
#include <vector>

#include "kernel/history/kx_dump_bit_code.h"
#include "kernel/history/kx_dump_buffer.h"

namespace Kelvox {

// Switches the open chunk's single-bit code and keeps the few x or z that its stream doesn't spell
// out. An append asks TakesUnknown first, then has InstallUnknown put the record's number in the
// slot before writing the record itself. When the code is too narrow for a new value, RecodeTail
// rewrites the chunk. BitSpecials turns the code byte and slot back into record numbers and
// values. They share tail_ and the code byte, whose flags also decide where checkpoints lie.
void TKxDumpBuffer::SetTailCode(TKxDumpBitCode code) {
  const uint8_t c = DumpCodeByte(code);
  SetTailCodeField(c);
  tail_.value_bits = static_cast<uint8_t>(DumpBitValueBits(c, false));
  tail_.value_mask = static_cast<uint8_t>((1u << tail_.value_bits) - 1);
  // Masks value ^ expect on the quick append: with kToggle either bit may differ, with kKnown only
  // a B bit matters.
  tail_.check = code == TKxDumpBitCode::kToggle ? 3 : code == TKxDumpBitCode::kKnown ? 2 : 0;
}

// Needs j >= 1 and room already checked for a new slot, since the checkpoints move down into free
// space.
void TKxDumpBuffer::InstallUnknown(uint32_t j, uint32_t a) {
  const std::size_t k = active_ - 1;
  const uint8_t byte = ChunkCodeByte(k);
  const uint8_t code = byte & 3u;
  const uint8_t pending = code == DumpCodeByte(TKxDumpBitCode::kToggle) ? kDumpShiftPending : 0;
  unsigned char* end = tail_.memory + ChunkBytes(k);
  if (byte & kDumpHasUnknown) {
    const uint32_t second = (j + 1) | (a ? kDumpSecondHigh : 0);
    std::memcpy(end - kSlotBytes + 4, &second, sizeof second);
    SetTailCodeField(static_cast<uint8_t>(byte | pending));
    return;
  }
  // Counts checkpoints of records before j only; if j is due one itself, the caller writes it
  // afterwards, below the slot.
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
  if ((byte & 3u) == DumpCodeByte(TKxDumpBitCode::kFour) || !Pooled(ChunkClass(k))) return false;
  if (!(byte & kDumpHasUnknown)) return true;
  uint32_t second;
  std::memcpy(&second, tail_.memory + ChunkBytes(k) - kSlotBytes + 4, sizeof second);
  // Numbers are stored plus one, so zero means the second place is free.
  return second == 0;
}

TKxDumpBuffer::TBitSpecials TKxDumpBuffer::BitSpecials(std::size_t k) const {
  TBitSpecials specials;
  const uint8_t byte = ChunkCodeByte(k);
  if (byte & kDumpHasUnknown) {
    uint32_t slot[2];
    std::memcpy(slot, ChunkMemory(k) + ChunkBytes(k) - kSlotBytes, sizeof slot);
    specials.unknown = slot[0];
    specials.unknown_value = byte & kDumpUnknownHigh ? kBitZ : kBitX;
    specials.shift = (byte & kDumpShiftAfter) != 0;
    if (const uint32_t second = slot[1] & ~kDumpSecondFlags) {
      // A second word of 0x80000006 gives record 5, as z.
      specials.second = second - 1;
      specials.second_value = slot[1] & kDumpSecondHigh ? kBitZ : kBitX;
      specials.second_shift = (slot[1] & kDumpSecondShift) != 0;
    }
  }
  if (byte & kDumpEndsUnknown) {
    specials.end = ChunkRecords(k) - 1;
    specials.end_value = byte & kDumpEndsHigh ? kBitZ : kBitX;
  }
  return specials;
}

// On false the chunk is untouched, and the append opens a new chunk instead.
bool TKxDumpBuffer::RecodeTail(TKxDumpBitCode code) {
  const uint32_t n = tail_.used;
  const uint8_t c = DumpCodeByte(code);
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
    // Stops before reading past the last record; n must be at least 1.
    if (j + 1 == n) break;
    place = ReadPlace(active_ - 1, j + 1, place.next, place.mark, false);
  }
  // The distances keep their codes; the values take the new one's bits.
  uint64_t bits = 0;
  for (uint32_t j = 0; j < n; ++j) {
    if (j > 0) bits += DumpDistanceBits(records[j].mark - records[j - 1].mark, tail_.rice);
    // Values 0 1 0 one mark apart at Rice parameter 0 grow from 1+2+2 bits in kToggle to 2+4+4 in
    // kFour.
    bits += DumpBitValueBits(c, j == 0);
  }
  if (bits > RoomFor(n > 0 ? (n - 1) / kCheckpointRecords : 0)) return false;
  // Known bits keep the chunk's unknown; with both bits a record holds it.
  const uint8_t keep =
      code == TKxDumpBitCode::kFour ? 0 : ChunkCodeByte(active_ - 1) & (kDumpHasUnknown | kDumpUnknownHigh);
  SetTailCode(code);
  // SetTailCode cleared the flags, and PutCheckpoint below needs kDumpHasUnknown back to stay
  // clear of the slot. The shift flags can go, as known values are now stored.
  if (keep) SetTailCodeField(static_cast<uint8_t>(c | keep));
  tail_.bits = 0;
  tail_.word = 0;
  for (uint32_t j = 0; j < n; ++j) {
    if (j > 0) {
      if (j % kCheckpointRecords == 0) PutCheckpoint(j / kCheckpointRecords, tail_.bits, records[j].mark);
      const uint64_t d = records[j].mark - records[j - 1].mark;
      const unsigned length = DumpDistanceBits(d, tail_.rice);
      DumpPutDistance(tail_.memory, tail_.bits, d, tail_.rice);
      tail_.bits += length;
    }
    const uint32_t value_bits = DumpBitValueBits(c, j == 0);
    // The mask drops the B bit of a kept unknown in kKnown, which DumpPutBits would otherwise
    // spill into the next field.
    DumpPutBits(tail_.memory, tail_.bits, (records[j].a | records[j].b << 1) & ((1u << value_bits) - 1), value_bits);
    tail_.bits += value_bits;
  }
  // The records went straight to memory, so the partial last word must be read back.
  ReloadTailWord();
  // Bit positions taken before the rewrite no longer match the stream.
  ++generation_;
  NoteTail();
  return true;
}

}  // namespace Kelvox
