// Power-of-ten time units (1 fs to 100 Ts): their texts, parsing them back,
// exact powers of ten and the date text of banners and dump files.
//
// A unit is an exponent e: the unit is 10^e seconds, e from -15 to 14.
#pragma once

#include <string_view>

namespace Kelvox {

inline constexpr int kKxMinUnitExponent = -15;
inline constexpr int kKxMaxUnitExponent = 14;

// Unit text without a blank: "1ns" (withOne) or "ns" for the first member
// of a group, always "10ns" and "100ns" for the others. An exponent outside
// -15..14 gives "out of range". The text is a static literal.
const char* UnitText(int exponent, bool withOne);

// The same with one blank between number and unit: "1 ns" / "ns", "10 ns".
const char* UnitTextSpaced(int exponent, bool withOne);

// Parses "1", "10" or "100", optional blanks, a unit letter and "s" (or a
// bare "s"), with blanks around: "10 us" gives -5. Returns true on failure.
// On failure `exponent` is unspecified, except -99 when the unit letter is
// none of f p n u m s K M B T.
bool ParseUnit(std::string_view text, int& exponent);

// Reads back a text that UnitText (e, false) makes; 0 when nothing matches.
int UnitFromText(std::string_view text);

// 10^n: exact constants for n in -15..14, a general power otherwise.
long double Pow10(int n);

// Current local date and time as "%B %d, %Y %X" (for example
// "March 07, 2026 14:05:09"), with "\n" appended when `newline` is true.
// The text lives in a per-thread buffer of 98 characters that the next
// call overwrites.
const char* DateText(bool newline);

}  // namespace Kelvox
