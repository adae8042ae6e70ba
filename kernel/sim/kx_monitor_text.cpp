#include "kernel/sim/kx_monitor_text.h"

#include "kernel/sim/kx_format.h"

namespace Kelvox {

// The format variable is an argument list (or one argument) as the display
// family takes it: decimal by default, one line.
std::string_view MonitorText(TKxVar* format, TKxModule* module) {
  const std::size_t length = Format(format, module, kFormatDecimal, true, false);
  return std::string_view(FormatText(), length);
}

}  // namespace Kelvox
