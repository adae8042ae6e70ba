// The simulation time as the console's time command prints it.
#pragma once

#include <string>

namespace Kelvox {

// The value of the simulator's time variable "now" as sixteen hexadecimal
// digits with leading zeros and no prefix (value format 176).
std::string SimulationTimeText();

}  // namespace Kelvox
