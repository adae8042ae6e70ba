/*
 * Takes a real specifier apart and prints one double from the parts. ParseRealSpecifier fills a
 * TKxRealSpecifier and AppendReal builds a C format from it, so snprintf sees just the flags, the
 * capped numbers and a letter the parser let through. A false result may leave the struct partly
 * filled.
 */
#include "kernel/sim/kx_format_real.h"

#include <cstdio>

namespace Kelvox {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal digits from text[i] on, saturating at the cap.
int ReadField(std::string_view text, std::size_t& i) {
  int value = 0;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at each digit keeps the next step at 40969 or less, so a long digit run cannot
    // overflow: "99999" goes 9999, 4096, 40969, 4096.
    if (value > kKxMaxRealField) value = kKxMaxRealField;
  }
  return value;
}

}  // namespace

bool ParseRealSpecifier(std::string_view text, TKxRealSpecifier& out) {
  out = TKxRealSpecifier{};
  if (text.size() < 2 || text[0] != '%') return false;
  std::size_t i = 1;
  for (; i < text.size(); ++i) {
    if (text[i] == '-')
      out.left = true;
    else if (text[i] == '+')
      out.sign = true;
    else if (text[i] == '0')
      out.zeros = true;
    else
      break;
  }
  out.width = ReadField(text, i);
  if (i < text.size() && text[i] == '.') {
    ++i;
    // A "." without digits gives precision 0, not -1.
    out.precision = ReadField(text, i);
  }
  // Exactly the letter must remain; "%5" stops here, before text[i] would read past the end.
  if (i + 1 != text.size()) return false;
  switch (text[i]) {
    case 'e':
    case 'f':
    case 'g':
    case 'E':
    case 'G':
      out.letter = text[i];
      return true;
    case 'F':
      out.letter = 'f';
      return true;
    default:
      return false;
  }
}

void AppendReal(const TKxRealSpecifier& specifier, double value, std::string& out) {
  std::string format = "%";
  if (specifier.left) format += '-';
  if (specifier.sign) format += '+';
  if (specifier.zeros) format += '0';
  if (specifier.width > 0) format += std::to_string(specifier.width);
  if (specifier.precision >= 0) format += "." + std::to_string(specifier.precision);
  format += specifier.letter;
  char text[kKxRealTextRoom];
  // The format is made of checked parts only; the call is bounded by the
  // buffer, which the caps make large enough for any double.
  const int n = std::snprintf(text, sizeof text, format.c_str(), value);
  if (n > 0)
    out.append(text,
               static_cast<std::size_t>(n) < sizeof text ? static_cast<std::size_t>(n) : sizeof text - 1);
}

}  // namespace Kelvox
