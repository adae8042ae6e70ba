// Times as the window shows them, each with its unit: "250 ns", "1.5 us".
// A readout (cursor times, their distances, the "Go" box, messages) reads
// in the display unit's group: 10 ns and 100 ns read in ns, with the
// decimals the display resolution needs. Numbers of five or more integer
// digits are grouped by threes with thin spaces ("12 345 678 ps"), so that
// no run of digits has to be counted.
#pragma once

#include <string>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

struct TKxTimeSettings;

// The first member of e's group (-8 and -7 go to -9, -6 stays).
int UnitGroup(int e);
// The unit text of a group's first member: "ns", "s", "Ks".
std::string GroupUnitText(int group);

// t (a count of precision steps) in the display unit's group, with the
// display decimals, and the unit.
std::string TimeReadout(const TKxUInt64& t, const TKxTimeSettings& time);

// t in the unit of `group` (a multiple of three), every digit down to the
// precision kept and trailing zeros of the fraction dropped ("1.5", "2"),
// without the unit.
std::string TimeInGroup(const TKxUInt64& t, int precision, int group);

// The integer digits of a number text grouped by threes with thin spaces
// when there are five or more of them.
std::string GroupDigits(const std::string& number);

// The thin space that groups digits.
inline constexpr const char* kThinSpace = "\xE2\x80\x89";

}  // namespace Kelvox
