// Times typed into the waveform page's "From" and "To" fields: a number
// with an optional fraction and an optional unit ("120 ns", "1.5us",
// "300" in the display unit), and the field's text for a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

// The time in precision steps (10^precision s); the display unit
// (10^display_unit s) is taken when no unit is typed. A fraction finer
// than the precision is cut. False, with the reason, for a text that is
// not a time or a time past the 64-bit range.
bool ParseTypedTime(std::string_view text, int precision, int display_unit, uint64_t& steps, std::string& error);

// "120 ns": the time in the unit of the display unit's power of a
// thousand, without trailing zeros of its fraction.
std::string TypedTimeText(const TKxUInt64& t, int precision, int display_unit);

}  // namespace Kelvox
