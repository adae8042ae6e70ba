/*
 * Converts between a typed time and a count of precision steps by moving the decimal point within
 * a string of digits, so no floating-point rounding enters. Both directions share one unit table,
 * whose exponents are powers of ten of a second. The parser sets its step count only on success
 * and its error text only on failure.
 */
#include "viewer/waveform/model/kx_typed_time.h"

#include <algorithm>
#include <cctype>

namespace Kelvox {

namespace {

struct TKxUnit {
  const char* name;
  int exponent;
};
// The micro sign is matched as its two UTF-8 bytes. UnitName returns the first entry with an
// exponent, so "us" must stay ahead of it to be the name shown.
constexpr TKxUnit kUnits[] = {{"fs", -15}, {"ps", -12}, {"ns", -9}, {"us", -6}, {"\xC2\xB5s", -6},
                              {"ms", -3},  {"s", 0}};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  return text;
}

bool SameLetters(std::string_view a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && !b[i];
}

const char* UnitName(int exponent) {
  for (const TKxUnit& u : kUnits) {
    if (u.exponent == exponent) return u.name;
  }
  return "s";
}

}  // namespace

bool ParseTypedTime(std::string_view text, int precision, int display_unit, uint64_t& steps, std::string& error) {
  const std::string shown(Trim(text));
  text = Trim(text);
  std::size_t n = 0;
  std::string digits;
  std::size_t whole = 0;
  while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) digits += text[n++];
  whole = digits.size();
  if (n < text.size() && text[n] == '.') {
    ++n;
    while (n < text.size() && std::isdigit(static_cast<unsigned char>(text[n]))) digits += text[n++];
  }
  // A lone "." or a leading sign ends here, while ".5" and "5." pass.
  if (digits.empty()) {
    error = "Not a time: " + shown;
    return false;
  }
  const std::string_view unit = Trim(text.substr(n));
  int exponent = display_unit;
  if (!unit.empty()) {
    const auto it = std::find_if(std::begin(kUnits), std::end(kUnits), [&](const TKxUnit& u) { return SameLetters(unit, u.name); });
    if (it == std::end(kUnits)) {
      error = "Not a time unit: " + std::string(unit) + " (fs, ps, ns, us, ms or s)";
      return false;
    }
    exponent = it->exponent;
  }
  // The decimal point moves by the unit's steps of the precision.
  const long long point = static_cast<long long>(whole) + (exponent - precision);
  // At precision -12, "1.5us" gives the digits 15 and point = 1 + 6 = 7, so five zeros are added:
  // 1500000 steps. A point of 0 or less leaves no digits, which counts as 0.
  std::string integer;
  if (point > 0) {
    integer = digits.substr(0, static_cast<std::size_t>(std::min<long long>(point, static_cast<long long>(digits.size()))));
    if (point > static_cast<long long>(digits.size())) integer.append(static_cast<std::size_t>(point) - digits.size(), '0');
  }
  integer.erase(0, std::min(integer.find_first_not_of('0'), integer.size()));
  uint64_t value = 0;
  for (const char c : integer) {
    const uint64_t d = static_cast<uint64_t>(c - '0');
    // Tested before multiplying, since value * 10 + d would wrap silently past 2^64 - 1.
    if (value > (~uint64_t{0} - d) / 10) {
      error = "Too late a time: " + shown;
      return false;
    }
    value = value * 10 + d;
  }
  steps = value;
  return true;
}

std::string TypedTimeText(const TKxUInt64& t, int precision, int display_unit) {
  // The remainder of a negative number is negative in C++, hence the added 3: -10 goes down to
  // -12, and -9 stays.
  int unit = display_unit - (((display_unit % 3) + 3) % 3);
  unit = std::clamp(unit, -15, 0);
  std::string digits = std::to_string(t.Value());
  const int shift = precision - unit;  // places the point moves right
  if (shift >= 0) {
    if (digits != "0") digits.append(static_cast<std::size_t>(shift), '0');
  } else {
    const std::size_t places = static_cast<std::size_t>(-shift);
    // Keeps a digit before the point: "5" with three places becomes "0005", then "0.005".
    if (digits.size() <= places) digits.insert(0, places - digits.size() + 1, '0');
    digits.insert(digits.size() - places, ".");
    while (digits.back() == '0') digits.pop_back();
    if (digits.back() == '.') digits.pop_back();
  }
  return digits + " " + UnitName(unit);
}

}  // namespace Kelvox
