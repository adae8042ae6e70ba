/*
 * Turns typed text into whole steps on the digits themselves, without floating point, so that
 * large counts stay exact. The steps argument is written only on success.
 */
#include "viewer/waveform/model/kx_go_time.h"

#include <algorithm>

#include "kernel/text/kx_decimal_text.h"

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
  // Without this a lone point would pass; ".5" and "5." are accepted.
  return digit;
}

}  // namespace

std::string GoStartText(int decimals) { return decimals <= 0 ? "0" : "0." + std::string(decimals, '0'); }

bool ParseGoTime(const std::string& text, int shift, uint64_t& steps) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return false;
  std::string number = text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
  if (!IsDecimalNumber(number) || shift < 0 || shift > kKxMaxDecimalShift) return false;
  ShiftPoint(number, -shift);
  number = number.substr(0, number.find('.'));
  uint64_t value = 0;
  for (const char c : number) {
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, as the product could wrap. 18446744073709551615 still passes, and
    // one more is refused.
    if (value > (~uint64_t{0} - digit) / 10) return false;
    value = value * 10 + digit;
  }
  steps = value;
  return true;
}

}  // namespace Kelvox
