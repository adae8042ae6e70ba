// The simulator's side of the numbered error reports (kx_exception.h): the
// location of the running process and the finish after a fatal error.
#pragma once

#include "kernel/kx_exception.h"

namespace Kelvox {

// For SetReportHooks, while the simulator gKxSim exists.
extern const TKxReportHooks kSimReportHooks;

}  // namespace Kelvox
