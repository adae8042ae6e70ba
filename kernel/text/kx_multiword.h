// Unsigned arithmetic on arrays of 32-bit words, least significant word
// first. Vectors wider than 32 bits, times and decimal text all go through
// these; a one-word array takes a direct path in each routine.
//
// Unless stated otherwise a result array may be the same array as an
// operand, and every routine touches exactly the words it is given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Kelvox {

// The widest value the kernel holds, in bits.
inline constexpr uint32_t kKxMaxWidth = 102400;

// Words of a value of `width` bits: ((width - 1) / 32) + 1, and 1 for 0.
constexpr uint32_t MwWordCount(uint32_t width) {
  // Without a branch: the count rounded up, in 64 bits so that no width
  // wraps, and 1 for 0.
  return static_cast<uint32_t>((uint64_t{width} + 31) >> 5) | static_cast<uint32_t>(width == 0);
}

// Mask of the bits of the top word that belong to a value of `width` bits
// (all ones when width is a multiple of 32 or 0).
constexpr uint32_t MwTopMask(uint32_t width) {
  // The top word keeps width mod 32 bits, all 32 when that is 0: the mask
  // is all ones shifted right by the bits the top word lacks.
  return 0xFFFFFFFFu >> ((0u - width) & 31u);
}

// a[0..n) := 0.
void MwClear(uint32_t* a, std::size_t n);
// True when all n words are zero.
bool MwIsZero(const uint32_t* a, std::size_t n);
// Number of words up to and including the top non-zero one (0 for zero).
std::size_t MwSignificantWords(const uint32_t* a, std::size_t n);
// -1, 0 or 1 as a is below, equal to or above b (both n words).
int MwCompare(const uint32_t* a, const uint32_t* b, std::size_t n);

// r := a << shift within n words (bits shifted out of word n-1 are lost).
// r may equal a. A shift of 32·n or more clears r.
void MwShiftLeft(uint32_t* r, const uint32_t* a, std::size_t n, uint32_t shift);
// r := a >> shift within n words (zeros come in at the top). r may equal a.
void MwShiftRight(uint32_t* r, const uint32_t* a, std::size_t n, uint32_t shift);

// r := a + b over n words; returns the carry out of the top word (0 or 1).
uint32_t MwAdd(uint32_t* r, const uint32_t* a, const uint32_t* b, std::size_t n);
// r := a - b over n words (modulo 2^(32n)); returns the borrow (0 or 1).
uint32_t MwSub(uint32_t* r, const uint32_t* a, const uint32_t* b, std::size_t n);
// a := -a (two's complement over n words).
void MwNegate(uint32_t* a, std::size_t n);

// r[0..na+nb) := a[0..na) * b[0..nb), the full double-length product.
// r must not overlap a or b.
void MwMul(uint32_t* r, const uint32_t* a, std::size_t na, const uint32_t* b, std::size_t nb);
// a := a * m + add over n words; returns the word carried out of the top.
uint32_t MwMulAddSmall(uint32_t* a, std::size_t n, uint32_t m, uint32_t add);
// a := a / d over n words; returns the remainder. d must not be 0.
uint32_t MwDivSmall(uint32_t* a, std::size_t n, uint32_t d);

// Truncating division of a[0..na) by b[0..nb): q gets na words (may be
// null when only the remainder is wanted), r gets nb words (may be null).
// q and r must not overlap a or b. Returns false, and leaves q and r all
// zero, when b is zero.
bool MwDivMod(uint32_t* q, uint32_t* r, const uint32_t* a, std::size_t na, const uint32_t* b, std::size_t nb);

}  // namespace Kelvox
