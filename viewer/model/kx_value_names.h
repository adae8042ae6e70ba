// Names for the values of a signal: what a row shows instead of a number,
// as a state register's states. They come from a translate file (a value
// and its name on each line, kx_translate_file.h) or from the enum types a
// dump declares (kx_dump_enums.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Kelvox {

class TKxValueNames {
 public:
  // Names of texts (a translate file's, compared as the row shows its
  // values) or of numbers (a dump's enum type, whatever the row's radix).
  explicit TKxValueNames(bool numeric = false) : numeric_(numeric) {}
  bool Numeric() const { return numeric_; }

  // False, and the first name kept, when the value has one already (or,
  // for numbers, when it is none in `radix`).
  bool Add(std::string_view value, std::string name, int radix = 2);
  // The name of a value text as a row shows it ("'h05", "0_0101") in the
  // radix of a format word (2 binary, 3 octal, 4 decimal, else
  // hexadecimal), or null.
  const std::string* Find(std::string_view text, int radix) const;
  std::size_t Size() const { return names_.size(); }
  // A value text as values are compared: lower case, without "_" and
  // blanks, a base prefix ("'h", "'sd", "0x") and leading zeros, so that
  // "'h05", "0x5" and "5" are one value.
  static std::string Key(std::string_view text);
  // A number's text in the radix as lower-case hexadecimal without leading
  // zeros; false for a text that is no number of the radix (x or z digits,
  // a sign, a point, more than 128 bits of decimal).
  static bool NumericKey(std::string_view text, int radix, std::string& key);

  // Where the names came from: the file's path or the enum type's name.
  std::string source;

 private:
  bool numeric_ = false;
  std::unordered_map<std::string, std::string> names_;
};

}  // namespace Kelvox
