#include "kernel/sim/kx_process.h"

namespace Kelvox {

TKxProcessBase* gRunningProcess = nullptr;

}  // namespace Kelvox
