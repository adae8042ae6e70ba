// The signals that a failing write would otherwise end the program with:
// a pipe whose reader left (SIGPIPE) and a file-size limit (SIGXFSZ). The
// commands that write files ignore them, so that the write fails with a
// reason, the partial file is removed and one line says what happened.
#pragma once

namespace Kelvox {

void FailWritesInsteadOfSignals();

}  // namespace Kelvox
