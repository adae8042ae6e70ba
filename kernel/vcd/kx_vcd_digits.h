// Value digits of VCD changes straight into bit planes: the fast path of
// every scalar and vector change, with no literal object in between.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kelvox {

// Per character: bit 0 the A plane, bit 1 the B plane, bit 2 not a digit.
inline constexpr std::array<uint8_t, 256> MakeVcdDigitCodes() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = 4;
  for (char c : std::string_view("0lL")) table[static_cast<unsigned char>(c)] = 0;
  for (char c : std::string_view("1hH")) table[static_cast<unsigned char>(c)] = 1;
  for (char c : std::string_view("xXuUwW-")) table[static_cast<unsigned char>(c)] = 2;
  for (char c : std::string_view("zZ?")) table[static_cast<unsigned char>(c)] = 3;
  return table;
}
inline constexpr std::array<uint8_t, 256> kVcdDigitCodes = MakeVcdDigitCodes();

// The code of one digit as in kVcdDigitCodes, inline for the value-change
// fast path.
inline uint8_t VcdDigitCode(char c) { return kVcdDigitCodes[static_cast<unsigned char>(c)]; }

// Logic value of one digit as the planes (A, B) have it: 0/l/L 0, 1/h/H 1,
// x/X and the unknown states u/U/w/W/- x, z/Z/? z. False for any other
// character.
bool VcdDigit(char c, uint32_t& a, uint32_t& b);

// True when every character is a digit of VcdDigit and there is one.
bool VcdDigitsValid(std::string_view digits);

// Writes the digits (most significant first) into the A and B planes of a
// value of `width` bits (MwWordCount (width) words each, top word masked).
// Digits beyond the width on the left are dropped; a shorter value is
// extended to the width by its leftmost digit as VCD files mean it: with x
// after an x, with z after a z, with 0 otherwise. False, planes unchanged,
// when a digit is not one of the above or there are none.
bool VcdDigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b);

// VcdDigitsToPlanes for a value of 1 to 32 bits, in one pass over the
// digits into the words a and b, which stay unchanged on failure. False
// also for a width outside 1 to 32.
bool VcdDigitsToWord(std::string_view digits, uint32_t width, uint32_t& a, uint32_t& b);

// The same for digits in the reader's blocks, behind which at least
// kVcdBlockSlack bytes can be read: the digits left over from whole steps
// of sixteen are read as one more step.
inline constexpr std::size_t kVcdBlockSlack = 16;
bool VcdBlockDigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b);
bool VcdBlockDigitsToWord(std::string_view digits, uint32_t width, uint32_t& a, uint32_t& b);

// The value of exactly `width` (1 to 16) plain 0 and 1 digits in a block, as
// VcdBlockDigitsToWord reads them (its B word 0): most vector changes of a
// dump, inline. False, a untouched, for anything else.
inline bool VcdBlockPlainWord(std::string_view digits, uint32_t width, uint32_t& a) {
#if defined(__SSE2__)
  if (digits.size() != width || width == 0 || width > 16) return false;
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(digits.data()));
  const __m128i one = _mm_set1_epi8('1');
  const uint32_t keep = (1u << width) - 1;
  // '0' | 1 == '1', and no other byte.
  const uint32_t plain =
      static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_or_si128(bytes, _mm_set1_epi8(1)), one)));
  if ((plain & keep) != keep) return false;
  // Digit i at bit i; the first digit is the most significant.
  uint32_t x = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, one))) & keep;
  x = ((x >> 1) & 0x5555u) | ((x & 0x5555u) << 1);
  x = ((x >> 2) & 0x3333u) | ((x & 0x3333u) << 2);
  x = ((x >> 4) & 0x0F0Fu) | ((x & 0x0F0Fu) << 4);
  x = ((x >> 8) & 0x00FFu) | ((x & 0x00FFu) << 8);
  a = x >> (16 - width);
  return true;
#else
  (void)digits;
  (void)width;
  (void)a;
  return false;
#endif
}

}  // namespace Kelvox
