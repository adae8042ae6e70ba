/*
 * Splits the text of a literal into kind, width, flags and digit text, and takes the whole text as
 * a string when it does not parse. The methods of TScanner share one cursor and write straight
 * into the caller's result: Scan reads the sign, ScanNumber decides whether leading digits are the
 * number itself or a size, and ScanBased picks a reader by the base letter. A false from any of
 * them makes ScanLiteral overwrite the partial result through MakeString. So "12" is a decimal,
 * "8'hff" a hex literal of width 8, and "12ab" a string of 32 bits.
 */
#include "kernel/text/kx_literal.h"

#include <string>

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/text/kx_multiword.h"

namespace Kelvox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsX(char c) { return c == 'x' || c == 'X'; }
bool IsZ(char c) { return c == 'z' || c == 'Z' || c == '?'; }

// Character classes of based digits, one table lookup per character.
constexpr uint8_t kBinaryDigit = 0x01;
constexpr uint8_t kOctalDigit = 0x02;
constexpr uint8_t kHexDigit = 0x04;
constexpr uint8_t kXDigit = 0x08;
constexpr uint8_t kZDigit = 0x10;

// Holds one bit for each base a character is valid in: '1' has all three, '7' octal and hex, '9'
// hex only. x, z and ? are valid in all three bases and carry an extra bit, so a scan can collect
// what it saw by OR.
struct TDigitClasses {
  uint8_t of[256] = {};
  constexpr TDigitClasses() {
    for (int c = '0'; c <= '9'; ++c)
      of[c] = kHexDigit | (c <= '7' ? kOctalDigit : 0) | (c <= '1' ? kBinaryDigit : 0);
    for (int c = 'a'; c <= 'f'; ++c) of[c] = of[c - 'a' + 'A'] = kHexDigit;
    const uint8_t all = kBinaryDigit | kOctalDigit | kHexDigit;
    of[static_cast<int>('x')] = of[static_cast<int>('X')] = all | kXDigit;
    of[static_cast<int>('z')] = of[static_cast<int>('Z')] = of[static_cast<int>('?')] = all | kZDigit;
  }
};
constexpr TDigitClasses kDigitClasses;

// The cast keeps a negative char from indexing before the table.
inline uint8_t DigitClass(char c) { return kDigitClasses.of[static_cast<uint8_t>(c)]; }

uint8_t BaseClass(int kind) {
  return kind == kKxLiteralBinary ? kBinaryDigit : kind == kKxLiteralOctal ? kOctalDigit : kHexDigit;
}

// Bits one digit of a based literal stands for.
uint32_t DigitBits(int kind) { return kind == kKxLiteralBinary ? 1 : kind == kKxLiteralOctal ? 3 : 4; }

void MakeString(std::string_view text, TKxLiteral& out) {
  out.kind = kKxLiteralString;
  out.flags = 0;
  out.digits.assign(text.data(), text.size());
  // Computed in 64 bits, since from 536870912 characters on the bit count no longer fits the
  // 32-bit width, which is then capped.
  const uint64_t bits = 8ull * text.size();
  out.width = bits > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bits);
}

void ReportNonDecimal(std::string_view text) {
  ReportFault(kWarnNonDecimalCharacter, "non decimal character in " + std::string(text.substr(0, 2000)),
              "character array treated as a string");
}

class TScanner {
 public:
  TScanner(std::string_view text, TKxLiteral& out) : text_(text), out_(out) {}

  // False when the text turned out to be a string.
  bool Scan();

 private:
  bool AtEnd() const { return i_ >= text_.size(); }
  // Past the end this gives '\0', which matches none of the characters tested for, so callers can
  // look ahead without a bounds check.
  char Peek(std::size_t ahead = 0) const { return i_ + ahead < text_.size() ? text_[i_ + ahead] : '\0'; }
  void SkipBlanks() {
    while (!AtEnd() && IsBlank(text_[i_])) ++i_;
  }
  // Copies decimal digits, skipping "_"; returns how many were copied.
  std::size_t CopyDecimal();
  bool ScanNumber(bool& done);
  bool ScanBased();
  bool ScanChars();
  bool ScanRadixDigits(int kind);
  bool ScanDecimalDigits();

