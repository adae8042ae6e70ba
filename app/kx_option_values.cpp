#include "app/kx_option_values.h"

#include "kernel/vcd/kx_vcd_time_text.h"

namespace Kelvox {

bool ReadTimeOption(const char* option, const char* text, std::optional<uint64_t>& out, std::string& error) {
  uint64_t time = 0;
  if (!ParseVcdTime(text, time)) {
    error = std::string(option) + " needs a time in steps of the dump's time scale, not '" + text + "'";
    return false;
  }
  out = time;
  return true;
}

namespace {

// The comma that ends the name starting at `start`: a comma inside an
// escaped name (from its backslash to its closing blank) is part of it.
std::size_t NameEnd(std::string_view list, std::size_t start) {
  bool component_start = true;
  for (std::size_t i = start; i < list.size(); ++i) {
    const char c = list[i];
    if (component_start && c == '\\') {
      while (i < list.size() && list[i] != ' ') ++i;
      if (i == list.size()) break;
    } else if (c == ',') {
      return i;
    }
    component_start = c == '.';
  }
  return std::string_view::npos;
}

}  // namespace

bool ReadNameList(const char* option, std::string_view list, std::vector<std::string>& out,
                  std::string& error) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = NameEnd(list, start);
    const std::string_view name = list.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (name.empty()) {
      error = std::string(option) + " has an empty name in '" + std::string(list) + "'";
      return false;
    }
    out.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace Kelvox
