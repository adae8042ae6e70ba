/*
 * Maps the spellings of a value to one key, so that a name stored under one spelling is found
 * under another. Add and Find make their keys the same way: Key alone in a table of texts,
 * NumericKey in a table of numbers, which starts from Key and rewrites the digits in hexadecimal.
 * A change to one route has to be made for both, or stored names are no longer found.
 */
#include "viewer/model/kx_value_names.h"

#include <cctype>

namespace Kelvox {

namespace {

bool IsBaseLetter(char c) { return c == 'b' || c == 'o' || c == 'd' || c == 'h'; }
bool IsAlnum(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string TKxValueNames::Key(std::string_view text) {
  std::string key;
  key.reserve(text.size());
  for (const char c : text) {
    if (c == '_' || c == ' ' || c == '\t') continue;
    key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // A sign stays in front of what follows it.
  const std::size_t at = !key.empty() && key[0] == '-' ? 1 : 0;
  // The base letter is dropped, not converted: "'sd10" and "'h10" both become "10". Without a base
  // letter behind it the apostrophe stays.
  if (key.size() > at + 1 && key[at] == '\'') {
    std::size_t n = 1;
    if (key.size() > at + n && key[at + n] == 's') ++n;
    if (key.size() > at + n && IsBaseLetter(key[at + n])) key.erase(at, n + 1);
  } else if (key.size() > at + 2 && key[at] == '0' && key[at + 1] == 'x') {
    key.erase(at, 2);
  }
  while (key.size() > at + 1 && key[at] == '0' && IsAlnum(key[at + 1])) key.erase(at, 1);
  return key;
}

bool TKxValueNames::NumericKey(std::string_view text, int radix, std::string& key) {
  const std::string digits = Key(text);
  key.clear();
  if (digits.empty()) return false;
  const int bits = radix == 2 ? 1 : radix == 3 ? 3 : 4;
  if (radix == 4) {
    // Decimal digits into 128 bits, then as hexadecimal.
    unsigned __int128 value = 0;
    for (const char c : digits) {
      if (c < '0' || c > '9') return false;
      const unsigned __int128 next = value * 10 + static_cast<unsigned>(c - '0');
      // A product that wrapped past 128 bits does not divide back to the old value, so the text is
      // refused.
      if (next / 10 != value) return false;
      value = next;
    }
    do {
      key.insert(key.begin(), "0123456789abcdef"[static_cast<unsigned>(value & 0xF)]);
      value >>= 4;
    } while (value != 0);
    return true;
  }
  // Binary and octal digits become bits, four of them a hexadecimal digit,
  // counted from the right.
  unsigned acc = 0;
  // Bits waiting in acc, fewer than four between digits. Octal "17" puts in 7, then 1 shifted by
  // 3, which makes 15: "f" goes out and two zero bits are left for after the loop.
  int have = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const char c = digits[i];
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return false;
    }
    if (d >> bits) return false;
    acc |= d << have;
    have += bits;
    while (have >= 4) {
      key.insert(key.begin(), "0123456789abcdef"[acc & 0xF]);
      acc >>= 4;
      have -= 4;
    }
  }
  if (have > 0) key.insert(key.begin(), "0123456789abcdef"[acc & 0xF]);
  const std::size_t first = key.find_first_not_of('0');
  // A text of zeros keeps one of them, so zero has the key "0".
  key.erase(0, first == std::string::npos ? key.size() - 1 : first);
  return true;
}

bool TKxValueNames::Add(std::string_view value, std::string name, int radix) {
  std::string key;
  if (!numeric_) {
    key = Key(value);
  } else if (!NumericKey(value, radix, key)) {
    return false;
  }
  return names_.emplace(std::move(key), std::move(name)).second;
}

const std::string* TKxValueNames::Find(std::string_view text, int radix) const {
  if (names_.empty()) return nullptr;
  std::string key;
  if (!numeric_) {
    key = Key(text);
  } else if (!NumericKey(text, radix, key)) {
    return nullptr;
  }
  const auto it = names_.find(key);
  return it == names_.end() ? nullptr : &it->second;
}

}  // namespace Kelvox