  std::string_view text_;
  TKxLiteral& out_;
  std::size_t i_ = 0;
  std::size_t sign_length_ = 0;  // 1 when the digit text begins with a sign
};

// Only digits are counted, so a lone "_" gives 0 although the cursor moved past it.
std::size_t TScanner::CopyDecimal() {
  std::size_t copied = 0;
  while (!AtEnd() && (IsDigit(text_[i_]) || text_[i_] == '_')) {
    if (text_[i_] != '_') {
      out_.digits.push_back(text_[i_]);
      ++copied;
    }
    ++i_;
  }
  return copied;
}

bool TScanner::Scan() {
  out_.kind = kKxLiteralDecimal;
  out_.width = 32;
  out_.flags = 0;
  out_.digits.clear();
  SkipBlanks();
  if (Peek() == '+' || Peek() == '-') {
    out_.flags |= kKxLiteralHasSign | (Peek() == '-' ? kKxLiteralMinus : 0);
    out_.digits.push_back(Peek());
    sign_length_ = 1;
    ++i_;
    // Blanks after the sign are dropped, so "- 5" gives the digits "-5"; a sign with nothing after
    // it is a string.
    SkipBlanks();
    if (AtEnd()) return false;
  }
  if (IsDigit(Peek())) {
    bool done = false;
    if (!ScanNumber(done)) return false;
    if (done) return true;
  }
  return ScanBased();
}

// A plain number, a real, or the size of a based literal.
bool TScanner::ScanNumber(bool& done) {
  CopyDecimal();
  bool real = false;
  if (Peek() == '.') {
    // A point needs a digit on both sides: "1." ends up as a string, and so does ".5", which never
    // gets here.
    if (!IsDigit(Peek(1))) return false;
    out_.digits.push_back('.');
    ++i_;
    CopyDecimal();
    real = true;
  }
  if (Peek() == 'e' || Peek() == 'E') {
    const std::size_t sign = Peek(1) == '+' || Peek(1) == '-' ? 1 : 0;
    // Likewise an "e" without digits after it, as in "1e" or "1e+", makes the text a string.
    if (!IsDigit(Peek(1 + sign))) return false;
    out_.digits.push_back(Peek());
    if (sign) out_.digits.push_back(Peek(1));
    i_ += 1 + sign;
    CopyDecimal();
    real = true;
  }
  SkipBlanks();
  if (AtEnd()) {
    out_.kind = real ? kKxLiteralReal : kKxLiteralDecimal;
    done = true;
    return true;
  }
  // Something follows the number, so it could only be a size, and a size has no fraction or
  // exponent.
  if (real) return false;
  // The digits were a size.
  uint64_t size = 0;
  for (std::size_t k = sign_length_; k < out_.digits.size(); ++k) {
    size = size * 10 + static_cast<uint64_t>(out_.digits[k] - '0');
    // Checked after every digit, so a long run of digits is refused before size can wrap.
    if (size > kKxMaxWidth) return false;
  }
  // A zero-width value has no digits to hold.
  if (size == 0) return false;
  out_.width = static_cast<uint32_t>(size);
  out_.flags |= kKxLiteralSized;
  // Drops the size digits but keeps the sign, so "-8'd5" ends with the digits "-5" and width 8.
  out_.digits.resize(sign_length_);
  return true;
}

bool TScanner::ScanBased() {
  if (Peek() != '\'') return false;
  out_.flags |= kKxLiteralBased;
  ++i_;
  if (Peek() == 's' || Peek() == 'S') {
    out_.flags |= kKxLiteralSignedBase;
    ++i_;
  }
  if (AtEnd()) return false;
  const char base = text_[i_++];
  switch (base) {
    case 'a':
    case 'A':
      return ScanChars();
    case 'b':
    case 'B':
      return ScanRadixDigits(kKxLiteralBinary);
    case 'o':
    case 'O':
      return ScanRadixDigits(kKxLiteralOctal);
    case 'h':
    case 'H':
      return ScanRadixDigits(kKxLiteralHex);
    case 'd':
    case 'D':
      return ScanDecimalDigits();
    default:
      return false;
  }
}

