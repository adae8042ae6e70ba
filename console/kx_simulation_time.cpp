#include "console/kx_simulation_time.h"

#include "kernel/design/kx_var.h"
#include "kernel/sim/kx_sim.h"

namespace Kelvox {

namespace {

// Sixteen hexadecimal digits, leading zeros kept, no prefix.
inline constexpr uint32_t kTimeFormat = kFmtDigitsOnly2;  // 176

}  // namespace

std::string SimulationTimeText() {
  if (!gKxSim || !gKxSim->now) return std::string(16, '0');
  const char* text = gKxSim->now->GetString(kVarValueText, kTimeFormat);
  return text ? text : "";
}

}  // namespace Kelvox
