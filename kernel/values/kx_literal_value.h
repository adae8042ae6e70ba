// The value of a scanned literal (see kernel/text/kx_literal.h): its width,
// the variable flags it implies, and its digits read into bit planes.
// Shared by TKxData::FromLiteral and the variables' text setter, which
// reads value changes straight into a variable's planes.
#pragma once

#include <cstdint>

#include "kernel/text/kx_literal.h"

namespace Kelvox {

// Width of the literal's value: the scanner's width, a string capped at
// the widest value (its last characters kept), an empty string 8 bits.
uint32_t LiteralValueWidth(const TKxLiteral& literal);

// The variable flags the literal implies: 0x800 for a string; otherwise
// the signed flag 0x08000000 unless it is based and unsigned, 0x200 when
// unsized, and 0x20 for a negative literal with keepNegative. Reals give
// 0x08000A00.
uint32_t LiteralVarFlags(const TKxLiteral& literal, bool keepNegative);

// Reads the digits of a logic literal (string, binary, octal, decimal,
// hexadecimal) into planes a and b of `width` bits: MwWordCount(width) words
// each. A decimal literal holding an x (z) digit is all x (z). The value
// is not negated. False for a kind that is none of these.
bool ReadLiteralPlanes(const TKxLiteral& literal, uint32_t width, uint32_t* a, uint32_t* b);

// The number of a real literal.
double LiteralReal(const TKxLiteral& literal);

}  // namespace Kelvox
