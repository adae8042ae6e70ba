// What a bus box shows of its value: a plain value, all x, all z, or some
// x or z digits among others. Read from the value text in the row's radix,
// whose digit is a lower-case x or z only where every bit it stands for
// is, and an upper-case X or Z where only some are.
#pragma once

#include <string>

namespace Kelvox {

enum class TKxBusValue { kPlain, kAllX, kAllZ, kSomeXZ };

// A logic value's text in binary, octal, hexadecimal or decimal digits,
// with or without a base prefix ("'h") and "_" between groups.
TKxBusValue BusValueOf(const std::string& text);

}  // namespace Kelvox
