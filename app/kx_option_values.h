// Values of the command line's options that take them: times in steps of
// the dump's time scale and lists of names.
#pragma once

#include <cstdint>
#include <functional>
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

// The arguments of "kelvox --COMMAND OUT DUMP [--OPTION VALUE]..." from
// argv[first] (the command) on: each option named in `options` goes with
// its value to `read`, any other "--" word is refused, and there must be
// two files. False with the reason in error (usage after it).
using TOptionReader = std::function<bool(const char* option, const char* value, std::string& error)>;
bool ReadCommandArguments(int argc, const char* const* argv, int first,
                          const std::vector<std::string>& options, const char* usage,
                          const TOptionReader& read, std::string& out, std::string& dump, std::string& error);

}  // namespace Kelvox
