/*
 * Packs one record's plane words into a bit stream at a given bit position and reads them back.
 * DumpShapeFor fixes the layout and width of a history; DumpMeasureValue then chooses the code of
 * one value, and DumpPutValue writes the value with that code. On the way back DumpValueLength
 * finds how many bits a value takes, and DumpGetValue restores its words. A one-bit value carries
 * no flag in the stream, so its reader must pass the two_state that it was written with.
 */
#include "kernel/history/kx_dump_layout.h"

#include <algorithm>

#include "kernel/history/kx_dump_bits.h"

namespace Kelvox {

namespace {

// Word count of a real history (kRealWords of kx_dump_buffer.h).
constexpr int kRealHistoryWords = -1;

// Valid bits of a one-word value from its top mask (2^bits - 1); 0 when the
// mask is not of that form.
unsigned MaskBits(uint32_t top_mask) {
  unsigned bits = 0;
  while (bits < 32 && (top_mask >> bits) & 1u) ++bits;
  // A mask with a gap counts as no mask: 0x7 gives 3, but 0x5 stops at one bit with others left
  // above and gives 0. The test for 32 keeps the shift in range.
  if (bits == 0 || (bits < 32 && top_mask >> bits)) return 0;
  return bits;
}

// Bits of plane word j of a plane of `width` bits.
uint32_t WordBits(uint32_t width, uint32_t j) { return std::min<uint32_t>(32, width - 32 * j); }

uint32_t WordMask(uint32_t width, uint32_t j) {
  const uint32_t bits = WordBits(width, j);
  // A full word is handled apart because shifting by 32 is undefined. For a width of 40, word 1
  // has 8 bits and the mask 0xFF.
  return bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// The valid bits of a plane's top word.
uint32_t TopWordMask(uint32_t width) { return 0xFFFFFFFFu >> ((0u - width) & 31u); }

// The first `bits` bits of a plane, to and from the stream: whole words,
// then the rest of the top one.
void PutPlane(unsigned char* area, uint64_t pos, const uint32_t* plane, uint32_t bits) {
  const uint32_t whole = bits / 32;
  for (uint32_t j = 0; j < whole; ++j) DumpPutBits(area, pos + 32 * j, plane[j], 32);
  // The mask keeps bits above the plane's width out of the stream. With no rest, plane[whole] is
  // not touched, as it may lie past the plane's end.
  if (const uint32_t rest = bits % 32)
    DumpPutBits(area, pos + 32 * whole, plane[whole] & ((1u << rest) - 1), rest);
}
void GetPlane(const unsigned char* area, uint64_t pos, uint32_t* plane, uint32_t bits) {
  const uint32_t whole = bits / 32;
  for (uint32_t j = 0; j < whole; ++j) plane[j] = static_cast<uint32_t>(DumpGetBits(area, pos + 32 * j, 32));
  // Words past the last stored bit stay as they were, so the caller has to clear or fill them.
  if (const uint32_t rest = bits % 32)
    plane[whole] = static_cast<uint32_t>(DumpGetBits(area, pos + 32 * whole, rest));
}

// A plane of `width` bits (nw words) whose bits from `from` on are `fill`.
void FillPlane(uint32_t* plane, uint32_t nw, uint32_t width, uint32_t from, bool fill) {
  for (uint32_t j = from / 32; j < nw; ++j) {
    // Only the first word can hold bits to keep. With from 5 and width 40, word 0 keeps its low 5
    // bits and takes the fill above them, and word 1 is filled up to 0xFF.
    const uint32_t keep = 32 * j < from ? (1u << (from % 32)) - 1 : 0;  // bits below from in word j
    const uint32_t valid = 32 * j < width ? WordMask(width, j) : 0;
    plane[j] = (plane[j] & keep) | (fill ? valid & ~keep : 0);
  }
}

// Bit i of a plane.
bool Bit(const uint32_t* plane, uint32_t i) { return (plane[i / 32] >> (i % 32)) & 1u; }

// The length of the part below the run of the top bit's state: one past
// the highest bit whose state differs from it, 0 when none does.
uint32_t TrimmedLength(const uint32_t* a, const uint32_t* b, uint32_t width, bool four) {
  const uint32_t top = (width - 1) / 32;
  const uint32_t fill_a = Bit(a, width - 1) ? 0xFFFFFFFFu : 0;
  const uint32_t fill_b = four && Bit(b, width - 1) ? 0xFFFFFFFFu : 0;
  // Bits above the width are masked off, or they would count as differing. For 8 bits, 0x05 has a
  // top bit of 0 and gives length 3; 0xFD has a top bit of 1, differs in bit 1 alone and gives 2.
  uint32_t differs = (a[top] ^ fill_a) & TopWordMask(width);
  if (four) differs |= (b[top] ^ fill_b) & TopWordMask(width);
  for (uint32_t j = top;; --j) {
    if (differs) return 32 * j + DumpBitLength(differs);
    if (j == 0) return 0;
    differs = a[j - 1] ^ fill_a;
    if (four) differs |= b[j - 1] ^ fill_b;
  }
}

bool PlaneIsZero(const uint32_t* plane, uint32_t width) {
  const uint32_t top = (width - 1) / 32;
  uint32_t any = plane[top] & TopWordMask(width);
  for (uint32_t j = 0; j < top; ++j) any |= plane[j];
  return any == 0;
}

}  // namespace

TKxDumpShape DumpShapeFor(int nw, bool has_strength, uint32_t top_mask) {
  TKxDumpShape shape;
  if (nw == kRealHistoryWords) {
    shape.layout = TKxDumpLayout::kReal;
    shape.nw = 2;
    shape.width = 64;
    shape.planes = 1;
    return shape;
  }
  shape.nw = static_cast<uint32_t>(nw < 1 ? 1 : nw);
  const unsigned top_bits = MaskBits(top_mask);
  // Two words with a top mask of 0xFF make 40 bits; a mask that MaskBits turns down makes the top
  // word count in full, 64 bits.
  shape.width = top_bits ? 32 * (shape.nw - 1) + top_bits : 32 * shape.nw;
  shape.planes = has_strength ? 4 : 2;
  // Strength is tested before the width, so a one-bit value with strength still stores all four
  // planes.
  if (has_strength) {
    shape.layout = TKxDumpLayout::kStrength;
  } else if (shape.width == 1) {
    shape.layout = TKxDumpLayout::kBits;
  } else {
    shape.layout = TKxDumpLayout::kLogic;
    // Enough bits for any trimmed length, which stays below the width because the top bit never
    // differs from its own fill.
    shape.length_bits = static_cast<uint8_t>(DumpBitLength(shape.width));
  }
  return shape;
}

bool DumpKnownValue(const TKxDumpShape& shape, const uint32_t* b) {
  if (shape.layout == TKxDumpLayout::kReal || shape.layout == TKxDumpLayout::kStrength) return true;
  return PlaneIsZero(b, shape.width);
}

TKxDumpValueCode DumpMeasureValue(const TKxDumpShape& shape, const uint32_t* a, const uint32_t* b,
                                  bool two_state) {
  TKxDumpValueCode code;
  switch (shape.layout) {
    case TKxDumpLayout::kBits:
      code.four = !two_state;
      // B is not looked at here: two_state alone decides whether its bit is stored.
      code.bits = two_state ? 1 : 2;
      return code;
    case TKxDumpLayout::kReal:
      code.bits = 64;
      return code;
    case TKxDumpLayout::kStrength:
      code.bits = 4 * shape.width;
      return code;
    case TKxDumpLayout::kLogic:
      break;
  }
  code.four = !PlaneIsZero(b, shape.width);
  const uint32_t planes = code.four ? 2 : 1;
  const uint32_t flat = 2 + planes * shape.width;
  code.length = TrimmedLength(a, b, shape.width, code.four);
  const uint32_t trimmed = 2 + planes + shape.length_bits + planes * code.length;
  // For 32 bits holding 5 with B zero, flat takes 2 + 32 = 34 bits and trimmed 2 + 1 + 6 + 3 = 12,
  // so it is trimmed. A tie goes to flat, which keeps flat the upper bound.
  code.trimmed = trimmed < flat;
  code.bits = code.trimmed ? trimmed : flat;
  return code;
}

// The code must come from DumpMeasureValue for these same words, since the bits written follow
// from it.
void DumpPutValue(const TKxDumpShape& shape, const TKxDumpValueCode& code, unsigned char* area, uint64_t pos,
                  const uint32_t* a, const uint32_t* b) {
  switch (shape.layout) {
    case TKxDumpLayout::kBits:
      DumpPutBits(area, pos, (a[0] & 1u) | (code.four ? (b[0] & 1u) << 1 : 0), code.four ? 2 : 1);
      return;
    case TKxDumpLayout::kReal:
      DumpPutWide(area, pos, static_cast<uint64_t>(a[1]) << 32 | a[0], 64);
      return;
    case TKxDumpLayout::kStrength:
      // All four planes are reached from a, so they must lie one after another, nw words each; b
      // is not used.
      for (uint32_t p = 0; p < 4; ++p) PutPlane(area, pos + p * shape.width, a + p * shape.nw, shape.width);
      return;
    case TKxDumpLayout::kLogic:
      break;
  }
  const uint32_t top = shape.width - 1;
  // Bit 0 is the state of A's top bit, bit 1 that of B's; the reader extends each plane with it.
  const uint32_t fill = code.trimmed ? (Bit(a, top) ? 1u : 0u) | (code.four && Bit(b, top) ? 2u : 0u) : 0u;
  const TKxDumpLogicHead head = DumpLogicHead(shape, code.four, code.trimmed, fill, code.length);
  DumpPutBits(area, pos, head.bits, head.count);
  pos += head.count;
  const uint32_t kept = code.trimmed ? code.length : shape.width;
  PutPlane(area, pos, a, kept);
  if (code.four) PutPlane(area, pos + kept, b, kept);
}

// Reads no more than the head of a logic value, and must agree with the bits DumpMeasureValue
// counted, or the values after it are read from the wrong position.
uint32_t DumpValueLength(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos, bool two_state) {
  switch (shape.layout) {
    case TKxDumpLayout::kBits:
      return two_state ? 1 : 2;
    case TKxDumpLayout::kReal:
      return 64;
    case TKxDumpLayout::kStrength:
      return 4 * shape.width;
    case TKxDumpLayout::kLogic:
      break;
  }
  const uint64_t flags = DumpGetBits(area, pos, 2);
  const uint32_t planes = flags & 1u ? 2 : 1;
  if (!(flags & 2u)) return 2 + planes * shape.width;
  // The fill bits, one for each stored plane, lie between the flags and the length and are
  // skipped.
  const uint32_t length = static_cast<uint32_t>(DumpGetBits(area, pos + 2 + planes, shape.length_bits));
  return 2 + planes + shape.length_bits + planes * length;
}

void DumpGetValue(const TKxDumpShape& shape, const unsigned char* area, uint64_t pos, bool two_state,
                  uint32_t* words) {
  uint32_t* a = words;
  uint32_t* b = words + shape.nw;
  switch (shape.layout) {
    case TKxDumpLayout::kBits: {
      const uint64_t bits = DumpGetBits(area, pos, two_state ? 1 : 2);
      a[0] = static_cast<uint32_t>(bits & 1u);
      b[0] = static_cast<uint32_t>(bits >> 1 & 1u);
      return;
    }
    case TKxDumpLayout::kReal: {
      const uint64_t bits = DumpGetWide(area, pos, 64);
      a[0] = static_cast<uint32_t>(bits);
      a[1] = static_cast<uint32_t>(bits >> 32);
      return;
    }
    case TKxDumpLayout::kStrength:
      for (uint32_t p = 0; p < 4; ++p) {
        uint32_t* plane = words + p * shape.nw;
        std::fill(plane, plane + shape.nw, 0u);
        GetPlane(area, pos + p * shape.width, plane, shape.width);
      }
      return;
    case TKxDumpLayout::kLogic:
      break;
  }
  // Cleared first because a value without a stored B plane leaves b untouched below, and it must
  // read as zero.
  std::fill(a, a + 2 * shape.nw, 0u);
  const uint64_t flags = DumpGetBits(area, pos, 2);
  const bool four = flags & 1u;
  pos += 2;
  if (!(flags & 2u)) {
    GetPlane(area, pos, a, shape.width);
    if (four) GetPlane(area, pos + shape.width, b, shape.width);
    return;
  }
  const uint64_t fill = DumpGetBits(area, pos, four ? 2 : 1);
  pos += four ? 2 : 1;
  const uint32_t length = static_cast<uint32_t>(DumpGetBits(area, pos, shape.length_bits));
  pos += shape.length_bits;
  GetPlane(area, pos, a, length);
  // Puts back the run that was trimmed off. With length 0 no plane bits were stored, and the whole
  // plane comes from the fill.
  FillPlane(a, shape.nw, shape.width, length, fill & 1u);
  if (four) {
    GetPlane(area, pos + length, b, length);
    FillPlane(b, shape.nw, shape.width, length, fill & 2u);
  }
}

uint32_t DumpMaxValueBits(const TKxDumpShape& shape) {
  switch (shape.layout) {
    case TKxDumpLayout::kBits:
      return 2;
    case TKxDumpLayout::kReal:
      return 64;
    case TKxDumpLayout::kStrength:
      return 4 * shape.width;
    case TKxDumpLayout::kLogic:
      break;
  }
  // The flat form with both planes is the longest, as a trimmed one is chosen only when it is
  // shorter.
  return 2 + 2 * shape.width;
}

}  // namespace Kelvox
