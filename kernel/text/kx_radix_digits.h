// Digit text of logic values: binary, octal, hexadecimal and decimal, with
// the rules for x and z digits; the bytes of a value as characters.
//
// A value is given as its planes, arrays of 32-bit words, bit i at bit
// i mod 32 of word i / 32: plane A the value, plane B the unknown mark
// ((A,B) = (0,1) is x, (1,1) is z). Each plane has MwWordCount (width)
// words; bits above the width are ignored. A width of 0 writes no digit.
// A null B plane counts as all 0.
//
// Every writer has two forms:
// - a buffer form (..., char* out, std::size_t capacity) that returns the
//   length of the whole text; when capacity is larger than that length the
//   text and its terminator are written, otherwise only an empty text (when
//   capacity > 0), so a digit text is never silently cut;
// - an append form (..., std::string& out) that appends the text, so a
//   caller that reuses its string allocates nothing once it is big enough.
// Neither allocates for widths up to 64 bits; the decimal writers of wider
// values use a per-thread scratch array that keeps its size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Kelvox {

// Text lengths of the writers for `width` bits.
constexpr std::size_t BinaryDigitCount(uint32_t width) { return width; }
constexpr std::size_t OctalDigitCount(uint32_t width) { return width == 0 ? 0 : (width - 1) / 3 + 1; }
constexpr std::size_t HexDigitCount(uint32_t width) { return width == 0 ? 0 : (width - 1) / 4 + 1; }
// ceil(width · log10 2): the digits of the largest unsigned value of width.
std::size_t DecimalFieldWidth(uint32_t width);
// The decimal writers' field: DecimalFieldWidth, one more with a sign bit.
std::size_t DecimalDigitCount(uint32_t width, uint32_t signBit);

// One character per bit, most significant first: "0", "1", or for B = 1
// "z" when A = 1 and "x" when A = 0.
std::size_t BinaryDigits(const uint32_t* a, const uint32_t* b, uint32_t width, char* out,
                         std::size_t capacity);
void BinaryDigits(const uint32_t* a, const uint32_t* b, uint32_t width, std::string& out);

// One character per 3 (octal) or 4 (hex) bits counted from bit 0, the first
// character holding the remaining top bits; groups run across word
// boundaries. Digits are lower case. A group whose B bits are all set is
// "x" (A all 0), "z" (A all 1) or "X" (A mixed); a group with some B bits
// set is "Z" when A is 1 on all of them, else "X".
std::size_t OctalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, char* out,
                        std::size_t capacity);
void OctalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, std::string& out);
std::size_t HexDigits(const uint32_t* a, const uint32_t* b, uint32_t width, char* out, std::size_t capacity);
void HexDigits(const uint32_t* a, const uint32_t* b, uint32_t width, std::string& out);

// Decimal text right-aligned in a field of DecimalDigitCount (width,
// signBit) characters, blanks to the left. signBit is the index of the sign
// bit, 0 for unsigned: when that bit of A is 1 the value is negated over the
// width and "-" stands directly before the first digit. When any B bit is
// set the text is DecimalFieldWidth (width) characters, blanks with one
// letter last: all bits unknown gives "x" (all x), "z" (all z) or "X"; some
// bits unknown gives "Z" when all of those are z, else "X".
std::size_t DecimalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t signBit, char* out,
                          std::size_t capacity);
void DecimalDigits(const uint32_t* a, const uint32_t* b, uint32_t width, uint32_t signBit, std::string& out);

// Two-state writers: plane A alone (B taken as 0), for strength planes.
std::size_t BinaryDigits2(const uint32_t* a, uint32_t width, char* out, std::size_t capacity);
void BinaryDigits2(const uint32_t* a, uint32_t width, std::string& out);
std::size_t OctalDigits2(const uint32_t* a, uint32_t width, char* out, std::size_t capacity);
void OctalDigits2(const uint32_t* a, uint32_t width, std::string& out);
std::size_t HexDigits2(const uint32_t* a, uint32_t width, char* out, std::size_t capacity);
void HexDigits2(const uint32_t* a, uint32_t width, std::string& out);
std::size_t DecimalDigits2(const uint32_t* a, uint32_t width, uint32_t signBit, char* out,
                           std::size_t capacity);
void DecimalDigits2(const uint32_t* a, uint32_t width, uint32_t signBit, std::string& out);

// The value's bytes as characters, from its top non-zero byte down to byte
// 0 (one "\0" character for a zero value). A byte is copied when `raw` is
// true or it is printable (32..126), tab or newline; otherwise it is
// written by EscapeChar.
std::size_t CharDigits(const uint32_t* a, uint32_t width, bool raw, char* out, std::size_t capacity);
void CharDigits(const uint32_t* a, uint32_t width, bool raw, std::string& out);
// Longest text CharDigits writes for `width` bits.
constexpr std::size_t CharDigitsMaxCount(uint32_t width) {
  return width <= 8 ? 4 : 4 * ((static_cast<std::size_t>(width) + 7) / 8);
}

// "\" and the octal digits of c without leading zeros: "\0", "\10",
// "\177", "\310". Writes at most 4 characters and a terminator into out;
// returns the length.
std::size_t EscapeChar(uint8_t c, char out[5]);

// Puts "_" between groups of groupSize characters counted from the right
// ("11111111" by 4 is "1111_1111", "123456" by 5 is "1_23456"). No change
// when the text has at most one character, when groupSize is 0 or at least
// maxLength, or when the grouped text would be longer than maxLength.
// The char form works in place: text's buffer holds maxLength + 1 bytes.
void GroupDigits(char* text, std::size_t groupSize, std::size_t maxLength);
void GroupDigits(std::string& text, std::size_t groupSize, std::size_t maxLength);

}  // namespace Kelvox
