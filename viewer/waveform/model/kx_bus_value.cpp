/*
 * Classifies a bus value's text in one scan that passes over underscores and blanks.
 */
#include "viewer/waveform/model/kx_bus_value.h"

namespace Kelvox {

TKxBusValue BusValueOf(const std::string& text) {
  std::size_t begin = 0;
  // Skips the quote and the base letter, so 8'hxX is read from its first x.
  if (const std::size_t quote = text.find('\''); quote != std::string::npos) begin = quote + 2;
  bool all_x = true, all_z = true, any = false, digits = false;
  for (std::size_t i = begin; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '_' || c == ' ') continue;
    digits = true;
    // An upper-case digit clears both flags, so xX ends as kSomeXZ.
    all_x = all_x && c == 'x';
    all_z = all_z && c == 'z';
    any = any || c == 'x' || c == 'z' || c == 'X' || c == 'Z';
  }
  if (!digits || !any) return TKxBusValue::kPlain;
  if (all_x) return TKxBusValue::kAllX;
  if (all_z) return TKxBusValue::kAllZ;
  return TKxBusValue::kSomeXZ;
}

}  // namespace Kelvox
