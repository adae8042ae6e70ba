// The formatted-output engine: a list of argument variables into one line
// of text, the way the display family of system tasks does it. String
// literals among the arguments are format strings whose %-specifiers take
// the arguments after them; other arguments are printed in a default radix.
//
// The text goes into one process-wide area of 102400 bytes that the next
// call overwrites. The raw specifiers %u and %z write bytes that may be 0,
// so a caller takes the text with the length Format returns.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

namespace Kelvox {

class TKxVar;
class TKxModule;

// The operator code of an argument-list node (flags bits 0-8, with the
// expression-node bit). A list is a chain of such nodes: each holds one
// argument in `left` and the node of the argument before it in `next`, so
// that the chain starts at the last argument.
inline constexpr uint32_t kVarArgumentList = 0x181;

// Builds and owns an argument list.
class TKxArgumentList {
 public:
  TKxArgumentList() = default;
  TKxArgumentList(std::initializer_list<TKxVar*> arguments);
  ~TKxArgumentList();
  TKxArgumentList(const TKxArgumentList&) = delete;
  TKxArgumentList& operator=(const TKxArgumentList&) = delete;

  void Append(TKxVar* argument);
  // The list variable to hand to Format (null while the list is empty).
  TKxVar* Head() const { return nodes_.empty() ? nullptr : nodes_.back(); }

 private:
  std::vector<TKxVar*> nodes_;
};

// Default radices of Format.
inline constexpr int kFormatBinary = 2;
inline constexpr int kFormatOctal = 3;
inline constexpr int kFormatHex = 5;
inline constexpr int kFormatDecimal = 4;

// Formats the arguments (one variable or an argument list) for module into
// the output area and returns the number of bytes written. radix 2, 3 or 5
// prints non-format arguments in binary, octal or hexadecimal, any other
// value in decimal; newline appends "\n"; formatFirst takes the first
// argument as the format string, whatever its kind, and stops after it.
std::size_t Format(TKxVar* arguments, TKxModule* module, int radix, bool newline, bool formatFirst);

// The output area: the text of the last Format, terminated after its last
// byte.
const char* FormatText();
std::size_t FormatLength();

}  // namespace Kelvox
