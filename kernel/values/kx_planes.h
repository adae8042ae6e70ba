// Word-parallel helpers on bit planes: bit-field copies, the extension of a
// value above its width, and the negation of known bits. They touch only
// the words the widths need, so narrow values cost a word or two however
// large the buffers behind them are.
#pragma once

#include <cstdint>

namespace Kelvox {

// How a value is continued above its own bits.
enum class TKxExtend {
  kZero,     // 0 above
  kSign,     // the top bit's A and B repeated (1, x and z extend)
  kUnknown,  // only an x or z top bit extends; 0 and 1 give 0
};

// dst[0 .. words(count)) := bits pos .. pos + count - 1 of src, which has
// srcWords words (bits beyond them read 0); the top word is masked.
void CopyBits(uint32_t* dst, const uint32_t* src, uint32_t srcWords, uint32_t pos, uint32_t count);

// ORs bits srcPos .. srcPos + count - 1 of src (srcWords words, bits beyond
// read 0) into dst at bit dstPos; the caller clears dst's bits first.
void InsertBits(uint32_t* dst, uint32_t dstPos, const uint32_t* src, uint32_t srcWords, uint32_t srcPos,
                uint32_t count);

// Writes bits from .. to - 1 of a and b by the extension mode, taking the
// bit from - 1 as the top bit; the top word is masked to `to`. With
// to <= from the planes are cut to `to` bits instead.
void ExtendPlanes(uint32_t* a, uint32_t* b, uint32_t from, uint32_t to, TKxExtend mode);

// a := two's complement of a over width bits, except that bits whose B bit
// is set keep their A bit.
void NegateKnownBits(uint32_t* a, const uint32_t* b, uint32_t width);

// True when some bit of (a, b) over words words is 1 (A set, B clear).
bool AnyOne(const uint32_t* a, const uint32_t* b, uint32_t words);
// True when some B bit is set.
bool AnyUnknown(const uint32_t* b, uint32_t words);

}  // namespace Kelvox
