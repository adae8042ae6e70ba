// Parameters (named read-only constants of a module) and port connections.
#pragma once

#include <cstdint>

namespace Kelvox {

class TKxVar;
class TKxProcessBase;

// Declares variable as a parameter holding value; the ranged form takes
// the declared msb and lsb as variables read as 32-bit integers.
TKxVar& DeclareParameter(TKxVar& variable, const char* name, TKxVar& value);
TKxVar& DeclareParameter(TKxVar& variable, const char* name, TKxVar& msb, TKxVar& lsb, TKxVar& value);

// Binds a port to the variable or expression it is connected to. Returns
// the process that keeps the port up to date (owned by the module under
// construction), or null when the port shares the actual's storage or
// holds a copy of a constant.
TKxProcessBase* Connect(TKxVar* port, TKxVar* actual);

}  // namespace Kelvox
