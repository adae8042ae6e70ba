// The kernel's text while a command of the command line loads a dump, and
// what the command says about the load: the reader's first complaint (not
// a warning before it), the line where a dump broke off and the time read
// up to, in one line.
#pragma once

#include <string>

namespace Kelvox {

void ClearLoadMessages();
// A message sink for the kernel.
void KeepLoadMessage(const char* text);

enum class TKxLoadUse {
  kClean,       // loaded, nothing to say
  kWithErrors,  // what was read is used (to the break, or with errors reported); status 1 at the end
  kFailed,      // nothing to use: the command stops
};

struct TKxLoadOutcome {
  TKxLoadUse use = TKxLoadUse::kClean;
  std::string line;  // without "kelvox: " and the line feed; empty for kClean
};

// The outcome of the load of `path` that answered `result` (the reader's
// kLoad... codes) and counted `errors`, from the messages kept since the
// last ClearLoadMessages.
TKxLoadOutcome DescribeLoad(const std::string& path, int result, int errors);

}  // namespace Kelvox
