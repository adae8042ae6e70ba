// What a monitor prints for its format variable. This is the one place
// where the monitor meets the formatted-output engine: once the engine is
// part of the kernel, MonitorText hands it the format variable and the
// module; until then it is the variable's own value text.
#pragma once

#include <string_view>

namespace Kelvox {

class TKxModule;
class TKxVar;

// The monitor's line for the format variable in the module, line feed
// included. Valid until the next call.
std::string_view MonitorText(TKxVar* format, TKxModule* module);

}  // namespace Kelvox
