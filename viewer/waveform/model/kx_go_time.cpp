/*
 * Reads a typed time as decimal text and turns it into a whole count of steps. ParseGoTime drops
 * the blanks, splits off a unit, moves the decimal point by the distance between unit and
 * precision, cuts the fraction and adds up the digits. The result is written only on success.
 */
#include "viewer/waveform/model/kx_go_time.h"

#include "kernel/text/kx_decimal_text.h"
#include "kernel/text/kx_time_units.h"
#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

namespace {

bool IsDecimalNumber(const std::string& text) {
  const std::size_t point = text.find('.');
  if (point != std::string::npos && text.find('.', point + 1) != std::string::npos) return false;
  bool digit = false;
  for (const char c : text) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return false;
    digit = true;
  }
  // Empty text or a lone point has no digit and fails, while "5." and ".5" pass.
  return digit;
}

// The text without its blanks and thin spaces: what the readouts group,
// and what a user types between number and unit, is no part of either.
std::string Packed(const std::string& text) {
  const std::string thin = kThinSpace;
  std::string packed;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text.compare(i, thin.size(), thin) == 0) {
      // The loop's own ++i adds the last step, so the whole thin space is skipped.
      i += thin.size() - 1;
    } else if (text[i] != ' ' && text[i] != '\t') {
      packed += text[i];
    }
  }
  return packed;
}

// The exponent of a unit typed after the number: a group's first member.
bool TypedUnit(const std::string& unit, int& group) {
  for (int e = UnitGroup(kKxMinUnitExponent); e <= kKxMaxUnitExponent; e += 3) {
    if (unit == GroupUnitText(e)) {
      group = e;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string GoStartText(const TKxTimeSettings& time) { return TimeReadout(Time(0), time); }

bool ParseGoTime(const std::string& text, const TKxTimeSettings& time, uint64_t& steps) {
  std::string number = Packed(text);
  int exponent = time.unit;
  if (const std::size_t unit_at = number.find_first_not_of("0123456789."); unit_at != std::string::npos) {
    if (!TypedUnit(number.substr(unit_at), exponent)) return false;
    number.erase(unit_at);
  }
  // For "1.5 us" at 1 ps steps this is -6 - -12 = 6, and the point moves six places to give
  // 1500000.
  const int shift = exponent - time.precision;
  if (!IsDecimalNumber(number) || shift < -kKxMaxDecimalShift || shift > kKxMaxDecimalShift) return false;
  ShiftPoint(number, -shift);
  number = number.substr(0, number.find('.'));
  uint64_t value = 0;
  for (const char c : number) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as an unsigned overflow would wrap unnoticed:
    // 18446744073709551615 still passes, 18446744073709551616 does not.
    if (value > (~uint64_t{0} - digit) / 10) return false;
    value = value * 10 + digit;
  }
  steps = value;
  return true;
}

}  // namespace Kelvox
