// Character classes of VCD text and the vector scans over the buffer, shared
// by the scanner and the value section's fast path.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Kelvox {
namespace VcdChars {

// White space as the C library's isspace has it in the "C" locale.
inline constexpr std::array<bool, 256> MakeSpaceTable() {
  std::array<bool, 256> table{};
  table[' '] = table['\t'] = table['\n'] = table['\v'] = table['\f'] = table['\r'] = true;
  return table;
}
inline constexpr std::array<bool, 256> kSpace = MakeSpaceTable();

// Characters that end a word: white space, and the 0 behind the data.
inline constexpr std::array<bool, 256> MakeWordEndTable() {
  std::array<bool, 256> table = MakeSpaceTable();
  table[0] = true;
  return table;
}
inline constexpr std::array<bool, 256> kWordEnd = MakeWordEndTable();

// Scalar change values: the four IEEE 1364 states and the further digits
// that VHDL producers write for std_logic (h, l, u, w, -).
inline constexpr std::array<bool, 256> MakeScalarTable() {
  std::array<bool, 256> table{};
  for (char c : std::string_view("01xzXZhHlLuUwW-")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
inline constexpr std::array<bool, 256> kScalar = MakeScalarTable();

inline bool IsSpace(char c) { return kSpace[static_cast<unsigned char>(c)]; }

// Bytes readable behind the data: the vector scans below look at 16 bytes
// at a time and may pass the end of the data by up to 15.
inline constexpr std::size_t kScanPadding = 64;

// The first byte at or after p that may end a word: white space, a 0, or
// another control character (which the caller tells apart). The data is
// followed by a 0, so the scan stops there at the latest.
inline const char* FindWordEndCandidate(const char* p) {
#if defined(__SSE2__)
  const __m128i blank = _mm_set1_epi8(' ');
  for (;;) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Unsigned byte <= ' ' exactly when max(byte, ' ') == ' '.
    const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(bytes, blank), blank));
    if (mask) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#else
  while (static_cast<unsigned char>(*p) > ' ') ++p;
  return p;
#endif
}

}  // namespace VcdChars
}  // namespace Kelvox
