// The VCD words of the FST scope and variable kinds, by their numbers in
// the format, both ways: the reader writes them, the export reads them.
#pragma once

#include <cstddef>
#include <string_view>

namespace Kelvox {

inline constexpr const char* kFstScopeWords[] = {"module",
                                                 "task",
                                                 "function",
                                                 "begin",
                                                 "fork",
                                                 "generate",
                                                 "struct",
                                                 "union",
                                                 "class",
                                                 "interface",
                                                 "package",
                                                 "program",
                                                 "vhdl_architecture",
                                                 "vhdl_procedure",
                                                 "vhdl_function",
                                                 "vhdl_record",
                                                 "vhdl_process",
                                                 "vhdl_block",
                                                 "vhdl_for_generate",
                                                 "vhdl_if_generate",
                                                 "vhdl_generate",
                                                 "vhdl_package"};
// Number 19, a sparse array's index, reads as a wire.
inline constexpr const char* kFstVarWords[] = {
    "event", "integer",  "parameter", "real",  "real_parameter", "reg",      "supply0", "supply1",
    "time",  "tri",      "triand",    "trior", "trireg",         "tri0",     "tri1",    "wand",
    "wire",  "wor",      "port",      "wire",  "realtime",       "string",   "bit",     "logic",
    "int",   "shortint", "longint",   "byte",  "enum",           "shortreal"};
inline constexpr unsigned kFstScopeModule = 0;
inline constexpr unsigned kFstVarWire = 16;
inline constexpr unsigned kFstVarString = 21;

// A kind the format may add later reads as the plainest one.
inline const char* FstScopeWord(unsigned kind) {
  return kind < std::size(kFstScopeWords) ? kFstScopeWords[kind] : "module";
}
inline const char* FstVarWord(unsigned kind) {
  return kind < std::size(kFstVarWords) ? kFstVarWords[kind] : "wire";
}

// The number of a word; a word of no kind reads as the plainest one.
inline unsigned FstScopeKind(std::string_view word) {
  for (unsigned i = 0; i < std::size(kFstScopeWords); ++i)
    if (word == kFstScopeWords[i]) return i;
  return kFstScopeModule;
}
inline unsigned FstVarKind(std::string_view word) {
  if (word == "localparam") return 2;
  for (unsigned i = 0; i < std::size(kFstVarWords); ++i)
    if (i != 19 && word == kFstVarWords[i]) return i;
  return kFstVarWire;
}

// Real, real parameter, realtime, shortreal: values are doubles.
inline bool FstIsRealKind(unsigned kind) { return kind == 3 || kind == 4 || kind == 20 || kind == 29; }

}  // namespace Kelvox
