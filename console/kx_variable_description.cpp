#include "console/kx_design_listing.h"

#include "kernel/design/kx_var.h"

namespace Kelvox {

namespace {

// Value text with the "'h" prefix, as the console lists values.
inline constexpr uint32_t kConsoleValueFormat = kFmtHex | kFmtBasePrefix;  // 149

std::string Text(TKxVar& variable, uint32_t what, uint32_t format = 0) {
  const char* text = variable.GetString(what, format);
  return text ? text : "";
}

}  // namespace

std::string VariableDescription(TKxVar& variable, int level) {
  std::string text = Text(variable, kVarName, level >= 1 ? 1 : 0);
  if (level >= 2) {
    text += "(" + Text(variable, kVarKindName) + ", " + Text(variable, kVarClassName);
    if (variable.flags & kVarDirectionMask) text += ", " + Text(variable, kVarDirectionName);
    text += ")";
  }
  if (level >= 3) text += "=" + Text(variable, kVarValueText, kConsoleValueFormat);
  return text;
}

}  // namespace Kelvox
