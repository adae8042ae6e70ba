#include "kernel/sim/kx_monitor_text.h"

#include <string>

#include "kernel/design/kx_var.h"

namespace Kelvox {

std::string_view MonitorText(TKxVar* format, TKxModule* /*module*/) {
  static std::string text;
  text.clear();
  if (format) {
    // A string literal reads as its characters, any other value in decimal.
    const bool characters = format->Kind() == kVarKindStringLiteral;
    const char* value =
        format->GetString(kVarValueText, characters ? kFmtChars : kFmtDecimal | kFmtSuppressZeros);
    if (value) text = value;
  }
  text += '\n';
  return text;
}

}  // namespace Kelvox
