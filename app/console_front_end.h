// The terminal front-end: the host driven from standard input, for scripts
// and remote sessions. Kernel text goes to standard output.
#pragma once

#include <istream>
#include <string>

namespace Kelvox {

struct TConsoleOptions {
  std::string vcd_path;            // loaded before the first command when not empty
  bool input_is_terminal = false;  // a failed load ends a non-interactive session at once
  // The dump is still being written: what was added to it is read before
  // each command, so that a script polling a running simulation sees its
  // latest values (a rewritten dump is loaded whole again).
  bool follow = false;
};

// Starts the host, prints the banner, loads the named file, then sends
// every input line to the console interpreter until end of input or
// "quit". A dump whose value changes break off is loaded up to the break,
// and the commands run on that. Returns the process exit code: non-zero
// when the host could not start or when the load reported errors; a load
// that gives no design ends a session whose input is not a terminal at
// once.
int RunConsoleFrontEnd(const TConsoleOptions& options, std::istream& input);

}  // namespace Kelvox
