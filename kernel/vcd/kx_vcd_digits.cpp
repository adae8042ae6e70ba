#include "kernel/vcd/kx_vcd_digits.h"

#include <algorithm>
#include <array>

namespace Kelvox {

namespace {

// Per character: bit 0 the A plane, bit 1 the B plane, bit 2 not a digit.
constexpr std::array<uint8_t, 256> MakeDigitTable() {
  std::array<uint8_t, 256> table{};
  for (auto& entry : table) entry = 4;
  for (char c : std::string_view("0lL")) table[static_cast<unsigned char>(c)] = 0;
  for (char c : std::string_view("1hH")) table[static_cast<unsigned char>(c)] = 1;
  for (char c : std::string_view("xXuUwW-")) table[static_cast<unsigned char>(c)] = 2;
  for (char c : std::string_view("zZ?")) table[static_cast<unsigned char>(c)] = 3;
  return table;
}
constexpr std::array<uint8_t, 256> kDigit = MakeDigitTable();

inline uint8_t Code(char c) { return kDigit[static_cast<unsigned char>(c)]; }

}  // namespace

bool VcdDigit(char c, uint32_t& a, uint32_t& b) {
  const uint8_t code = Code(c);
  if (code & 4) return false;
  a = code & 1;
  b = code >> 1;
  return true;
}

bool VcdDigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b) {
  if (digits.empty() || width == 0) return false;
  const uint32_t words = ((width - 1) >> 5) + 1;
  const std::size_t used = std::min<std::size_t>(digits.size(), width);
  const char* const first = digits.data() + (digits.size() - used);
  const char* end = digits.data() + digits.size();

  // Check before writing, so that a bad value leaves the planes alone.
  uint8_t bad = 0;
  for (const char* p = first; p < end; ++p) bad |= Code(*p);
  if (bad & 4) return false;

  // Whole words from the right, 32 digits each.
  uint32_t word = 0;
  for (; end > first; ++word) {
    const char* start = end - std::min<std::ptrdiff_t>(32, end - first);
    uint32_t wa = 0, wb = 0;
    for (const char* p = start; p < end; ++p) {
      const uint8_t code = Code(*p);
      wa = (wa << 1) | (code & 1u);
      wb = (wb << 1) | (code >> 1);
    }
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

}  // namespace Kelvox
