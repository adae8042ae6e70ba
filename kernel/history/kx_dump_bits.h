// The bit streams in which a history keeps its records: fields of up to 56
// bits at any bit position of a byte area, least significant bit first,
// and the code of the distance between two records' times.
//
// Every access reads or writes the eight bytes at the field's first byte,
// so an area must keep eight bytes behind its last field (kDumpBitSlack).
#pragma once

#include <cstdint>
#include <cstring>

namespace Kelvox {

inline constexpr unsigned kDumpBitSlack = 8;
// The widest field of one access.
inline constexpr unsigned kDumpMaxField = 56;

// Writes the low n bits of value (n at most 56, value without higher bits)
// at bit position pos; the other bits of the area stay as they are.
inline void DumpPutBits(unsigned char* area, uint64_t pos, uint64_t value, unsigned n) {
  unsigned char* p = area + (pos >> 3);
  const unsigned shift = static_cast<unsigned>(pos & 7);
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const uint64_t mask = ((uint64_t{1} << n) - 1) << shift;
  word = (word & ~mask) | (value << shift);
  std::memcpy(p, &word, sizeof word);
}

// The 56 bits from bit position pos on (more above them, unmasked).
inline uint64_t DumpPeekBits(const unsigned char* area, uint64_t pos) {
  uint64_t word;
  std::memcpy(&word, area + (pos >> 3), sizeof word);
  return word >> (pos & 7);
}

// n bits (at most 56) at bit position pos.
inline uint64_t DumpGetBits(const unsigned char* area, uint64_t pos, unsigned n) {
  return DumpPeekBits(area, pos) & ((uint64_t{1} << n) - 1);
}

// Fields of any width, in pieces.
inline void DumpPutWide(unsigned char* area, uint64_t pos, uint64_t value, unsigned n) {
  if (n > kDumpMaxField) {
    DumpPutBits(area, pos, value & 0xFFFFFFFFu, 32);
    value >>= 32;
    pos += 32;
    n -= 32;
  }
  DumpPutBits(area, pos, value, n);
}
inline uint64_t DumpGetWide(const unsigned char* area, uint64_t pos, unsigned n) {
  if (n <= kDumpMaxField) return DumpGetBits(area, pos, n);
  return DumpGetBits(area, pos, 32) | DumpGetBits(area, pos + 32, n - 32) << 32;
}

// The distance d between a record's time mark and the one before it, as a
// Rice code with parameter k: d >> k in unary (that many 1 bits and a 0),
// then the low k bits of d. A quotient of kDumpUnaryLimit or more is
// escaped: that many 1 bits, the bit length of d less one in 6 bits, and d.
// Distances are mostly small and alike within a history, so a k fitted to
// their size makes most of them a few bits.
inline constexpr unsigned kDumpUnaryLimit = 24;
inline constexpr unsigned kDumpMaxRice = 40;

inline unsigned DumpBitLength(uint64_t d) { return d ? 64 - static_cast<unsigned>(__builtin_clzll(d)) : 0; }

inline unsigned DumpDistanceBits(uint64_t d, unsigned k) {
  const uint64_t q = d >> k;
  if (q < kDumpUnaryLimit) return static_cast<unsigned>(q) + 1 + k;
  const unsigned length = DumpBitLength(d) ? DumpBitLength(d) : 1;
  return kDumpUnaryLimit + 6 + length;
}

// Writes the code of d at pos; returns its length.
inline unsigned DumpPutDistance(unsigned char* area, uint64_t pos, uint64_t d, unsigned k) {
  const uint64_t q = d >> k;
  if (q < kDumpUnaryLimit) [[likely]] {
    const unsigned unary = static_cast<unsigned>(q);
    // q ones and a zero, then the remainder: one field while it fits.
    const uint64_t ones = (uint64_t{1} << unary) - 1;
    const uint64_t low = d & ((uint64_t{1} << k) - 1);
    if (unary + 1 + k <= kDumpMaxField) {
      DumpPutBits(area, pos, ones | low << (unary + 1), unary + 1 + k);
    } else {
      DumpPutBits(area, pos, ones, unary + 1);
      DumpPutWide(area, pos + unary + 1, low, k);
    }
    return unary + 1 + k;
  }
  const unsigned length = DumpBitLength(d) ? DumpBitLength(d) : 1;
  DumpPutBits(area, pos, ((uint64_t{1} << kDumpUnaryLimit) - 1) | uint64_t{length - 1} << kDumpUnaryLimit,
              kDumpUnaryLimit + 6);
  DumpPutWide(area, pos + kDumpUnaryLimit + 6, d, length);
  return kDumpUnaryLimit + 6 + length;
}

// Reads a code written by DumpPutDistance at pos into d; returns its length.
[[gnu::always_inline]] inline unsigned DumpGetDistance(const unsigned char* area, uint64_t pos, unsigned k, uint64_t& d) {
  const uint64_t bits = DumpPeekBits(area, pos);
  // The limit's bit stops the count there, whatever the bits above hold.
  const unsigned unary = static_cast<unsigned>(__builtin_ctzll(~bits | uint64_t{1} << kDumpUnaryLimit));
  if (unary < kDumpUnaryLimit) [[likely]] {
    if (unary + 1 + k <= kDumpMaxField)
      d = uint64_t{unary} << k | ((bits >> (unary + 1)) & ((uint64_t{1} << k) - 1));
    else
      d = uint64_t{unary} << k | DumpGetWide(area, pos + unary + 1, k);
    return unary + 1 + k;
  }
  const unsigned length = static_cast<unsigned>((bits >> kDumpUnaryLimit) & 63) + 1;
  d = DumpGetWide(area, pos + kDumpUnaryLimit + 6, length);
  return kDumpUnaryLimit + 6 + length;
}

// As DumpGetDistance, for a reader that peeked the bits at pos itself
// (DumpPeekBits) to take the head_bits after the code from the same read:
// decoded from those bits where the code and the head fit them, as they
// nearly always do; the code's length.
[[gnu::always_inline]] inline unsigned DumpDistanceFromPeek(const unsigned char* area, uint64_t pos, uint64_t bits,
                                                            unsigned k, unsigned head_bits, uint64_t& d) {
  const unsigned unary = static_cast<unsigned>(__builtin_ctzll(~bits | uint64_t{1} << kDumpUnaryLimit));
  const unsigned code = unary + 1 + k;
  if (unary < kDumpUnaryLimit && code + head_bits <= kDumpMaxField) {
    d = uint64_t{unary} << k | ((bits >> (unary + 1)) & ((uint64_t{1} << k) - 1));
    return code;
  }
  return DumpGetDistance(area, pos, k, d);
}

// The Rice parameter for distances of the given mean: about log2 of it.
inline unsigned DumpRiceFor(uint64_t mean) {
  const unsigned k = mean ? DumpBitLength(mean) - 1 : 0;
  return k > kDumpMaxRice ? kDumpMaxRice : k;
}

}  // namespace Kelvox
