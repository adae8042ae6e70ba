/*
 * Sets SIGPIPE and SIGXFSZ to be ignored for the whole process.
 */
#include "app/kx_write_signals.h"

#include <csignal>

namespace Kelvox {

void FailWritesInsteadOfSignals() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace Kelvox
