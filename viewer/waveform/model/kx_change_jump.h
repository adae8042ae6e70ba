// Next and previous change: the nearest time after (or before) a time at
// which one of the chosen rows changes. A row's history is not walked:
// the history is asked for the records around the time (a bisection), so
// a jump costs the logarithm of the history's length per row. A logic row
// changes where its value does (a bit row where its bit does), which the
// history finds by its own search from the time on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Kelvox {

class TKxViewerHost;
class TKxWaveRows;
struct TKxWaveWire;

// The row's first change after t (later) or last change before t; false
// when its history has none there (and for array rows). A record that
// writes the value in force again is no change (events and reals aside,
// whose every record counts).
bool RowChange(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, bool later, uint64_t& change);
// The row's change nearest to t (the earlier of two as near), for a
// cursor that snaps to it.
bool SnapChange(TKxViewerHost& host, const TKxWaveWire& row, uint64_t t, uint64_t& change);
// The nearest such change among the rows at the list positions given.
bool NearestRowChange(TKxViewerHost& host, const TKxWaveRows& rows, const std::vector<std::size_t>& which,
                      uint64_t t, bool later, uint64_t& change);

}  // namespace Kelvox
