// The time typed into "Go": a decimal number of display units, turned into
// a count of precision steps. Digits beyond the precision are cut, not
// rounded (1.2345 ns at 1 ps steps is 1234).
#pragma once

#include <cstdint>
#include <string>

namespace Kelvox {

// The text for the box: "0", or "0." and one zero per decimal shown.
std::string GoStartText(int decimals);

// `text` in units 10^shift steps large (shift = U - P): false when it is no
// decimal number (digits with at most one point, blanks around) or the
// count of steps does not fit 64 bits.
bool ParseGoTime(const std::string& text, int shift, uint64_t& steps);

}  // namespace Kelvox
