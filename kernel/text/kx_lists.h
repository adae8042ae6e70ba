// The two small lists the viewer asks the user for: a number or a pair of
// numbers (array display ranges) and bit lists such as "(2,0),31" (bit
// rows). Numbers take an optional sign and are hexadecimal after "0x",
// octal with a leading "0", else decimal; a number outside the int range
// fails.
#pragma once

#include <string_view>
#include <vector>

namespace Kelvox {

// "a" or "a, b" with blanks anywhere between the items; only the first 511
// characters are read. Returns true on failure. isPair tells whether b was
// given; second is left as it was otherwise.
bool ParsePair(std::string_view text, bool& isPair, int& first, int& second);

// A comma-separated list of bits "n" and ranges "(n)" or "(n,m)". Returns
// true on failure; on success item i covers the bits starts[i] to ends[i]
// (both lists are replaced, equal in length; empty on failure). "(2,0),31" gives starts 2, 31
// and ends 0, 31; "1 2" and "(1,2" fail.
bool ParseBitList(std::string_view text, std::vector<int>& starts, std::vector<int>& ends);

}  // namespace Kelvox
