#include <string_view>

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

// The name written as a path component, as the console takes it back,
// then the index text of `named` (the name with its index).
std::string ListedVariableName(TKxVar& variable, const std::string& named) {
  const std::string_view own = variable.name ? variable.name : "";
  if (!variable.name || named.compare(0, own.size(), own) != 0) return named;
  const std::string index = named.substr(own.size());
  return ConsoleName(own, index.empty()) + index;
}

}  // namespace

std::string VariableDescription(TKxVar& variable, int level) {
  std::string text = ListedVariableName(variable, Text(variable, kVarName, level >= 1 ? 1 : 0));
  if (level >= 2) {
    text += "(" + Text(variable, kVarKindName) + ", " + Text(variable, kVarClassName);
    if (variable.flags & kVarDirectionMask) text += ", " + Text(variable, kVarDirectionName);
    text += ")";
  }
  if (level >= 3) text += "=" + Text(variable, kVarValueText, kConsoleValueFormat);
  return text;
}

}  // namespace Kelvox
