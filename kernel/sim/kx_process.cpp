#include "kernel/sim/kx_process.h"

namespace Kelvox {

TKxProcess* gRunningProcess = nullptr;

}  // namespace Kelvox
