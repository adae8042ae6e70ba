// The real specifiers of the formatted-output engine ("%e", "%10.3f",
// "%-+.5G"). The design's specifier text is never handed to the C library:
// it is checked and taken apart, and the format is built again from the
// parts, with width and precision capped so that one value stays far below
// the size of the output area.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace Kelvox {

struct TKxRealSpecifier {
  bool left = false;   // "-"
  bool sign = false;   // "+"
  bool zeros = false;  // "0"
  int width = 0;
  int precision = -1;  // none
  char letter = 'g';   // e f g E G ("F" is taken as "f")
};

// Largest width and precision a real specifier keeps.
inline constexpr int kKxMaxRealField = 4096;
// Room for the longest text one real specifier makes.
inline constexpr std::size_t kKxRealTextRoom = 2 * kKxMaxRealField + 400;

// True when text ("%" up to and including the letter) is flags out of
// "-", "+" and "0" (in any order, repeated), width digits, optionally "."
// and precision digits, and one of e f g E F G.
bool ParseRealSpecifier(std::string_view text, TKxRealSpecifier& out);

// The value in the specifier's form, appended to out.
void AppendReal(const TKxRealSpecifier& specifier, double value, std::string& out);

}  // namespace Kelvox
