// A font as the configuration file describes it, in the numbers of the
// window toolkit the file format comes from: a character set, a colour, a
// height (negative: the character height in pixels; positive: the cell
// height, leading included), a pitch and a size in points, and the name.
// The window keeps the description beside its Qt font, so that a font
// that Qt cannot match exactly is still saved as it was read.
#pragma once

#include <string>

namespace Kelvox {

inline constexpr int kPitchDefault = 0;
inline constexpr int kPitchVariable = 1;
inline constexpr int kPitchFixed = 2;

struct TKxFontDescription {
  int charset = 1;  // the toolkit's "default" character set
  int colour = 0;   // 0x00BBGGRR
  int height = -11;
  int pitch = kPitchDefault;
  int size = 8;
  std::string name;
  bool operator==(const TKxFontDescription&) const = default;
};

// The character set is a byte and the pitch one of three; other numbers
// describe no font.
bool ValidFontNumbers(const TKxFontDescription& font);

enum class TKxFontUnit { kPoints, kPixels, kDefault };

struct TKxFontSizing {
  TKxFontUnit unit = TKxFontUnit::kDefault;
  int value = 0;
  bool operator==(const TKxFontSizing&) const = default;
};

// The largest font size taken from a file, in points or pixels: a hand-made
// file asking for a glyph a million pixels high gets a large font, not a
// window that cannot draw.
inline constexpr int kLargestFont = 400;

// How the font is sized. The size is applied after the height and wins
// whenever it is a size (positive); otherwise the height serves, in pixels
// whatever its sign (a cell height is taken as the character height, which
// is what a pixel size means to Qt); a font with neither has the default.
TKxFontSizing FontSizing(const TKxFontDescription& font);

}  // namespace Kelvox