// "'a": the rest of the text is the characters themselves.
bool TScanner::ScanChars() {
  out_.kind = kKxLiteralString;
  std::string_view rest = text_.substr(i_);
  if (!(out_.flags & kKxLiteralSized)) {
    const uint64_t bits = 8ull * rest.size();
    out_.width = bits > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bits);
  }
  // Only the signed form cuts the characters to the width: "16'saabc" keeps "ab", while "16'aabc"
  // keeps "abc" with width 16.
  if (out_.flags & kKxLiteralSignedBase) rest = rest.substr(0, out_.width / 8);
  out_.digits.assign(rest.data(), rest.size());
  return true;
}

bool TScanner::ScanRadixDigits(int kind) {
  out_.kind = kind;
  SkipBlanks();
  const uint8_t valid = BaseClass(kind);
  std::size_t copied = 0;
  uint8_t seen = 0;
  // Runs of digits joined by "_"; a leading "_" ends the digits at once,
  // which leaves none and so makes a string.
  while (true) {
    const std::size_t start = i_;
    while (!AtEnd()) {
      const uint8_t cls = DigitClass(text_[i_]);
      if (!(cls & valid)) break;
      seen |= cls;
      ++i_;
    }
    out_.digits.append(text_.data() + start, i_ - start);
    copied += i_ - start;
    // Once a digit was read, doubled and trailing underscores are passed over too, as the next run
    // may be empty.
    if (copied == 0 || Peek() != '_') break;
    ++i_;
  }
  if (seen & kXDigit) out_.flags |= kKxLiteralHasX;
  if (seen & kZDigit) out_.flags |= kKxLiteralHasZ;
  SkipBlanks();
  // A character outside the base stops the loop above and is still there now, so "'b102" becomes a
  // string.
  if (!AtEnd() || copied == 0) return false;
  // An unsized literal with more digits than 32 bits hold keeps them all,
  // so a value change of a wide signal loses none of its upper bits.
  if (!(out_.flags & kKxLiteralSized)) {
    // Eight hex digits fit and leave the width at 32; nine make it 36. The width is capped at
    // kKxMaxWidth, but the digits are not cut.
    const uint64_t bits = static_cast<uint64_t>(copied) * DigitBits(kind);
    if (bits > 32) out_.width = bits > kKxMaxWidth ? kKxMaxWidth : static_cast<uint32_t>(bits);
  }
  return true;
}

bool TScanner::ScanDecimalDigits() {
  out_.kind = kKxLiteralDecimal;
  SkipBlanks();
  std::size_t copied = 0;
  const char c = Peek();
  // In decimal, x or z must stand alone, with at most one "_" after it: "8'dx" is accepted,
  // "8'dxx" is a string.
  if (IsX(c) || IsZ(c)) {
    out_.flags |= IsX(c) ? kKxLiteralHasX : kKxLiteralHasZ;
    out_.digits.push_back(c);
    copied = 1;
    ++i_;
    if (Peek() == '_') ++i_;
  } else {
    copied = CopyDecimal();
    // Digits followed by x or z, as in "8'd1x", are reported before the text falls back to a
    // string.
    if (copied > 0 && (IsX(Peek()) || IsZ(Peek()))) {
      ReportNonDecimal(text_);
      return false;
    }
  }
  SkipBlanks();
  return AtEnd() && copied > 0;
}

}  // namespace

// The text must not be a view of out.digits, because Scan clears that string before it reads.
void ScanLiteral(std::string_view text, TKxLiteral& out) {
  if (text.empty()) {
    out.kind = kKxLiteralString;
    out.width = 0;
    out.flags = 0;
    out.digits.clear();
    return;
  }
  TScanner scanner(text, out);
  // Uses the whole original text, with the blanks and sign the scanner had already passed.
  if (!scanner.Scan()) MakeString(text, out);
}

TKxLiteral ScanLiteral(std::string_view text) {
  TKxLiteral out;
  ScanLiteral(text, out);
  return out;
}

}  // namespace Kelvox
