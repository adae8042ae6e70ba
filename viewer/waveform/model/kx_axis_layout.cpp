/*
 * Places the texts and ticks of the axis and sets the ruler's pixel mapping in the same call. The
 * mapping is set first, so the ruler has it even when an empty span ends the layout early. The end
 * label is measured before the ticks are made, because its width goes into the request to the
 * ruler.
 */
#include "viewer/waveform/model/kx_axis_layout.h"

#include "kernel/text/kx_uint64.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/waveform/model/kx_time_ruler.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

namespace {

constexpr int kTickLength = 4;

// A tick's label centred under it when it fits, else against the edge it
// would cross.
int LabelX(int x, int w, const TKxGridRect& cell) {
  // In a cell from 100 to 300, a label 40 wide starts at 181 for a tick at 200, at 102 for one at
  // 110 and at 257 for one at 290.
  if (cell.left < x - w / 2 && x + w / 2 < cell.right) return x - w / 2 + 1;
  if (x - w / 2 <= cell.left) return cell.left + 2;
  return cell.right - w - 3;
}

}  // namespace

TKxAxisLayout LayoutAxis(const TKxGridRect& cell, const TKxWaveView& view, const TKxTimeSettings& time,
                         TKxTimeRuler& ruler, int text_height, const TKxTextWidth& width) {
  TKxAxisLayout axis;
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), cell.left, cell.right);
  if (!view.HasSpan()) return axis;
  const int shift = time.unit - time.precision;
  const int h = text_height;
  const int upper = cell.bottom - 2 * h - 4;
  axis.texts.push_back({TimeText(view.ViewStart(), shift, time.decimals), cell.left + 2, upper});
  if (!(view.ViewStart() < view.ViewEnd())) return axis;
  const std::string end = TimeText(view.ViewEnd(), shift, time.decimals);
  const int w = width(end);
  axis.texts.push_back({end, cell.right - w - 3, upper});
  ruler.MakeTicks(view.ViewStart(), view.ViewEnd(), cell.left, cell.right, 2 * w + 6);
  axis.tickTop = cell.bottom - kTickLength;
  axis.tickBottom = cell.bottom;
  // The lower line ends where the ticks begin, as the 4 here equals kTickLength.
  const int lower = cell.bottom - h - 4;
  TKxUInt64 t;
  for (int x = ruler.NextTick(t); x >= 0; x = ruler.NextTick(t)) {
    axis.tickX.push_back(x);
    const std::string label = TimeText(t, shift, time.decimals);
    axis.texts.push_back({label, LabelX(x, width(label), cell), lower});
  }
  return axis;
}

}  // namespace Kelvox
