// The fields of one line of a signal list or configuration file, scanned
// as the C library's "%s" and "%d" conversions scan them (white space
// before a field skipped, a field ends at the first byte that cannot
// continue it, whatever follows the last field ignored), except that a
// number too large for an int is no number at all instead of a wrapped
// value.
#pragma once

#include <string>
#include <string_view>

namespace Kelvox {

class TKxLineFields {
 public:
  explicit TKxLineFields(std::string_view line) : rest_(line) {}

  // A run of bytes up to the next white space ("%s").
  bool Word(std::string& word);
  // A decimal integer with an optional sign ("%d").
  bool Int(int& value);
  // `count` integers in a row.
  bool Ints(int* values, int count);

 private:
  void SkipSpace();

  std::string_view rest_;
};

// White space as "%s" and "%d" skip it.
bool IsFieldSpace(char c);

}  // namespace Kelvox
