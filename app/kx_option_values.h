// Values of the command line's options that take them: times in steps of
// the dump's time scale and lists of names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kelvox {

// The time `text` of option `option`; false with the reason in error.
bool ReadTimeOption(const char* option, const char* text, std::optional<uint64_t>& out, std::string& error);
// Comma-separated names, none of them empty, added to out.
bool ReadNameList(const char* option, std::string_view list, std::vector<std::string>& out,
                  std::string& error);

}  // namespace Kelvox
