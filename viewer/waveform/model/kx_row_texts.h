// The texts of the waveform grid's cells other than the waveform: the
// header row, a row's type, its name and its value at the value cursor.
#pragma once

#include <functional>
#include <string>

#include "kernel/text/kx_uint64.h"

namespace Kelvox {

class TKxViewerHost;
struct TKxWaveWire;
struct TKxTimeSettings;

// A text's width in pixels in the font it is drawn in.
using TKxTextWidth = std::function<int(const std::string&)>;

// The header of columns 0 to 2 ("Type" only while column 0 is wide); the
// value column has two lines, the second naming the value cursor, or,
// while there is none, the time at the view's left edge ("at 0 ns").
std::string HeaderText(int column, bool type_column_wide);
std::string ValueHeaderSecondLine(int value_cursor, const std::string& edge_time);
// That second line within `width` pixels. A cut time would read as another
// time ("at 1 400 00"), so a time too wide reads in the larger units in
// which it is still exact ("at 1 400 ns", "at 1.4 us"), the first that
// fits; if none fits, the narrowest ends in "…".
std::string FitValueHeader(int value_cursor, const TKxUInt64& edge, const TKxTimeSettings& time, int width,
                           const TKxTextWidth& measure);

// The kind ("wire", "reg", ...) or, in type mode 1, the value class.
std::string RowTypeText(TKxViewerHost& host, const TKxWaveWire& row);
// The name by the row's name mode, a vector's range as declared ("data[7:0]")
// in the modes with range, "[i]" for a bit row's bit and an element row's
// indices. The name before a bit's suffix becomes the row's nameText,
// except for element rows.
std::string RowNameText(TKxViewerHost& host, TKxWaveWire& row);
// The hint of a row's name cell: its full hierarchical name, then its kind
// and width with the declared range ("Kelvox.top.data\nreg, 8 bits [7:0]").
std::string RowHint(TKxViewerHost& host, const TKxWaveWire& row);
// The row's value at the value cursor; empty for none.
std::string RowValueText(const TKxWaveWire& row, int value_cursor);

}  // namespace Kelvox
