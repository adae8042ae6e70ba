// Reading a history: places of records, walks in runs, a record's planes.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kernel/history/kx_dump_bit_code.h"
#include "kernel/history/kx_dump_buffer.h"

namespace Kelvox {

// Finds records in a history kept as chunks of packed bits, and decodes their marks and values. A
// place carries a chunk, an index in it, the mark summed so far, the bit offset of the value and
// the bit offset where the next record begins. A lookup picks the chunk by binary search, starts
// at a checkpoint and steps forward. The run readers go through ReadEach, or repeat its loop for
// narrow values; each call stays inside one chunk and leaves the place on the record after the
// run, so callers repeat until they get zero.
TKxDumpBuffer::TPlace TKxDumpBuffer::LocateIn(std::size_t k, std::size_t j) const {
  TPlace place = CheckpointPlace(k, j / kCheckpointRecords);
  while (place.index < j) place = ReadPlace(k, place.index + 1, place.next, place.mark, false);
  return place;
}

std::size_t TKxDumpBuffer::ChunkOf(std::size_t i) const {
  // The last chunk whose first record is at or before i.
  std::size_t lo = 0, hi = active_;
  // Chunk lo starts at or before i, and hi is either active_ or a chunk that starts after i. With
  // first records 0, 10 and 25 and i = 12, mid 1 moves lo to 1, mid 2 moves hi to 2, and 1 is
  // returned. With one chunk or none the loop is skipped and 0 comes back.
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

// Turns a number counted over the whole history into one counted within its chunk. The number must
// be that of an existing record, since nothing here checks it against the end.
TKxDumpBuffer::TPlace TKxDumpBuffer::Locate(std::size_t i) const {
  const std::size_t k = ChunkOf(i);
  return LocateIn(k, i - ChunkFirst(k));
}

void TKxDumpBuffer::Advance(TPlace& place) const {
  // Offsets and marks do not carry over between chunks, so the next chunk's first record is read
  // from zeros. After the last active chunk the place becomes End().
  if (place.index + 1 == ChunkRecords(place.chunk)) {
    place = place.chunk + 1 < active_ ? ReadPlace(place.chunk + 1, 0, 0, 0, true) : End();
    return;
  }
  // A chunk's first record may come as its number alone.
  if (place.index == 0) place = ReadPlace(place.chunk, 0, 0, 0, true);
  place = ReadPlace(place.chunk, place.index + 1, place.next, place.mark, false);
}

// Writes the A plane first and the B plane after it. For single bits that is one word each, so
// words needs room for two; other layouts need Stride() words.
void TKxDumpBuffer::Planes(const TPlace& place, uint32_t* words) const {
  // The first chunk in the history object is known to be there without a
  // look at the list.
  const unsigned char* memory = place.chunk == 0 && second_known_ ? inline_ : ChunkMemory(place.chunk);
  if (shape_.layout != TKxDumpLayout::kBits) {
    DumpGetValue(shape_, memory, place.value, false, words);
    return;
  }
  // The low two bits are the chunk's code; the flags tested below share the same byte.
  const uint8_t byte = ChunkCodeByte(place.chunk);
  const uint8_t code = byte & 3u;
  if (code == DumpCodeByte(TKxDumpBitCode::kFour)) {
    // Bit 0 is A and bit 1 is B, so stored bits 10 give A = 0 and B = 1, an x.
    const uint64_t bits = DumpGetBits(memory, place.value, 2);
    words[0] = static_cast<uint32_t>(bits & 1u);
    words[1] = static_cast<uint32_t>(bits >> 1);
    return;
  }
  // Gathers A in bit 0 and B in bit 1, to be split at the end. In a toggling chunk that opens with
  // 1, record 3 gives 1 ^ 1 = 0, without its place in the stream being used.
  unsigned value;
  if (!(byte & (kDumpHasUnknown | kDumpEndsUnknown))) {
    // The first record's A bit opens the chunk's stream; toggling values
    // after it take turns.
    value = code == DumpCodeByte(TKxDumpBitCode::kToggle)
                ? static_cast<unsigned>(DumpGetBits(memory, 0, 1) ^ (place.index & 1))
                : static_cast<unsigned>(DumpGetBits(memory, place.value, 1));
  } else {
    const TBitSpecials specials = BitSpecials(place.chunk);
    if (code == DumpCodeByte(TKxDumpBitCode::kToggle)) {
      value = ToggleValue(specials, static_cast<unsigned>(DumpGetBits(memory, 0, 1)), place.index);
    } else if (const unsigned said = specials.Said(place.index)) {
      // Zero from Said means the chunk says nothing about this record, and the stream holds its
      // value.
      value = said;
    } else {
      value = static_cast<unsigned>(DumpGetBits(memory, place.value, 1));
    }
  }
  words[0] = value & 1u;
  words[1] = value >> 1;
}

// Needs at least one active chunk with a record in its tail, as both subtractions would wrap at
// zero.
void TKxDumpBuffer::LastPlanes(uint32_t* words) const {
  Planes(LocateIn(active_ - 1, tail_.used - 1u), words);
}

uint64_t TKxDumpBuffer::ChunkLastTime(std::size_t k) const { return Time(LocateIn(k, ChunkRecords(k) - 1)); }

// Calls record(place, j) for up to max records of the current chunk and returns how many it gave.
// Zero means the end, an index past the chunk's records, or max = 0.
template <class TRecord>
std::size_t TKxDumpBuffer::ReadEach(TPlace& place, std::size_t max, TRecord record) const {
  if (place.chunk >= active_ || max == 0) return 0;
  const std::size_t records = ChunkRecords(place.chunk);
  if (place.index >= records) return 0;
  // At index 7 of a chunk of 10 records, max = 8 yields 3; the next call goes on in the following
  // chunk.
  const std::size_t n = std::min(max, records - place.index);
  const unsigned char* memory = ChunkMemory(place.chunk);
  const unsigned rice = ChunkRice(place.chunk);
  if (place.index == 0) place = ReadPlace(place.chunk, 0, 0, 0, true);
  // The lengths of the values, known without a look where the layout or
  // the chunk's code fixes them.
  const auto run = [&](auto length) {
    for (std::size_t j = 0;; ++j) {
      record(place, j);
      // Stops before decoding another distance, because the chunk's last record has none after it.
      // Advance makes that step and knows the chunk's end.
      if (j + 1 == n) break;
      uint64_t d = 0;
      const uint32_t value = place.next + DumpGetDistance(memory, place.next, rice, d);
      // With next = 40, a distance of 6 bits and a value of 9 bits, the value lies at 46 and the
      // following record at 55. The mark grows by the distance.
      place = TPlace{place.chunk, place.index + 1, place.mark + d, value, value + length(value)};
    }
  };
  switch (shape_.layout) {
    case TKxDumpLayout::kLogic:
      // Logic values vary in length, so each one is measured at its own offset.
      run([this, memory](uint32_t at) { return DumpLogicLength(shape_, memory, at); });
      break;
    case TKxDumpLayout::kBits: {
      const uint32_t bits = DumpBitValueBits(ChunkCode(place.chunk), false);
      run([bits](uint32_t) { return bits; });
      break;
    }
    default: {
      // The length is the same for every value here, so measuring once at offset 0 serves the
      // whole run.
      const uint32_t bits = DumpValueLength(shape_, memory, 0, false);
      run([bits](uint32_t) { return bits; });
      break;
    }
  }
  Advance(place);
  return n;
}

// Hands each record's mark to the callback and writes its planes at its own slot in words. Memory,
// code and specials can be fetched once because ReadEach never leaves the chunk.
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
        // Four-state chunks take the general path at the end, where Planes reads both bits.
        break;
    }
  }
  if (shape_.layout == TKxDumpLayout::kReal && place.chunk < active_) {
    const unsigned char* memory = ChunkMemory(place.chunk);
    return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
      mark(j, at.mark);
      // The low half of the 64 bits goes to the first word, the order in which Real puts them back
      // together.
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

// Gives times, by passing each mark through the store's table; ReadRunMarks leaves the marks as
// they are.
std::size_t TKxDumpBuffer::ReadRun(TPlace& place, std::size_t max, uint64_t* times, uint32_t* words) const {
  const TKxDumpMarks& marks = store_->marks;
  return ReadPlanes(place, max, words, [&](std::size_t j, uint64_t mark) { times[j] = marks.Time(mark); });
}

std::size_t TKxDumpBuffer::ReadRunMarks(TPlace& place, std::size_t max, uint64_t* marks, uint32_t* words) const {
  return ReadPlanes(place, max, words, [marks](std::size_t j, uint64_t mark) { marks[j] = mark; });
}

// Repeats ReadEach's walk so that distance and value can share one read, and also keeps each
// record's place. Returns zero when the history is not narrow.
std::size_t TKxDumpBuffer::ReadRunNarrow(TPlace& place, std::size_t max, TPlace* places, uint64_t* a,
                                         uint64_t* b) const {
  if (!Narrow() || place.chunk >= active_ || max == 0) return 0;
  const std::size_t k = place.chunk;
  const std::size_t records = ChunkRecords(k);
  if (place.index >= records) return 0;
  const std::size_t n = std::min(max, records - place.index);
  const unsigned char* memory = ChunkMemory(k);
  const unsigned rice = ChunkRice(k);
  if (place.index == 0) place = ReadPlace(k, 0, 0, 0, true);
  places[0] = place;
  // The run's first record is already located, so it has no distance to share a read with.
  DumpGetNarrow(shape_, memory, place.value, a[0], b[0]);
  for (std::size_t j = 1; j < n; ++j) {
    // The distance, the value's head and as a rule its planes from one
    // read of the stream, as the scans of lookups read them.
    const uint64_t bits = DumpPeekBits(memory, place.next);
    uint64_t d = 0;
    const unsigned code = DumpDistanceFromPeek(memory, place.next, bits, rice, kHeadBits, d);
    const uint32_t value = place.next + code;
    // The head can be taken from the same peek only if kHeadBits still remain after the distance;
    // otherwise the stream is peeked again at the value.
    const bool within = code + kHeadBits <= kDumpMaxField;
    const uint64_t head = within ? bits >> code : DumpPeekBits(memory, value);
    place = TPlace{k, place.index + 1, place.mark + d, value, value + DumpLogicLengthOf(shape_, head)};
    places[j] = place;
    // The last length tells how many bits of head are valid: those left after the distance, or a
    // full field after a fresh peek.
    DumpGetNarrowFrom(shape_, memory, value, head, within ? kDumpMaxField - code : kDumpMaxField, a[j], b[j]);
  }
  Advance(place);
  return n;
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
    // Sized at the first value that needs its planes and reused after, so runs without one
    // allocate nothing.
    if (words.empty()) words.resize(Stride());
    Planes(at, words.data());
    const std::size_t nw = PlaneWords();
    for (std::size_t w = 0; w < nw; ++w) {
      // An x has B set and A clear: A = 0101 with B = 0110 leaves 0010, an x at bit 1.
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
      if (bit_code == DumpCodeByte(TKxDumpBitCode::kFour))
        return each([memory](const TPlace& at) { return DumpGetBits(memory, at.value, 2) == kBitX; });
      // Only the records whose values the chunk says may be x.
      const TBitSpecials specials = BitSpecials(place.chunk);
      if (specials.unknown == kNoRecord && specials.end == kNoRecord) return each([](const TPlace&) { return false; });
      return each([specials](const TPlace& at) { return specials.Said(at.index) == kBitX; });
    }
    // The lowest bit of a logic value tells whether it carries a B plane; without one there can be
    // no x, and the planes are not decoded.
    case TKxDumpLayout::kLogic:
      return each([&](const TPlace& at) { return (DumpPeekBits(memory, at.value) & 1u) && has_x(at); });
    case TKxDumpLayout::kReal:
      return each([](const TPlace&) { return false; });
    case TKxDumpLayout::kStrength:
      break;
  }
  // Strength values have no such shortcut, so every record's planes are read.
  return each(has_x);
}

