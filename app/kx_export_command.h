// The command line's export: "kelvox --export OUT.vcd DUMP.vcd [--signals
// NAME,NAME,...] [--from T] [--to T]" loads DUMP.vcd and writes the named
// signals (default: all; a scope's name stands for every signal below it)
// over [from, to] in time-precision steps (default: the recorded span) to
// OUT.vcd. No window is needed. Names are paths as the program writes
// them (kernel/text/kx_path_text.h); a comma inside an escaped name is part
// of the name.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Kelvox {

struct TExportOptions {
  std::string out_path;
  std::string dump_path;
  std::vector<std::string> signals;
  std::optional<uint64_t> from;
  std::optional<uint64_t> to;
};

// Reads the arguments from argv[first], which is "--export", on. False,
// with the reason in error, when they are malformed.
bool ParseExportArguments(int argc, const char* const* argv, int first, TExportOptions& options,
                          std::string& error);

// Loads the dump and writes the export. Every failure is one line on
// messages and the result 1; success writes "Saved data in " with the
// file's name and gives 0.
int RunExportCommand(const TExportOptions& options, std::ostream& messages);

// ParseExportArguments, then RunExportCommand: the whole "--export" branch
// of the program's start, with its exit status.
int ExportMain(int argc, const char* const* argv, std::ostream& messages);

}  // namespace Kelvox
