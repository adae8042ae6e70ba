// The enum types a dump's header declares for its signals, so that a state
// register shows its states by name as soon as it is on the page. Verilator
// and GHDL keep enum tables in their FST traces, and GTKWave's fst2vcd -e
// writes them into the VCD text as attributes of the definitions:
//
//   $attrbegin misc 07 t.state_t 3 IDLE RUN STOP 00 01 11 1 $end
//   $attrbegin misc 07 "" 1 $end
//   $var logic 2 " st [1:0] $end
//
// the first a table (its type name, the number of names, the names, their
// values as bit strings, and the table's number), the second saying that
// the next variable is of the type of table 1.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/model/kx_value_names.h"

namespace Kelvox {

// The header is read up to $enddefinitions, at most this many bytes.
inline constexpr std::size_t kDumpHeaderLimit = 256u * 1024 * 1024;

struct TKxDumpEnum {
  std::string path;  // the variable's full name: its scopes and its name, joined by "."
  std::shared_ptr<const TKxValueNames> names;  // of numbers
};

// The typed variables of a header's text (the definitions, or more).
std::vector<TKxDumpEnum> ScanDumpEnums(std::string_view header);
// Those of a dump file's header; none when it is no regular file or holds
// no table.
std::vector<TKxDumpEnum> ReadDumpEnums(const std::string& path);

}  // namespace Kelvox
