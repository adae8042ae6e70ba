/*
 * Checks a font's numbers and reduces its size and height to one capped size.
 */
#include "viewer/model/kx_font_description.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace Kelvox {

bool ValidFontNumbers(const TKxFontDescription& font) {
  return font.charset >= 0 && font.charset <= 255 && font.pitch >= kPitchDefault && font.pitch <= kPitchFixed;
}

TKxFontSizing FontSizing(const TKxFontDescription& font) {
  // The defaults, size 8 and height -11, give 8 points; with size 0 they give 11 pixels.
  if (font.size > 0) return {TKxFontUnit::kPoints, std::min(font.size, kLargestFont)};
  if (font.height == 0) return {};
  // The int's minimum has no magnitude of its own.
  const int pixels = font.height == std::numeric_limits<int>::min() ? kLargestFont : std::abs(font.height);
  return {TKxFontUnit::kPixels, std::min(pixels, kLargestFont)};
}

}  // namespace Kelvox
