#include "viewer/model/kx_name_order.h"

namespace Kelvox {

namespace {

bool Digit(char c) { return c >= '0' && c <= '9'; }

// The run of digits from `at` without its leading zeros; `at` moves past it.
std::string_view Number(std::string_view text, std::size_t& at) {
  while (at < text.size() && text[at] == '0') ++at;
  const std::size_t begin = at;
  while (at < text.size() && Digit(text[at])) ++at;
  return text.substr(begin, at - begin);
}

// Below, equal to or above zero as `a` goes before, with or after `b`, the
// numbers by value: a longer run without leading zeros is the larger, so
// numbers of any length compare without overflow.
int Compare(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (Digit(a[i]) && Digit(b[j])) {
      const std::string_view x = Number(a, i), y = Number(b, j);
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c;
      continue;
    }
    const auto x = static_cast<unsigned char>(a[i++]), y = static_cast<unsigned char>(b[j++]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

bool NameLess(std::string_view a, std::string_view b) {
  const int c = Compare(a, b);
  return c != 0 ? c < 0 : a < b;
}

}  // namespace Kelvox
