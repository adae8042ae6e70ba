// Value digits of VCD changes straight into bit planes: the fast path of
// every scalar and vector change, with no literal object in between.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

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

}  // namespace Kelvox
