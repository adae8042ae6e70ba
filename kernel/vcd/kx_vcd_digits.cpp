#include "kernel/vcd/kx_vcd_digits.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "kernel/text/kx_multiword.h"

namespace Kelvox {

namespace {

inline uint8_t Code(char c) { return VcdDigitCode(c); }

// Bits of byte values reversed, for turning digit masks (first digit in
// bit 0) into values (first digit most significant).
constexpr std::array<uint8_t, 256> MakeReverseTable() {
  std::array<uint8_t, 256> table{};
  for (int i = 0; i < 256; ++i) {
    int r = 0;
    for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
    table[static_cast<std::size_t>(i)] = static_cast<uint8_t>(r);
  }
  return table;
}
constexpr std::array<uint8_t, 256> kReverse = MakeReverseTable();

inline uint32_t Reverse16(uint32_t m) { return static_cast<uint32_t>(kReverse[m & 0xFF]) << 8 | kReverse[m >> 8]; }

#if defined(__SSE2__)
// The A and B bits of sixteen digits (the one at p + i in bit i) when each
// of those in `keep` is 0, 1, x or z (either case); false otherwise. Plain
// 0/1 digits, the bulk, are told by one compare ('0' | 1 == '1'); x and z
// by two more (| 0x20 makes X x and Z z, and no other byte either).
inline bool SixteenDigits(__m128i bytes, uint32_t keep, uint32_t& a_bits, uint32_t& b_bits) {
  const __m128i one = _mm_set1_epi8('1');
  const __m128i is1 = _mm_cmpeq_epi8(bytes, one);
  const uint32_t plain =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), one)));
  if ((plain & keep) == keep) [[likely]] {
    a_bits = static_cast<uint32_t>(_mm_movemask_epi8(is1)) & keep;
    b_bits = 0;
    return true;
  }
  const __m128i lower = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  const __m128i isx = _mm_cmpeq_epi8(lower, _mm_set1_epi8('x'));
  const __m128i isz = _mm_cmpeq_epi8(lower, _mm_set1_epi8('z'));
  const __m128i is0 = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('0'));
  const uint32_t known =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(is0, is1), _mm_or_si128(isx, isz))));
  if ((known & keep) != keep) return false;
  a_bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(is1, isz))) & keep;
  b_bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(isx, isz))) & keep;
  return true;
}
#endif

// ORs the digits [first, end) into zeroed words of a and b, the last digit
// at bit 0 of a[0]; false when one is not a digit (the words then hold
// part of the value). Digits go sixteen at a time from the right, a word
// taking whole steps, so no step straddles two words. The fewer than
// sixteen left at the front go eight at a time, then one by one; with
// kPadded (sixteen bytes readable behind end, as in the reader's blocks)
// they are one more step of sixteen read from first, the bytes behind
// them masked off. Digits other than 0, 1, x and z go one by one.
template <bool kPadded>
bool DigitsFromRight(const char* first, const char* end, uint32_t* a, uint32_t* b) {
  std::size_t bit = 0;
  uint8_t bad = 0;
  const char* p = end;
  auto one_by_one = [&](const char* from) {
    while (p > from) {
      const uint8_t code = Code(*--p);
      bad |= code;
      a[bit >> 5] |= static_cast<uint32_t>(code & 1u) << (bit & 31);
      b[bit >> 5] |= static_cast<uint32_t>((code >> 1) & 1u) << (bit & 31);
      ++bit;
    }
  };
#if defined(__SSE2__)
  while (p - first >= 16) {
    const char* const block = p - 16;
    uint32_t a_bits, b_bits;
    if (!SixteenDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), 0xFFFF, a_bits, b_bits)) {
      one_by_one(block);
      continue;
    }
    a[bit >> 5] |= Reverse16(a_bits) << (bit & 31);
    if (b_bits) b[bit >> 5] |= Reverse16(b_bits) << (bit & 31);
    bit += 16;
    p = block;
  }
  if constexpr (kPadded) {
    const unsigned n = static_cast<unsigned>(p - first);
    uint32_t a_bits, b_bits;
    if (n && SixteenDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first)), (1u << n) - 1, a_bits,
                           b_bits)) {
      // Digit i of the n at bit n - 1 - i above the ones done.
      a[bit >> 5] |= (Reverse16(a_bits) >> (16 - n)) << (bit & 31);
      b[bit >> 5] |= (Reverse16(b_bits) >> (16 - n)) << (bit & 31);
      return !(bad & 4);
    }
  }
