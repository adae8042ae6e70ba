/*
 * Copies, extends, negates and tests bit vectors a word at a time, with shifts and masks at the
 * ends instead of a loop over bits. The functions share no state and work on the caller's arrays,
 * which must have room for the widths given. CopyBits, ExtendPlanes and NegateKnownBits leave the
 * bits above the width in the top word 0, which AnyOne and AnyUnknown depend on because they test
 * whole words.
 */
#include "kernel/values/kx_planes.h"

#include "kernel/values/kx_data.h"

namespace Kelvox {

void CopyBits(uint32_t* dst, const uint32_t* src, uint32_t srcWords, uint32_t pos, uint32_t count) {
  const uint32_t words = MwWordCount(count);
  const uint32_t first = pos >> 5;
  const uint32_t shift = pos & 31;
  auto word = [&](uint32_t i) -> uint32_t { return i < srcWords ? src[i] : 0u; };
  // Aligned copies need their own branch: with shift 0 the general form would shift a 32-bit word
  // by 32, which C++ leaves undefined.
  if (shift == 0) {
    for (uint32_t i = 0; i < words; ++i) dst[i] = word(first + i);
  } else {
    // For pos 28 and count 8, the top 4 bits of word 0 become bits 0-3 and the low 4 bits of word
    // 1 become bits 4-7.
    for (uint32_t i = 0; i < words; ++i) dst[i] = (word(first + i) >> shift) | (word(first + i + 1) << (32 - shift));
  }
  dst[words - 1] &= MwTopMask(count);
}

void InsertBits(uint32_t* dst, uint32_t dstPos, const uint32_t* src, uint32_t srcWords, uint32_t srcPos,
                uint32_t count) {
  auto word = [&](uint32_t i) -> uint32_t { return i < srcWords ? src[i] : 0u; };
  for (uint32_t done = 0; done < count;) {
    const uint32_t pos = srcPos + done;
    const uint32_t shift = pos & 31;
    uint32_t chunk = word(pos >> 5) >> shift;
    if (shift) chunk |= word((pos >> 5) + 1) << (32 - shift);
    const uint32_t n = count - done < 32 ? count - done : 32;
    if (n < 32) chunk &= (1u << n) - 1;
    const uint32_t at = dstPos + done;
    const uint32_t off = at & 31;
    dst[at >> 5] |= chunk << off;
    // Eight bits placed at bit 28 put 4 in this word and chunk >> 4 in the next. Without the size
    // test, a piece ending inside this word could touch a word past the end of dst.
    if (off && off + n > 32) dst[(at >> 5) + 1] |= chunk >> (32 - off);
    done += n;
  }
}

void ExtendPlanes(uint32_t* a, uint32_t* b, uint32_t from, uint32_t to, TKxExtend mode) {
  if (to == 0) to = 1;
  const uint32_t lastWord = MwWordCount(to) - 1;
  if (from == 0) {
    // Nothing to extend from: the value is 0.
    for (uint32_t i = 0; i <= lastWord; ++i) a[i] = b[i] = 0;
    return;
  }
  if (to <= from) {
    a[lastWord] &= MwTopMask(to);
    b[lastWord] &= MwTopMask(to);
    return;
  }
  const uint32_t msb = from - 1;
  const uint32_t ma = (a[msb >> 5] >> (msb & 31)) & 1u;
  const uint32_t mb = (b[msb >> 5] >> (msb & 31)) & 1u;
  uint32_t fa = 0;
  uint32_t fb = 0;
  // Extending 1010 from 4 to 8 bits gives 11111010 with kSign and 00001010 with the other modes. A
  // top x fills B only, a top z fills both planes.
  if (mode == TKxExtend::kSign || (mode == TKxExtend::kUnknown && mb)) {
    fa = ma ? ~0u : 0u;
    fb = mb ? ~0u : 0u;
  }
  const uint32_t firstWord = from >> 5;
  if (from & 31) {
    const uint32_t keep = (1u << (from & 31)) - 1;
    a[firstWord] = (a[firstWord] & keep) | (fa & ~keep);
    b[firstWord] = (b[firstWord] & keep) | (fb & ~keep);
  } else {
    a[firstWord] = fa;
    b[firstWord] = fb;
  }
  for (uint32_t i = firstWord + 1; i <= lastWord; ++i) {
    a[i] = fa;
    b[i] = fb;
  }
  a[lastWord] &= MwTopMask(to);
  b[lastWord] &= MwTopMask(to);
}

void NegateKnownBits(uint32_t* a, const uint32_t* b, uint32_t width) {
  const uint32_t words = MwWordCount(width);
  uint32_t carry = 1;
  for (uint32_t i = 0; i < words; ++i) {
    // Invert and add one, the carry passing on only while the words of a are 0. Unknown bits take
    // part in the sum with their A bits and get them back in the merge below.
    const uint64_t sum = static_cast<uint64_t>(~a[i]) + carry;
    carry = static_cast<uint32_t>(sum >> 32);
    a[i] = (static_cast<uint32_t>(sum) & ~b[i]) | (a[i] & b[i]);
  }
  a[words - 1] &= MwTopMask(width);
}

bool AnyOne(const uint32_t* a, const uint32_t* b, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i)
    if (a[i] & ~b[i]) return true;
  return false;
}

bool AnyUnknown(const uint32_t* b, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i)
    if (b[i]) return true;
  return false;
}

}  // namespace Kelvox
