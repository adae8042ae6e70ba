// How a history of single bits codes the values of one chunk.
//
// Most single bits of a dump are clocks and nets that toggle, and few of
// their values are x or z: a chunk codes its values in the fewest bits its
// records need, and says the rare x or z itself instead of giving every
// record a B bit. A chunk of the arena (the first chunk kept in the history
// object has no slot and no checkpoints):
//
//   byte 0                                                 the chunk's end
//   | record 0 | record 1 | ... -->  free  | slack |  ... | cp2 | cp1 | slot |
//
//   the stream      records one after the other, least significant bit first
//   slack           8 bytes that the stream's readers may read past its end
//   cp1, cp2, ...   checkpoints (8 bytes each), added downwards
//   slot            8 bytes, only in a chunk that says an x or z among its
//                   records: their numbers
//
//   record 0      its value's bits (the chunk's first mark is in the
//                 chunk list, or in the history object)
//   record j > 0  the distance from the mark before (kx_dump_bits.h), then
//                 the value's bits of the chunk's code:
//                   kToggle  none: each value is the other of the one before
//                   kKnown   the A bit
//                   kFour    the A and B bits
//
// The chunk's code byte (the chunk list's bit_code) holds the code in its
// low two bits and the flags below: an x or z that ended the chunk
// (kDumpEndsUnknown), one or two among its records (kDumpHasUnknown, their
// numbers in the slot), and how toggling goes on after them.
//
// A worked sequence: 0 1 0 x 1 0, one mark apart, into a chunk of the arena
// whose distances have Rice parameter 0 (a distance of 1 is "10"):
//
//   value  record  bits      code byte                  slot
//   0      0       0         kToggle                    -
//   1      1       10        kToggle                    -
//   0      2       10        kToggle                    -
//   x      3       10        | kDumpHasUnknown          {3, 0}
//                            | kDumpShiftPending
//   1      4       10        | kDumpHasUnknown          {3, 0}
//                            | kDumpShiftAfter
//   0      5       10        (as before)                {3, 0}
//
// The stream is 0 10 10 10 10 10, 11 bits. Record 3 is x because the slot
// says so; record 4 is 1, where the turns from the first value 0 would
// give 0, so the chunk takes the other turn after its unknown (the record
// after an unknown, written by the general path, decides that). Records 4
// and 5 read first ^ (index + 1) & 1. In the first chunk, kept in the
// history object, the x rewrites the chunk in kFour instead (RecodeTail):
// 00 1010 1000 1001 1010 1000, 22 bits.
#pragma once

#include <cstdint>

namespace Kelvox {

// How the single bits of one chunk are coded (bits of a record's value
// after the chunk's first record).
enum class TKxDumpBitCode : uint8_t {
  kToggle = 0,  // each value the other of the one before: none; the first record its A bit
  kKnown = 1,   // no x or z: the A bit
  kFour = 2,    // the A and B bits
};

// A single bit's value as A | B << 1: 0, 1, x and z.
inline constexpr unsigned kBitX = 2;
inline constexpr unsigned kBitZ = 3;

// A chunk of toggling or known single bits may end with one x or z: the
// record is written in the chunk's code, and its value is said by the
// chunk, which then takes no more records. A net that goes x once in a
// long while costs a chunk for each time, not the A and B bits for every
// record around it; one that goes x more often fills its chunks in both
// bits instead (an unknown ends only a chunk that is mostly full).
inline constexpr uint8_t kDumpEndsUnknown = 4;  // the last record is x
inline constexpr uint8_t kDumpEndsHigh = 8;     // and z (A bit 1) instead
// Such a chunk may also hold two x or z among its records: each record is
// written in the chunk's code, their numbers stand in the last 8 bytes of
// the chunk, below which the checkpoints then go, and the chunk goes on.
// Toggling values after each take turns from the first value after it.
// The first one's number is the slot's first word; the second word holds
// the second one's number plus one (0 for none) below kDumpSecondFlags.
inline constexpr uint8_t kDumpHasUnknown = 16;     // the slot holds an x
inline constexpr uint8_t kDumpUnknownHigh = 32;    // and z instead
inline constexpr uint8_t kDumpShiftAfter = 64;     // toggling after it: the other turn
inline constexpr uint8_t kDumpShiftPending = 128;  // the record after the last one, not made yet, says which
inline constexpr uint32_t kDumpSecondHigh = 1u << 31;   // the second is z
inline constexpr uint32_t kDumpSecondShift = 1u << 30;  // the other turn after the second
inline constexpr uint32_t kDumpSecondFlags = kDumpSecondHigh | kDumpSecondShift;

// The code as it stands in a chunk's code byte.
constexpr uint8_t DumpCodeByte(TKxDumpBitCode code) { return static_cast<uint8_t>(code); }

// Bits of a single bit's value in a chunk of the code: the first record,
// or any later one.
inline uint32_t DumpBitValueBits(uint8_t code, bool first) {
  if (code == DumpCodeByte(TKxDumpBitCode::kToggle)) return first ? 1 : 0;
  return code;
}

}  // namespace Kelvox
