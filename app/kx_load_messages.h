// The kernel's text while a command of the command line loads a dump: the
// reader's first complaint explains a failed load in one line.
#pragma once

#include <string>

namespace Kelvox {

void ClearLoadMessages();
// A message sink for the kernel; keeps the first 64 KB.
void KeepLoadMessage(const char* text);
// The reader's first message line, or a general one when it wrote none.
std::string FirstReaderLine();

}  // namespace Kelvox
