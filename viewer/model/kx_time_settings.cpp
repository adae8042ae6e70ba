/*
 * Holds the time display as powers of ten, where an entry's position in the unit list is its
 * distance from the precision. Choosing a unit also resets the decimals, so a decimals choice has
 * to come after it.
 */
#include "viewer/model/kx_time_settings.h"

#include "kernel/text/kx_time_units.h"

namespace Kelvox {

void TKxTimeSettings::SetPrecision(int p) {
  precision = unit = p;
  decimals = 0;
}

bool TKxTimeSettings::ChooseUnit(const std::string& text) {
  std::vector<std::string> entries = UnitEntries();
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (entries[i] != text) continue;
    // With precision -12, entry 2 gives unit -10 and 2 decimals, so Resolution() is -12 again.
    unit = precision + static_cast<int>(i);
    decimals = Available();
    return true;
  }
  return false;
}

void TKxTimeSettings::ChooseDecimals(int index) {
  decimals = index >= 0 && index <= Available() ? index : 0;
}

std::vector<std::string> TKxTimeSettings::UnitEntries() const {
  std::vector<std::string> entries;
  for (int e = precision; e <= kKxMaxUnitExponent; ++e) {
    const char* text = UnitText(e, false);
    // A missing text still takes a slot, since ChooseUnit computes the exponent from the index.
    entries.push_back(text ? text : "");
  }
  return entries;
}

std::vector<std::string> TKxTimeSettings::PrecisionEntries() const {
  std::vector<std::string> entries;
  for (int d = 0; d <= Available(); ++d) entries.push_back(std::to_string(d));
  return entries;
}

}  // namespace Kelvox
