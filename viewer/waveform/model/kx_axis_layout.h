// The time axis in the header cell of the waveform column: the first and
// last visible times on the upper line, ticks along the bottom and their
// times on the lower line, placed so that no label leaves the cell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "viewer/waveform/model/kx_grid_layout.h"

namespace Kelvox {

class TKxTimeRuler;
class TKxWaveView;
struct TKxTimeSettings;

struct TKxAxisText {
  std::string text;
  int x = 0;
  int y = 0;  // the top of the text
};

struct TKxAxisLayout {
  std::vector<TKxAxisText> texts;
  std::vector<int> tickX;  // lines from tickTop to tickBottom
  int tickTop = 0;
  int tickBottom = 0;
};

using TKxTextWidth = std::function<int(const std::string&)>;

// Lays the axis out in `cell` and maps the ruler onto it (the rows below
// draw with that mapping). Nothing when the recorded span is empty.
TKxAxisLayout LayoutAxis(const TKxGridRect& cell, const TKxWaveView& view, const TKxTimeSettings& time,
                         TKxTimeRuler& ruler, int text_height, const TKxTextWidth& width);

}  // namespace Kelvox
