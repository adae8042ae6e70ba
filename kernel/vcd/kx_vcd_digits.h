// Value digits of VCD changes straight into bit planes: the fast path of
// every scalar and vector change, with no literal object in between.
#pragma once

#include <cstdint>
#include <string_view>

namespace Kelvox {

// Logic value of one digit as the planes (A, B) have it: 0/l/L 0, 1/h/H 1,
// x/X and the unknown states u/U/w/W/- x, z/Z/? z. False for any other
// character.
bool VcdDigit(char c, uint32_t& a, uint32_t& b);

// Writes the digits (most significant first) into the A and B planes of a
// value of `width` bits (DataWords(width) words each, top word masked).
// Digits beyond the width on the left are dropped; a shorter value is
// extended to the width by its leftmost digit as VCD files mean it: with x
// after an x, with z after a z, with 0 otherwise. False, planes unchanged,
// when a digit is not one of the above or there are none.
// True when every character is a digit of VcdDigit and there is one.
bool VcdDigitsValid(std::string_view digits);

bool VcdDigitsToPlanes(std::string_view digits, uint32_t width, uint32_t* a, uint32_t* b);

}  // namespace Kelvox
