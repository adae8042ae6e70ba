/*
 * Turns a typed value into bit planes and a mask that a history search can compare with.
 * MakeValueQuery checks the row and its width, sets the mask to the full width, and hands the text
 * to the parser for the row's radix. The numeric parsers read the digits into planes, write them
 * back as text and compare the two, which reveals digits that did not fit. Plane a holds the ones;
 * a bit set in plane b is x when its a bit is clear and z when it is set.
 */
#include "viewer/waveform/model/kx_value_query.h"

#include <algorithm>
#include <cctype>

#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_digits.h"
#include "kernel/text/kx_radix_read.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

namespace {

constexpr int kWidthCode = 0x201;
constexpr int kMsbCode = 0x202;
constexpr int kLsbCode = 0x204;
// A width beyond this is no value anyone types.
constexpr int kWidestValue = 1 << 20;

enum class TRadix { Binary, Octal, Decimal, Hex, Chars };

TRadix RadixOf(const TKxWaveWire& row) {
  // A bit row is binary whatever its format says. For other rows the low three bits of the format
  // decide, and values without a case of their own read as hexadecimal.
  if (row.IsBit()) return TRadix::Binary;
  switch (row.format & 7) {
    case 1:
    case 6:
      return TRadix::Chars;
    case 2:
      return TRadix::Binary;
    case 3:
      return TRadix::Octal;
    case 4:
      return TRadix::Decimal;
    default:
      return TRadix::Hex;
  }
}

// Without "_" and blanks, in lower case, "?" as z.
std::string Cleaned(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (ch == '_' || ch == ' ' || ch == '\t') continue;
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out += c == '?' ? 'z' : c;
  }
  return out;
}

// Digits compared as values: leading zeros dropped, and a leading run of
// x or z (which fills the width) as one.
std::string Canonical(std::string digits) {
  for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The last digit is kept even when it is zero, so "000" becomes "0" and "00ff" becomes "ff".
  // Likewise "xxx1" becomes "x1", which lets a short text match the full-width digits read back.
  std::size_t zeros = 0;
  while (zeros + 1 < digits.size() && digits[zeros] == '0') ++zeros;
  digits.erase(0, zeros);
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'z')) {
    std::size_t run = 1;
    while (run + 1 < digits.size() && digits[run] == digits[0]) ++run;
    digits.erase(0, run - 1);
  }
  return digits;
}

bool OnlyOf(const std::string& text, const char* allowed) {
  return !text.empty() && text.find_first_not_of(allowed) == std::string::npos;
}

void FullMask(TKxPlanePattern& p, uint32_t width) {
  p.mask.assign(MwWordCount(width), ~0u);
  // For width 40 the last word's mask is 0xff. A multiple of 32 keeps the full word, as the
  // formula would give 0 there.
  if (width % 32) p.mask.back() = (1u << (width % 32)) - 1;
}

// Two's complement over several words: invert, add one, and pass the carry upwards. In 8 bits, 1
// becomes 0xfffffffe + 1, masked to 0xff. The mask clears the bits above the width.
void Negate(std::vector<uint32_t>& a, const std::vector<uint32_t>& mask) {
  uint64_t carry = 1;
  for (std::size_t w = 0; w < a.size(); ++w) {
    const uint64_t sum = static_cast<uint64_t>(~a[w]) + carry;
    a[w] = static_cast<uint32_t>(sum) & mask[w];
    carry = sum >> 32;
  }
}

bool DigitPattern(TRadix radix, const std::string& text, uint32_t width, TKxPlanePattern& p) {
  // The enumerator is the index here, so the strings must keep the order of TRadix.
  static const char* const kDigits[] = {"01xz", "01234567xz", "", "0123456789abcdefxz"};
  if (!OnlyOf(text, kDigits[static_cast<int>(radix)])) return false;
  p.a.assign(MwWordCount(width), 0);
  p.b.assign(MwWordCount(width), 0);
  std::string back;
  switch (radix) {
    case TRadix::Binary:
      ReadBinary(text, width, p.a.data(), p.b.data());
      BinaryDigits(p.a.data(), p.b.data(), width, back);
      break;
    case TRadix::Octal:
      ReadOctal(text, width, p.a.data(), p.b.data());
      OctalDigits(p.a.data(), p.b.data(), width, back);
      break;
    default:
      ReadHex(text, width, p.a.data(), p.b.data());
      HexDigits(p.a.data(), p.b.data(), width, back);
      break;
  }
  // Digits the width has no room for would be dropped without a word.
  return Canonical(back) == Canonical(text);
}

