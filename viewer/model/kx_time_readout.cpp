/*
 * Turns time counts into display text. TimeReadout rounds in the display unit, moves the point to
 * the first unit of its group of three exponents, then groups the digits and appends the unit.
 * TimeInGroup formats directly in the given group's unit and does neither of the last two steps.
 */
#include "viewer/model/kx_time_readout.h"

#include <algorithm>

#include "kernel/text/kx_decimal_text.h"
#include "kernel/text/kx_time_units.h"
#include "viewer/model/kx_time_settings.h"

namespace Kelvox {

namespace {

constexpr int kGroupFrom = 5;  // integer digits from which they are grouped

void Trim(std::string& text) {
  const std::size_t begin = text.find_first_not_of(' ');
  text.erase(0, begin == std::string::npos ? text.size() : begin);
}

}  // namespace

// Division truncates toward zero, so a negative exponent is negated and rounded up to reach the
// lower multiple of three: -4 gives -(6 / 3 * 3) = -6, while 4 gives 3.
int UnitGroup(int e) { return e >= 0 ? e / 3 * 3 : -((-e + 2) / 3 * 3); }

std::string GroupUnitText(int group) {
  const char* text = UnitText(group, false);
  return text ? text : "";
}

std::string GroupDigits(const std::string& number) {
  const std::size_t begin = number.find_first_of("0123456789");
  if (begin == std::string::npos) return number;
  std::size_t end = number.find_first_not_of("0123456789", begin);
  if (end == std::string::npos) end = number.size();
  const std::size_t digits = end - begin;
  if (digits < static_cast<std::size_t>(kGroupFrom)) return number;
  std::string grouped = number.substr(0, begin);
  for (std::size_t i = 0; i < digits; ++i) {
    // Counted from the right end: the five integer digits of 12345.6 get their space at i = 2,
    // giving 12 345.6.
    if (i > 0 && (digits - i) % 3 == 0) grouped += kThinSpace;
    grouped += number[begin + i];
  }
  return grouped + number.substr(end);
}

std::string TimeReadout(const TKxUInt64& t, const TKxTimeSettings& time) {
  // Rounded in the display unit with its decimals, then read in the group:
  // 123.5 of 100 ns is 12350 ns.
  std::string text = TimeText(t, time.unit - time.precision, time.decimals);
  Trim(text);
  const int group = UnitGroup(time.unit);
  ShiftPoint(text, group - time.unit);
  TrimNumber(text);
  return GroupDigits(text) + " " + GroupUnitText(group);
}

std::string TimeInGroup(const TKxUInt64& t, int precision, int group) {
  std::string text = TimeText(t, group - precision, std::max(0, group - precision));
  Trim(text);
  // Without a point the zeros belong to the integer, and 1500 would shrink to 15.
  if (text.find('.') != std::string::npos) {
    text.erase(text.find_last_not_of('0') + 1);
    if (text.back() == '.') text.pop_back();
  }
  return text;
}

}  // namespace Kelvox
