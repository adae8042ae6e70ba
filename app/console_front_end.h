// The terminal front-end: the kernel driven from standard input, for
// scripts and remote sessions.
#pragma once

#include <istream>
#include <string>

namespace Kelvox {

struct TConsoleOptions {
  std::string vcd_path;  // loaded before the first command when not empty
};

// Prints the banner, loads the named file, then passes every input line to
// the kernel until end of input or "quit". Returns the process exit code.
int RunConsoleFrontEnd(const TConsoleOptions& options, std::istream& input);

}  // namespace Kelvox
