// The time axis in the header cell of the waveform column: the first and
// last visible times on the upper line, ticks along the bottom and their
// times on the lower line. The tick labels share one unit, the one that
// keeps them to a few digits ("250 ns", "1.5 us"); the view's ends are not
// labelled twice; no two texts touch, and none leaves the cell, at any
// zoom and with any font.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kernel/text/kx_uint64.h"
#include "viewer/waveform/model/kx_grid_layout.h"

namespace Kelvox {

class TKxTimeRuler;
class TKxWaveView;
struct TKxTimeSettings;

struct TKxAxisText {
  std::string text;
  int x = 0;
  int y = 0;  // the top of the text
  int width = 0;
  int cursor = -1;  // a cursor's name: its number, drawn in its colour
};

// A cursor whose name goes at the top of the ruler, over its line.
struct TKxAxisCursor {
  int number = 0;
  TKxUInt64 time;
};

struct TKxAxisLayout {
  std::vector<TKxAxisText> texts;
  std::vector<int> tickX;  // lines from tickTop to tickBottom
  int tickTop = 0;
  int tickBottom = 0;
  int labelGroup = 0;  // the tick labels' unit (a multiple of three)
};

using TKxTextWidth = std::function<int(const std::string&)>;

// Lays the axis out in `cell` and maps the ruler onto it (the rows below
// draw with that mapping). Nothing when the recorded span is empty. The
// names of the cursors in the view ("C0") go on the upper line over their
// lines; an end text they would touch is left out.
TKxAxisLayout LayoutAxis(const TKxGridRect& cell, const TKxWaveView& view, const TKxTimeSettings& time,
                         TKxTimeRuler& ruler, int text_height, const TKxTextWidth& width,
                         const std::vector<TKxAxisCursor>& cursors = {});

// The unit for tick labels up to `largest` (precision steps of 10^precision
// seconds): the largest group in which it counts at least one, or a
// smaller one where the labels would need more than three decimals there.
int LabelGroup(const std::vector<TKxUInt64>& ticks, const TKxUInt64& largest, int precision);

}  // namespace Kelvox
