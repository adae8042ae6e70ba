// The time typed into "Go": a decimal number, in the display unit or in a
// unit typed after it ("1.5 us"), turned into a count of precision steps.
// Digits beyond the precision are cut, not rounded (1.2345 ns at 1 ps
// steps is 1234).
#pragma once

#include <cstdint>
#include <string>

namespace Kelvox {

struct TKxTimeSettings;

// The text for the box: 0 with the display decimals and the unit
// ("0.000 ns").
std::string GoStartText(const TKxTimeSettings& time);

// False when `text` is no decimal number (digits with at most one point,
// blanks and thin spaces around and between them), the unit after it is
// none of "fs" to "Ts", or the count of steps does not fit 64 bits.
bool ParseGoTime(const std::string& text, const TKxTimeSettings& time, uint64_t& steps);

}  // namespace Kelvox