bool DecimalPattern(const std::string& text, uint32_t width, TKxPlanePattern& p) {
  p.a.assign(MwWordCount(width), 0);
  p.b.assign(MwWordCount(width), 0);
  // A decimal x or z stands for the whole value; it cannot be mixed with digits.
  if (text == "x" || text == "z") {
    p.b = p.mask;
    if (text == "z") p.a = p.mask;
    return true;
  }
  const bool negative = !text.empty() && text[0] == '-';
  const std::string digits = negative ? text.substr(1) : text;
  if (!OnlyOf(digits, "0123456789")) return false;
  ReadDecimal(digits, width, p.a.data(), p.b.data());
  std::string back;
  DecimalDigits(p.a.data(), nullptr, width, 0, back);
  // Canonical drops leading zeros but not blanks, so the padding goes first.
  back.erase(0, back.find_first_not_of(' '));
  // The magnitude is compared before it is negated, since the digits read back have no sign.
  if (Canonical(back) != Canonical(digits)) return false;
  if (negative) Negate(p.a, p.mask);
  return true;
}

// The characters as bytes, the last one in the lowest byte.
bool CharPattern(const std::string& text, uint32_t width, TKxPlanePattern& p) {
  if (text.empty() || text.size() > (width + 7) / 8) return false;
  p.a.assign(MwWordCount(width), 0);
  p.b.assign(MwWordCount(width), 0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t byte = text.size() - 1 - i;
    p.a[byte / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (byte % 4));
  }
  // The size test rounds up to whole bytes, so a partly used top byte is tested here: "AB" is
  // 0x4142, which passes the size test at width 12 but has a bit above it.
  return (p.a.back() & ~p.mask.back()) == 0;
}

// One bit of the vector at the bit row's declared index.
bool BitPattern(TKxViewerHost& host, const TKxWaveWire& row, const std::string& text, uint32_t width,
                TKxPlanePattern& p) {
  const std::string digit = Canonical(text);
  if (digit.size() != 1 || !OnlyOf(digit, "01xz")) return false;
  const int msb = host.VarValue(row.var, kMsbCode), lsb = host.VarValue(row.var, kLsbCode);
  // The distance from lsb in either direction of declaration: index 3 is position 3 in [7:0] and
  // position 4 in [0:7]. The wider type keeps the subtraction from overflowing an int.
  const long long position =
      msb >= lsb ? static_cast<long long>(row.bitIndex) - lsb : static_cast<long long>(lsb) - row.bitIndex;
  if (position < 0 || position >= width) return false;
  const std::size_t words = MwWordCount(width);
  p.a.assign(words, 0);
  p.b.assign(words, 0);
  // Replaces the full-width mask by one bit, so the other bits of the vector do not take part in
  // the match.
  p.mask.assign(words, 0);
  const uint32_t bit = 1u << (position % 32);
  const std::size_t w = static_cast<std::size_t>(position / 32);
  p.mask[w] = bit;
  if (digit == "1" || digit == "z") p.a[w] = bit;
  if (digit == "x" || digit == "z") p.b[w] = bit;
  return true;
}

}  // namespace

std::string QueryRadixName(const TKxWaveWire& row) {
  switch (RadixOf(row)) {
    case TRadix::Binary:
      return "binary";
    case TRadix::Octal:
      return "octal";
    case TRadix::Decimal:
      return "decimal";
    case TRadix::Chars:
      return "characters";
    default:
      return "hexadecimal";
  }
}

bool MakeValueQuery(TKxViewerHost& host, const TKxWaveWire& row, const std::string& text,
                    TKxValueQuery& query) {
  if (!row.var || row.IsArray() || row.IsReal()) return false;
  const int width = host.VarValue(row.var, kWidthCode);
  if (width <= 0 || width > kWidestValue) return false;
  const uint32_t w = static_cast<uint32_t>(width);
  TKxValueQuery q;
  q.var = row.var;
  q.element = row.element;
  q.text = text;
  FullMask(q.pattern, w);
  const TRadix radix = RadixOf(row);
  bool ok = false;
  if (row.IsBit()) {
    ok = BitPattern(host, row, Cleaned(text), w, q.pattern);
  } else if (radix == TRadix::Chars) {
    ok = CharPattern(text, w, q.pattern);
  } else if (radix == TRadix::Decimal) {
    ok = DecimalPattern(Cleaned(text), w, q.pattern);
  } else {
    ok = DigitPattern(radix, Cleaned(text), w, q.pattern);
  }
  // The caller's query is overwritten just on success, so a refused text leaves the earlier one in
  // place.
  if (ok) query = std::move(q);
  return ok;
}

}  // namespace Kelvox
