#include "kernel/vcd/kx_vcd_digits.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// One word of up to 32 digits [start, end), most significant first. Runs of
// 16 plain 0/1 digits take one vector compare; anything else goes digit by
// digit.
inline void WordFromDigits(const char* start, const char* end, uint32_t& wa, uint32_t& wb) {
  wa = 0;
  wb = 0;
  const char* p = start;
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi8('1');
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // '0' | 1 == '1': all sixteen are 0 or 1.
    const int plain = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), one));
    if (plain != 0xFFFF) break;
    const uint32_t ones = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, one)));
    wa = (wa << 16) | Reverse16(ones);
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    const uint8_t code = Code(*p);
    wa = (wa << 1) | (code & 1u);
    wb = (wb << 1) | (code >> 1);
  }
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
  if (digits.empty() || width == 0) return false;
  const uint32_t words = ((width - 1) >> 5) + 1;
  const std::size_t used = std::min<std::size_t>(digits.size(), width);
  const char* const first = digits.data() + (digits.size() - used);
  const char* end = digits.data() + digits.size();

  // Check before writing, so that a bad value leaves the planes alone.
  if (!VcdDigitsValid({first, static_cast<std::size_t>(end - first)})) return false;

  // Whole words from the right, 32 digits each.
  uint32_t word = 0;
  for (; end > first; ++word) {
    const char* start = end - std::min<std::ptrdiff_t>(32, end - first);
    uint32_t wa, wb;
    WordFromDigits(start, end, wa, wb);
    a[word] = wa;
    b[word] = wb;
    end = start;
  }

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
  const uint32_t top = width & 31;
  if (top) {
    a[words - 1] &= (1u << top) - 1;
    b[words - 1] &= (1u << top) - 1;
  }
  return true;
}

bool VcdDigitsToWord(std::string_view digits, uint32_t width, uint32_t& a, uint32_t& b) {
  if (digits.empty() || width == 0 || width > 32) return false;
  const std::size_t used = std::min<std::size_t>(digits.size(), width);
  const char* p = digits.data() + (digits.size() - used);
  const char* const end = digits.data() + digits.size();
  uint32_t wa = 0, wb = 0;
  // Eight plain 0/1 digits at a time: each byte is '0' or '1' exactly when
  // it differs from '0' in bit 0 at most; the multiply gathers the eight
  // low bits into the top byte, the first digit highest, without carries
  // (every partial product lands on a bit of its own).
  while (end - p >= 8) {
    uint64_t x;
    std::memcpy(&x, p, sizeof x);
    if ((x ^ 0x3030303030303030ull) & 0xFEFEFEFEFEFEFEFEull) break;
    wa = wa << 8 | static_cast<uint32_t>(((x & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56);
    p += 8;
  }
  uint8_t bad = 0;
  for (; p < end; ++p) {
    const uint8_t code = Code(*p);
    bad |= code;
    wa = (wa << 1) | (code & 1u);
    wb = (wb << 1) | ((code >> 1) & 1u);
  }
  if (bad & 4) return false;
  if (used < width) {
    // Extension above the digits by the leftmost one, as VcdDigitsToPlanes.
    const uint8_t lead = Code(digits.front());
    const uint32_t above = ~0u << used;
    if (lead >> 1) wb |= above;
    if (lead == 3) wa |= above;
  }
  const uint32_t mask = width == 32 ? 0xFFFFFFFFu : (1u << width) - 1;
  a = wa & mask;
  b = wb & mask;
  return true;
}

}  // namespace Kelvox
