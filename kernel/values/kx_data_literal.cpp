/*
 * Turns scanned literal text into a stored value. FromLiteral scans the text, then either stores a
 * double or reshapes the value into a logic vector and has its A and B planes filled by the reader
 * for the literal's radix. Width, flags and digit reading are free functions that never touch a
 * TKxData, so other code can read a literal straight into its own planes. Digits are read as a
 * magnitude; the sign is applied afterwards or handed back as a flag.
 */
#include <algorithm>
#include <cstdlib>
#include <string>

#include "kernel/kx_exception.h"
#include "kernel/kx_output.h"
#include "kernel/text/kx_multiword.h"
#include "kernel/text/kx_radix_read.h"
#include "kernel/values/kx_data.h"
#include "kernel/values/kx_literal_value.h"

namespace Kelvox {

namespace {

// The digits without a leading sign: the readers take any other character
// for an x digit.
std::string_view Unsigned(const std::string& digits) {
  // The view points into the caller's string and is valid only while that string is unchanged.
  std::string_view view(digits);
  if (!view.empty() && (view.front() == '+' || view.front() == '-')) view.remove_prefix(1);
  return view;
}

// Characters from the right into bytes from byte 0 up.
void ReadChars(std::string_view text, uint32_t width, uint32_t* a, uint32_t* b) {
  const uint32_t words = MwWordCount(width);
  std::fill(a, a + words, 0u);
  std::fill(b, b + words, 0u);
  // Text too long for the width loses its leading characters: "abc" at width 12 takes 'c' and 'b',
  // and the top mask then cuts 'b' to four bits, giving 0x263.
  const std::size_t bytes = std::min<std::size_t>(text.size(), (static_cast<std::size_t>(width) + 7) / 8);
  for (std::size_t k = 0; k < bytes; ++k) {
    const uint32_t c = static_cast<unsigned char>(text[text.size() - 1 - k]);
    a[k >> 2] |= c << ((k & 3) * 8);
  }
  a[words - 1] &= MwTopMask(width);
}

}  // namespace

uint32_t LiteralValueWidth(const TKxLiteral& literal) {
  if (literal.kind == kKxLiteralString) {
    if (literal.width == 0) return 8;
    return std::min(literal.width, kKxMaxWidth);
  }
  return literal.width == 0 ? 32 : std::min(literal.width, kKxMaxWidth);
}

uint32_t LiteralVarFlags(const TKxLiteral& literal, bool keepNegative) {
  if (literal.kind == kKxLiteralReal) return kLiteralFlagReal;
  if (literal.kind == kKxLiteralString) return kLiteralFlagString;
  uint32_t flags = 0;
  if ((literal.flags & kKxLiteralMinus) && keepNegative) flags |= kLiteralFlagNegate;
  // A plain unsized 5 is signed and gives 0x08000200.
  const bool basedUnsigned = (literal.flags & kKxLiteralBased) && !(literal.flags & kKxLiteralSignedBase);
  if (!basedUnsigned) flags |= kDataSigned;
  if (!(literal.flags & kKxLiteralSized)) flags |= kLiteralFlagUnsized;
  return flags;
}

bool ReadLiteralPlanes(const TKxLiteral& literal, uint32_t width, uint32_t* a, uint32_t* b) {
  switch (literal.kind) {
    case kKxLiteralString:
      ReadChars(literal.digits, width, a, b);
      return true;
    case kKxLiteralBinary:
      ReadBinary(Unsigned(literal.digits), width, a, b);
      return true;
    case kKxLiteralOctal:
      ReadOctal(Unsigned(literal.digits), width, a, b);
      return true;
    case kKxLiteralHex:
      ReadHex(Unsigned(literal.digits), width, a, b);
      return true;
    case kKxLiteralDecimal:
      // A single digit stands for the whole number, and x wins when both flags are set.
      if (literal.flags & kKxLiteralHasX)
        ReadHex("x", width, a, b);
      else if (literal.flags & kKxLiteralHasZ)
        ReadHex("z", width, a, b);
      else
        ReadDecimal(Unsigned(literal.digits), width, a, b);
      return true;
    default:
      return false;
  }
}

double LiteralReal(const TKxLiteral& literal) { return std::strtod(literal.digits.c_str(), nullptr); }

uint32_t TKxData::FromLiteral(std::string_view text, bool keepNegative) {
  // The scanner's digit string keeps its capacity between calls.
  static thread_local TKxLiteral literal;
  ScanLiteral(text, literal);
  if (literal.kind == kKxLiteralReal) {
    BecomeDouble();
    type = kDataDouble | (type & kDataAttached);
    layout_.double_slot[0] = LiteralReal(literal);
    layout_.double_slot[1] = 0.0;
    return kLiteralFlagReal;
  }
  // Relies on the logic kinds lying contiguously between string and hex in the enum.
  const bool known = literal.kind >= kKxLiteralString && literal.kind <= kKxLiteralHex;
  if (!known) {
    ReportFault(kFatalStringToNumber, "fault in string-to-number conversion", "abort");
    return 0;
  }
  // Tested before the type word is rewritten below, since it depends on the old class bits and
  // width.
  const bool keepValue = literal.kind == kKxLiteralString && literal.digits.empty() && (type & kDataLogic) &&
                         !(type & (kDataTemporary | kDataDimensionMask)) && width_ > 0;
  BecomeLogic();
  type = kDataLogic | (type & kDataAttached);
  if (keepValue) return kLiteralFlagString;
  const uint32_t width = LiteralValueWidth(literal);
  // Must precede A() and B(): the width decides whether planes lie in place or in a block.
  Resize(width);
  ReadLiteralPlanes(literal, width, A(), B());
  const uint32_t words = Words();
  // The readers write only A and B, and Resize may leave these planes undefined.
  std::fill(S0(), S0() + words, 0u);
  std::fill(S1(), S1() + words, 0u);
  const uint32_t flags = LiteralVarFlags(literal, keepNegative);
  if (literal.kind == kKxLiteralString) return flags;
  // With -4'sd3 the planes hold 0011 and become 1101.
  if ((literal.flags & kKxLiteralMinus) && !keepNegative) NegatePlane(A(), width);
  return flags;
}

}  // namespace Kelvox
