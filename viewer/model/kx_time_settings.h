// The window's time display settings: the design's precision P, the
// display unit U and the decimals D shown, as exponents of seconds. The
// unit list runs from P to 100 Ts, the precision list from 0 to U - P.
#pragma once

#include <string>
#include <vector>

namespace Kelvox {

struct TKxTimeSettings {
  int precision = 0;  // P
  int unit = 0;       // U
  int decimals = 0;   // D

  int Available() const { return unit - precision; }
  int Resolution() const { return unit - decimals; }

  void Reset() { precision = unit = decimals = 0; }
  // A new design: its precision becomes the unit, with no decimals.
  void SetPrecision(int p);
  // The unit list's entry was chosen; the decimals become all available.
  // False (nothing changed) for a text that names no unit at or above P.
  bool ChooseUnit(const std::string& text);
  // The precision list's entry; out of range means entry 0.
  void ChooseDecimals(int index);

  std::vector<std::string> UnitEntries() const;
  std::vector<std::string> PrecisionEntries() const;
};

}  // namespace Kelvox
