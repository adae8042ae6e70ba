/*
 * Takes fields one after another off the front of a line. rest_ is a view, so the text it was made
 * from must outlive the object.
 */
#include "viewer/model/kx_line_fields.h"

#include <limits>

namespace Kelvox {

bool IsFieldSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

void TKxLineFields::SkipSpace() {
  while (!rest_.empty() && IsFieldSpace(rest_.front())) rest_.remove_prefix(1);
}

bool TKxLineFields::Word(std::string& word) {
  SkipSpace();
  std::size_t n = 0;
  while (n < rest_.size() && !IsFieldSpace(rest_[n])) ++n;
  if (n == 0) return false;
  word.assign(rest_.substr(0, n));
  rest_.remove_prefix(n);
  return true;
}

bool TKxLineFields::Int(int& value) {
  SkipSpace();
  std::size_t n = 0;
  const bool negative = n < rest_.size() && rest_[n] == '-';
  if (n < rest_.size() && (rest_[n] == '-' || rest_[n] == '+')) ++n;
  const std::size_t first_digit = n;
  // Gathered as a negative number, whose range holds the int's minimum.
  long long sum = 0;
  const long long floor = std::numeric_limits<int>::min();
  for (; n < rest_.size() && rest_[n] >= '0' && rest_[n] <= '9'; ++n) {
    sum = sum * 10 - (rest_[n] - '0');
    // Checked after each digit, so sum stays far from the limits of long long however many digits
    // follow.
    if (sum < floor) return false;
  }
  if (n == first_digit) return false;
  // "-2147483648" is accepted, but the same digits without the minus are one too large for an int.
  if (!negative && sum < -static_cast<long long>(std::numeric_limits<int>::max())) return false;
  value = static_cast<int>(negative ? sum : -sum);
  rest_.remove_prefix(n);
  return true;
}

bool TKxLineFields::Ints(int* values, int count) {
  for (int i = 0; i < count; ++i) {
    // The values before a failing field have already been written when this returns false.
    if (!Int(values[i])) return false;
  }
  return true;
}

}  // namespace Kelvox
