// Scanner of Verilog-style number literals: 8'hFF, -4'sd3, 'b1x0z, 12,
// 3.5e2, 8'aAB; anything else is a string of characters.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Kelvox {

// Literal kinds.
inline constexpr int kKxLiteralString = 1;
inline constexpr int kKxLiteralBinary = 2;
inline constexpr int kKxLiteralOctal = 3;
inline constexpr int kKxLiteralDecimal = 4;
inline constexpr int kKxLiteralHex = 5;
inline constexpr int kKxLiteralReal = 7;

// Literal flags.
inline constexpr uint32_t kKxLiteralBased = 0x01;       // a quote was seen
inline constexpr uint32_t kKxLiteralSized = 0x02;       // a width stood before the quote
inline constexpr uint32_t kKxLiteralHasSign = 0x04;     // "+" or "-" before the number
inline constexpr uint32_t kKxLiteralMinus = 0x08;       // the sign was "-"
inline constexpr uint32_t kKxLiteralHasX = 0x10;        // the digits contain x
inline constexpr uint32_t kKxLiteralHasZ = 0x20;        // the digits contain z or ?
inline constexpr uint32_t kKxLiteralSignedBase = 0x80;  // "'s"

struct TKxLiteral {
  int kind = kKxLiteralString;
  uint32_t width = 0;
  uint32_t flags = 0;
  // The digits without "_" (with a leading "+" or "-" when one was given),
  // the characters of an "'a" literal, or the whole text of a string.
  std::string digits;
};

// Scans `text` into `out` (whose digits string keeps its capacity).
// Unsized literals are 32 bits wide, except a binary, octal or hex literal
// whose digits need more than 32 bits: it takes the width of its digits
// (one, three or four bits a digit), at most kKxMaxWidth. A sized width
// above kKxMaxWidth makes the text a string. A decimal literal whose digits
// are followed by x, z or ? reports warning 0x42008010 and is a string.
void ScanLiteral(std::string_view text, TKxLiteral& out);
TKxLiteral ScanLiteral(std::string_view text);

}  // namespace Kelvox
