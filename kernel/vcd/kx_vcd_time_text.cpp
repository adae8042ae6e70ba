/*
 * Splits the text of a time scale into a power-of-ten exponent and a left-over factor; both
 * outputs stay untouched when it returns false.
 */
#include "kernel/vcd/kx_vcd_time_text.h"

#include <string>

#include "kernel/text/kx_time_units.h"

namespace Kelvox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool ParseVcdTimescale(std::string_view text, int& exponent, uint64_t& factor) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const std::size_t first = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  uint64_t multiplier = 0;
  // Zero has to be refused: 0 % 10 is 0, so the loop below would climb to the largest unit.
  if (!ParseVcdTime(text.substr(first, i - first), multiplier) || multiplier == 0) return false;
  // The unit as ParseUnit reads it, with the multiplier 1.
  int unit = 0;
  if (ParseUnit("1" + std::string(text.substr(i)), unit)) return false;
  while (multiplier % 10 == 0 && unit < kKxMaxUnitExponent) {
    multiplier /= 10;
    ++unit;
  }
  exponent = unit;
  factor = multiplier;
  return true;
}

}  // namespace Kelvox