#endif
  if (p - first >= 8) {
    uint64_t x;
    std::memcpy(&x, p - 8, sizeof x);
    // Eight 0/1 digits gathered into the top byte by one multiply, the
    // first highest, without carries (every partial product lands on a bit
    // of its own).
    if (!((x ^ 0x3030303030303030ull) & 0xFEFEFEFEFEFEFEFEull)) {
      a[bit >> 5] |= static_cast<uint32_t>(((x & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56)
                     << (bit & 31);
      bit += 8;
      p -= 8;
    }
  }
  one_by_one(first);
  return !(bad & 4);
}

// VcdDigitsToPlanes, and with kPadded its form for digits in a block.
template <bool kPadded>
bool DigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b) {
  if (digits.empty() || width == 0) return false;
  const uint32_t words = MwWordCount(width);
  const std::size_t used = std::min<std::size_t>(digits.size(), width);
  const char* const first = digits.data() + (digits.size() - used);
  const char* end = digits.data() + digits.size();

  // A bad value leaves the planes alone: values of up to kLocalWords words
  // are converted in one pass into local words, longer ones checked first.
  constexpr uint32_t kLocalWords = 8;
  const uint32_t digit_words = MwWordCount(static_cast<uint32_t>(used));
  if (digit_words <= kLocalWords) {
    uint32_t local_a[kLocalWords] = {}, local_b[kLocalWords] = {};
    if (!DigitsFromRight<kPadded>(first, end, local_a, local_b)) return false;
    std::copy(local_a, local_a + digit_words, a);
    std::copy(local_b, local_b + digit_words, b);
  } else {
    if (!VcdDigitsValid({first, static_cast<std::size_t>(end - first)})) return false;
    std::fill(a, a + digit_words, 0u);
    std::fill(b, b + digit_words, 0u);
    DigitsFromRight<kPadded>(first, end, a, b);
  }
  uint32_t word = digit_words;

  // Extension above the digits.
  const uint8_t lead = Code(digits.front());
  const uint32_t fill_b = (lead >> 1) ? 0xFFFFFFFFu : 0u;
  const uint32_t fill_a = lead == 3 ? 0xFFFFFFFFu : 0u;
  if (used < width) {
    const uint32_t top_digits = static_cast<uint32_t>(used & 31);
    if (top_digits) {
      const uint32_t above = ~((1u << top_digits) - 1);
      a[word - 1] |= fill_a & above;
      b[word - 1] |= fill_b & above;
    }
    for (; word < words; ++word) {
      a[word] = fill_a;
      b[word] = fill_b;
    }
  }
  a[words - 1] &= MwTopMask(width);
  b[words - 1] &= MwTopMask(width);
  return true;
}

// VcdDigitsToWord, and with kPadded its form for digits in a block.
// The used (1 to 32) digits before end as one word, in one or two steps of
// sixteen, where the block's slack lets them be read whole and each is 0,
// 1, x or z: the path of nearly every vector of a dump. False otherwise
// (nothing written), for DigitsFromRight to take them.
template <bool kPadded>
[[gnu::always_inline]] inline bool WordFromBlock(const char* end, unsigned used, uint32_t& wa, uint32_t& wb) {
#if defined(__SSE2__)
  if constexpr (kPadded) {
    const unsigned low = used < 16 ? used : 16;
    uint32_t a_bits, b_bits;
    if (!SixteenDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - low)), (1u << low) - 1, a_bits,
                       b_bits))
      return false;
    uint32_t a_word = Reverse16(a_bits) >> (16 - low);
    uint32_t b_word = Reverse16(b_bits) >> (16 - low);
    if (used > 16) {
      const unsigned high = used - 16;
      if (!SixteenDigits(_mm_loadu_si128(reinterpret_cast<const __m128i*>(end - used)), (1u << high) - 1, a_bits,
                         b_bits))
        return false;
      a_word |= (Reverse16(a_bits) >> (16 - high)) << 16;
      b_word |= (Reverse16(b_bits) >> (16 - high)) << 16;
    }
    wa = a_word;
    wb = b_word;
    return true;
  }
#endif
  (void)end;
  (void)used;
  (void)wa;
  (void)wb;
  return false;
}

template <bool kPadded>
bool DigitsToWord(std::string_view digits, uint32_t width, uint32_t& a, uint32_t& b) {
  if (digits.empty() || width == 0 || width > 32) return false;
  const std::size_t used = std::min<std::size_t>(digits.size(), width);
  const char* const end = digits.data() + digits.size();
  uint32_t wa = 0, wb = 0;
  if (!WordFromBlock<kPadded>(end, static_cast<unsigned>(used), wa, wb) &&
      !DigitsFromRight<kPadded>(end - used, end, &wa, &wb))
    return false;
  if (used < width) {
    // Extension above the digits by the leftmost one, as VcdDigitsToPlanes.
    const uint8_t lead = Code(digits.front());
    const uint32_t above = ~0u << used;
    if (lead >> 1) wb |= above;
    if (lead == 3) wa |= above;
  }
  const uint32_t mask = MwTopMask(width);
  a = wa & mask;
  b = wb & mask;
  return true;
}

}  // namespace

bool VcdDigit(char c, uint32_t& a, uint32_t& b) {
  const uint8_t code = Code(c);
  if (code & 4) return false;
  a = code & 1;
  b = code >> 1;
  return true;
}

bool VcdDigitsValid(std::string_view digits) {
  if (digits.empty()) return false;
  const char* p = digits.data();
  const char* const end = p + digits.size();
#if defined(__SSE2__)
  // Plain 0/1 runs sixteen at a time; other digits one by one below.
  const __m128i one = _mm_set1_epi8('1');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), one)) != 0xFFFF) break;
    p += 16;
  }
#endif
  uint8_t bad = 0;
  for (; p < end; ++p) bad |= Code(*p);
  return !(bad & 4);
}

bool VcdDigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b) {
  return DigitsToPlanes<false>(digits, width, a, b);
}

bool VcdDigitsToWord(std::string_view digits, uint32_t width, uint32_t& a, uint32_t& b) {
  return DigitsToWord<false>(digits, width, a, b);
}

bool VcdBlockDigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b) {
  return DigitsToPlanes<true>(digits, width, a, b);
}

bool VcdBlockDigitsToWord(std::string_view digits, uint32_t width, uint32_t& a, uint32_t& b) {
  return DigitsToWord<true>(digits, width, a, b);
}

}  // namespace Kelvox
