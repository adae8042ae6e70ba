// In-place edits of decimal number texts: the steps that turn a count of
// time steps into a number of display units with a chosen number of
// decimals. A text is digits with at most one "." and may carry leading
// blanks or a sign; the edits keep those in front.
//
// The routines work on a std::string; once its capacity suffices they do
// not allocate.
#pragma once

#include <string>

namespace Kelvox {

// Largest |n| that ShiftPoint and SetDecimals accept; beyond it they print
// "internal error" and leave the text unchanged.
inline constexpr int kKxMaxDecimalShift = 4096;

// Removes leading and trailing white space, then leading "0" characters,
// keeping one "0" when nothing else is left and the "0" before a point
// ("007" -> "7", "000" -> "0", "00.5" -> "0.5").
void TrimNumber(std::string& text);

// Divides the number by 10^n (n may be negative): "12345" by 2 is
// "123.45", "5" by 3 is "0.005", "1.5" by -2 is "150".
void ShiftPoint(std::string& text, int n);

// Makes the text show exactly n fractional digits, rounding half up on the
// first removed digit; then leading zeros of the integer part become
// blanks, its last digit always kept. A negative n prints "internal
// error" and leaves the text.
void SetDecimals(std::string& text, int n);

// Adds one unit in the last place: "9.99" becomes "10.00". The carry stops
// at the first character that is neither a digit nor the point; a new "1"
// goes directly before the leftmost digit.
void RoundUpLast(std::string& text);

}  // namespace Kelvox
