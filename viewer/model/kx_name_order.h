// The order in which signal names are listed: as a user reads them, the
// numbers inside a name by their value (n2 before n10, bus[2] before
// bus[10]), everything else byte by byte (upper case before lower case).
#pragma once

#include <string_view>

namespace Kelvox {

// Whether `a` is listed before `b`. Names that differ only in leading
// zeros ("a01", "a1") fall back to byte order, so the order is total.
bool NameLess(std::string_view a, std::string_view b);

}  // namespace Kelvox
