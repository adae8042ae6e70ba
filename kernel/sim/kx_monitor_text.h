// What a monitor prints for its format variable: the one place where the
// monitor meets the formatted-output engine.
#pragma once

#include <string_view>

namespace Kelvox {

class TKxModule;
class TKxVar;

// The monitor's line for the format variable in the module, line feed
// included. Valid until the next call.
std::string_view MonitorText(TKxVar* format, TKxModule* module);

}  // namespace Kelvox
