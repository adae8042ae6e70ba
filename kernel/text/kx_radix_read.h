// Digit text back into logic-value planes (plane A the value, plane B the
// unknown mark; see kx_radix_digits.h).
//
// Each reader writes all MwWordCount (width) words of a and b (one word for
// width 0, left 0). Digits are taken from the right, one per bit (binary),
// per 3 bits (octal) or per 4 bits (hex); extra digits on the left are
// ignored. A digit valid for the base gives its value with B = 0; "z",
// "Z" and "?" give z; any other character gives x. When the text has fewer
// digits than the width needs, the missing leading digits are 0, except
// that a leftmost x or z digit is repeated to the top. The top words are
// masked to the width. An empty text gives the value 0.
#pragma once

#include <cstdint>
#include <string_view>

namespace Kelvox {

void ReadBinary(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b);
void ReadOctal(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b);
void ReadHex(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b);

// Decimal digits from the left, value := value · 10 + digit modulo
// 2^width; a character that is not a digit counts as the digit 0. B is
// cleared (b may be null when the caller has no B plane).
void ReadDecimal(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b);

}  // namespace Kelvox
