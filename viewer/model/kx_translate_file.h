// Translate files: the value names users keep for GTKWave, read as such.
// Each line holds a value as the row shows it (in the row's format: "00"
// for binary, "1f" for hexadecimal), blanks, and the name that replaces
// it; lines starting with "#" and empty lines are skipped, and a name may
// start with a colour tag "?red?", which is left out. Values the file does
// not list keep their numbers.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/model/kx_value_names.h"

namespace Kelvox {

// Larger files are no list of names.
inline constexpr std::size_t kTranslateFileLimit = 16 * 1024 * 1024;
// Names are cut to this many bytes.
inline constexpr std::size_t kValueNameLimit = 256;
// Problems beyond this many are counted, not listed.
inline constexpr std::size_t kTranslateProblemsListed = 10;

struct TKxTranslateRead {
  // Null when the file could not be read at all (error says why).
  std::shared_ptr<TKxValueNames> names;
  std::string error;
  // Lines that were skipped: the first few quoted, all of them counted.
  std::vector<std::string> problems;
  std::size_t skipped = 0;
};

// The names of a file's text; `source` names the file in the table.
TKxTranslateRead ParseTranslateText(std::string_view text, const std::string& source);
// The names of a translate file.
TKxTranslateRead ReadTranslateFile(const std::string& path);

}  // namespace Kelvox
