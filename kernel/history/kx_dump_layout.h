// TKxDumpLayout: how the values of one history are coded in its records.
// A record's value is handed in and out as plane words (A, B and, with
// strengths, S0, S1, nw words each; a real as the 8 bytes of a double in
// two words); in a record it takes the bits its width needs, and a value
// without x or z only its A plane: in a dump most values are single bits
// and short vectors, and most of them are known.
//
// Values of several bits say per record whether they carry a B plane, and
// whether they are trimmed: a value whose upper bits all repeat its top
// bit keeps only that bit's state and the bits below the run, so a change
// of a wide register to 0 costs a few bits, not the register's width.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kernel/history/kx_dump_bits.h"

namespace Kelvox {

enum class TKxDumpLayout : uint8_t {
  kBits,      // 1-bit values without strength: the A bit, and the B bit in chunks that hold an x or z
  kLogic,     // wider values without strength, as described above
  kStrength,  // values with strengths: the four planes
  kReal,      // the 64 bits of a double
};

// What the coding of one history's values needs to know.
struct TKxDumpShape {
  TKxDumpLayout layout = TKxDumpLayout::kBits;
  uint8_t planes = 2;       // plane groups handed in and out: 2 (A, B) or 4 (with S0, S1)
  uint8_t length_bits = 0;  // kLogic: bits of a trimmed value's length (0 .. width)
  uint32_t nw = 1;          // words per plane as handed in and out; 2 for a real
  uint32_t width = 1;       // bits per plane
};

// The shape of a history: nw words per plane (kRealWords for reals, see
// kx_dump_buffer.h), strengths or not, top_mask the valid bits of the top
// word. A mask that is not 2^n - 1 says nothing sure about the width: such
// values keep whole words.
TKxDumpShape DumpShapeFor(int nw, bool has_strength, uint32_t top_mask);

// How one value is coded, measured before it is written.
struct TKxDumpValueCode {
  uint32_t bits = 0;    // the whole code
  uint32_t length = 0;  // trimmed: the bits kept below the run
  bool four = false;    // with its B plane
  bool trimmed = false;
};

// The code of a value from its A and B planes (nw words each); for the
// layouts kStrength and kReal, a holds all of the record's plane words one
// after the other and b is not read. two_state: the record stands in a
// chunk of single bits without x or z (kBits only), where the value takes
// its A bit alone; its B bit must then be 0.
TKxDumpValueCode DumpMeasureValue(const TKxDumpShape& shape, const uint32_t* a, const uint32_t* b,
                                  bool two_state);
// Writes the measured code at bit position pos of area.
void DumpPutValue(const TKxDumpShape& shape, const TKxDumpValueCode& code, unsigned char* area, uint64_t pos,
                  const uint32_t* a, const uint32_t* b);
// The length of the code at pos, and the value it holds (words above the
// width come out 0).
uint32_t DumpValueLength(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos, bool two_state);
void DumpGetValue(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos, bool two_state,
                  uint32_t* words);
// The longest code of a value of the shape.
uint32_t DumpMaxValueBits(const TKxDumpShape& shape);
// True when the value's B plane is 0 (no x or z); reals and values with
// strengths count as known.
bool DumpKnownValue(const TKxDumpShape& shape, const uint32_t* b);

// The bits at the start of a kLogic value that tell its length: its flags,
// its fill and its trimmed length.
inline constexpr unsigned kHeadBits = 2 + 2 + 32;

// The head of a kLogic value, the fields before its planes: two flags (bit
// 0: the B plane follows, bit 1: trimmed), then, when trimmed, the top
// bit's state (its A bit, and its B bit with the B plane: fill) and the
// length kept below the run. Every writer of kLogic values writes this
// head, then the kept bits of the A plane, then those of the B plane.
struct TKxDumpLogicHead {
  uint64_t bits;
  unsigned count;
};
inline TKxDumpLogicHead DumpLogicHead(const TKxDumpShape& shape, bool four, bool trimmed, uint32_t fill,
                                      uint32_t length) {
  const uint64_t flags = (four ? 1u : 0u) | (trimmed ? 2u : 0u);
  const unsigned fill_bits = four ? 2 : 1;
  if (!trimmed) return {flags, 2};
  return {flags | uint64_t{fill} << 2 | uint64_t{length} << (2 + fill_bits), 2 + fill_bits + shape.length_bits};
}

// DumpValueLength for layout kLogic from the value's first bits (at least
// kHeadBits of them), inline for the scans of lookups.
inline uint32_t DumpLogicLengthOf(const TKxDumpShape& shape, uint64_t head) {
  const uint32_t planes = head & 1u ? 2 : 1;
  if (!(head & 2u)) return 2 + planes * shape.width;
  const uint32_t length =
      static_cast<uint32_t>((head >> (2 + planes)) & ((uint64_t{1} << shape.length_bits) - 1));
  return 2 + planes + shape.length_bits + planes * length;
}

inline uint32_t DumpLogicLength(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos) {
  return DumpLogicLengthOf(shape, DumpPeekBits(area, pos));
}

// Whether a history's values read as DumpGetNarrow reads them: kLogic
// values of at most 64 bits.
inline bool DumpNarrowLogic(const TKxDumpShape& shape) {
  return shape.layout == TKxDumpLayout::kLogic && shape.width <= 64;
}

// DumpGetValue of a DumpNarrowLogic value as its A and B planes in one
// word each (bits above the width 0), inline for the walks that read the
// values of a run of records as numbers: no plane words to fill and clear.
// `head` holds the stream from pos on, `valid` bits of it (at least
// kHeadBits); the planes are taken from it where they lie within.
inline void DumpGetNarrowFrom(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos, uint64_t head,
                              unsigned valid, uint64_t& a, uint64_t& b) {
  const bool four = head & 1u;
  uint32_t length = shape.width;
  uint64_t fill = 0;
  unsigned at = 2;  // the bits before the planes
  if (head & 2u) {
    const unsigned fill_bits = four ? 2 : 1;
    fill = head >> 2 & (four ? 3u : 1u);
    length = static_cast<uint32_t>((head >> (2 + fill_bits)) & ((uint64_t{1} << shape.length_bits) - 1));
    at += fill_bits + shape.length_bits;
  }
  const auto field = [&](unsigned from, unsigned n) {
    if (from + n <= valid) return (head >> from) & ((uint64_t{1} << n) - 1);
    return DumpGetWide(area, pos + from, n);
  };
  // The bits from the kept length up to the width, which the fill sets.
  const uint64_t width_bits = shape.width == 64 ? ~uint64_t{0} : (uint64_t{1} << shape.width) - 1;
  const uint64_t above = length >= 64 ? 0 : width_bits & (~uint64_t{0} << length);
  a = field(at, length) | (fill & 1u ? above : 0);
  b = four ? field(at + length, length) | (fill & 2u ? above : 0) : 0;
}

inline void DumpGetNarrow(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos, uint64_t& a,
                          uint64_t& b) {
  DumpGetNarrowFrom(shape, area, pos, DumpPeekBits(area, pos), kDumpMaxField, a, b);
}

}  // namespace Kelvox
