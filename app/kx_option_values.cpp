/*
 * Reads the argument form that --export and --render share. ReadCommandArguments walks the words
 * and hands each option with its value to the caller's reader, which in turn uses ReadTimeOption
 * and ReadNameList for the values. Failure is reported as false with a text in error, and values
 * stored before it stay stored.
 */
#include "app/kx_option_values.h"

#include <algorithm>

#include "kernel/vcd/kx_vcd_time_text.h"

namespace Kelvox {

bool ReadTimeOption(const char* option, const char* text, std::optional<uint64_t>& out, std::string& error) {
  uint64_t time = 0;
  if (!ParseVcdTime(text, time)) {
    error = std::string(option) + " needs a time in steps of the dump's time scale, not '" + text + "'";
    return false;
  }
  // Reached only with a valid time, so a failure leaves the old value. When an option is repeated,
  // the last one counts.
  out = time;
  return true;
}

namespace {

// The comma that ends the name starting at `start`: a comma inside an
// escaped name (from its backslash to its closing blank) is part of it.
std::size_t NameEnd(std::string_view list, std::size_t start) {
  // A backslash opens an escaped name only at the start of a name or after a dot. In "top.\a,b
  // ,clk" the one at position 4 skips ahead to the blank at 8, so the comma at 6 is passed over
  // and the one at 9 is returned.
  bool component_start = true;
  for (std::size_t i = start; i < list.size(); ++i) {
    const char c = list[i];
    if (component_start && c == '\\') {
      while (i < list.size() && list[i] != ' ') ++i;
      // An escaped name without its closing blank runs to the end of the list, commas included.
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
    // Catches an empty list, "a,,b" and also "a,", where start equals the list's size and the rest
    // is empty.
    if (name.empty()) {
      error = std::string(option) + " has an empty name in '" + std::string(list) + "'";
      return false;
    }
    out.emplace_back(name);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

bool ReadCommandArguments(int argc, const char* const* argv, int first,
                          const std::vector<std::string>& options, const char* usage,
                          const TOptionReader& read, std::string& out, std::string& dump,
                          std::string& error) {
  std::vector<const char*> files;
  for (int i = first + 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::find(options.begin(), options.end(), arg) != options.end()) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value; " + usage;
        return false;
      }
      // The next word is the value whatever it looks like: in "--from --to" the reader gets "--to"
      // as a time.
      if (!read(arg, argv[++i], error)) return false;
    } else if (arg[0] == '-' && arg[1] == '-') {
      // Only two dashes mark an option here, so a word such as "-x" counts as a file.
      error = std::string("unknown option ") + arg + "; " + usage;
      return false;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    error = usage;
    return false;
  }
  out = files[0];
  dump = files[1];
  return true;
}

}  // namespace Kelvox