// Marks in same each record whose code equals that of the record before it in the chunk. When
// place.index is above zero, before must be the record just ahead of place, in the same chunk;
// each call leaves there the last record it read, ready for the next.
std::size_t TKxDumpBuffer::ReadRunRepeats(TPlace& place, std::size_t max, uint64_t* marks, uint8_t* unknown,
                                          uint8_t* same, TPlace& before) const {
  if (place.chunk >= active_ || shape_.layout != TKxDumpLayout::kLogic) return 0;
  const unsigned char* memory = ChunkMemory(place.chunk);
  std::vector<uint32_t> words;
  const auto has_x = [&](const TPlace& at) {
    if (words.empty()) words.resize(Stride());
    Planes(at, words.data());
    const std::size_t nw = PlaneWords();
    for (std::size_t w = 0; w < nw; ++w) {
      if (words[nw + w] & ~words[w]) return true;
    }
    return false;
  };
  // A code's first field, kept for the record after it: most codes differ
  // there, and each is read once.
  const auto head = [memory](const TPlace& p) {
    return DumpGetBits(memory, p.value, std::min<uint32_t>(kDumpMaxField, p.next - p.value));
  };
  uint64_t before_head = place.index > 0 ? head(before) : 0;
  const auto same_code = [&](const TPlace& a, uint64_t a_head) {
    const uint32_t length = a.next - a.value;
    // A different length or first field settles it at once; the loop compares the remaining
    // fields, and a code that fits in one field never enters it.
    if (length != before.next - before.value || a_head != before_head) return false;
    for (uint32_t off = kDumpMaxField; off < length; off += kDumpMaxField) {
      const unsigned n = std::min<uint32_t>(kDumpMaxField, length - off);
      if (DumpGetBits(memory, a.value + off, n) != DumpGetBits(memory, before.value + off, n)) return false;
    }
    return true;
  };
  return ReadEach(place, max, [&](const TPlace& at, std::size_t j) {
    marks[j] = at.mark;
    unknown[j] = (DumpPeekBits(memory, at.value) & 1u) && has_x(at);
    const uint64_t at_head = head(at);
    // A chunk's first record is never the same, as before would hold offsets into another chunk's
    // memory. The comparison must come before the two assignments that replace before.
    same[j] = at.index > 0 && same_code(at, at_head);
    before = at;
    before_head = at_head;
  });
}

// Gives 0.0 for any layout other than real, since both words then stay zero.
double TKxDumpBuffer::Real(std::size_t i) const {
  uint32_t words[2] = {0, 0};
  if (shape_.layout == TKxDumpLayout::kReal) Planes(i, words);
  double value;
  std::memcpy(&value, words, sizeof value);
  return value;
}

}  // namespace Kelvox
