#include "kernel/text/kx_decimal_text.h"

#include <cstdlib>

#include "kernel/kx_output.h"

namespace Kelvox {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Length of the leading blanks and sign, which every edit keeps in front.
std::size_t PrefixLength(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  return i;
}

void InternalError() { print_message("internal error\n"); }

}  // namespace

void TrimNumber(std::string& text) {
  std::size_t end = text.size();
  while (end > 0 && IsBlank(text[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsBlank(text[begin])) ++begin;
  std::size_t zeros = begin;
  while (zeros < end && text[zeros] == '0') ++zeros;
  // Keep one zero when nothing follows, or when a point follows.
  if (zeros > begin && (zeros == end || text[zeros] == '.')) --zeros;
  text.erase(end);
  text.erase(0, zeros);
}

void ShiftPoint(std::string& text, int n) {
  if (n == 0) return;
  if (std::abs(n) > kKxMaxDecimalShift) {
    InternalError();
    return;
  }
  const std::size_t start = PrefixLength(text);
  const std::size_t point = text.find('.', start);
  std::size_t before;  // digits before the point
  if (point == std::string::npos) {
    before = text.size() - start;
  } else {
    before = point - start;
    text.erase(point, 1);
  }
  const long long i = static_cast<long long>(before);
  const long long length = static_cast<long long>(text.size() - start);
  if (n > 0 && n >= i) {
    text.insert(start, static_cast<std::size_t>(n - i) + 2, '0');
    text[start + 1] = '.';
    return;
  }
  const long long p = i - n;
  if (n > 0 || p < length) {
    text.insert(start + static_cast<std::size_t>(p), 1, '.');
  } else {
    text.append(static_cast<std::size_t>(p - length), '0');
  }
}

void RoundUpLast(std::string& text) {
  std::size_t i = text.size();
  while (i > 0) {
    char& c = text[i - 1];
    if (c == '.') {
      --i;
      continue;
    }
    if (!IsDigit(c)) break;
    if (c != '9') {
      ++c;
      return;
    }
    c = '0';
    --i;
  }
  // The carry passed the leftmost digit (a point may lead, as in ".99").
  text.insert(i, 1, '1');
}

void SetDecimals(std::string& text, int n) {
  if (n < 0 || n > kKxMaxDecimalShift) {
    InternalError();
    return;
  }
  const std::size_t start = PrefixLength(text);
  const std::size_t point = text.find('.', start);
  const std::size_t want = static_cast<std::size_t>(n);
  if (point != std::string::npos) {
    const std::size_t fraction = text.size() - point - 1;
    if (fraction < want) {
      text.append(want - fraction, '0');
    } else if (fraction > want) {
      const char first_removed = text[point + 1 + want];
      text.erase(want == 0 ? point : point + 1 + want);
      if (first_removed >= '5' && first_removed <= '9') RoundUpLast(text);
    }
  } else if (want > 0) {
    text.push_back('.');
    text.append(want, '0');
  }
  // Leading zeros of the integer part become blanks (right-aligned fields);
  // its last digit stays. Behind a sign they stay, so "-" keeps its digits.
  if (start > 0 && !IsBlank(text[start - 1])) return;
  for (std::size_t i = start; i + 1 < text.size() && text[i] == '0' && IsDigit(text[i + 1]); ++i)
    text[i] = ' ';
}

}  // namespace Kelvox
