// Which buttons of the waveform page can be used: the zoom buttons need a
// recorded span and a view they can change, the cursor buttons active
// cursors.
#pragma once

namespace Kelvox {

class TKxCursors;
class TKxWaveView;

struct TKxWaveButtons {
  bool go = false;
  bool off = false;
  bool full = false;
  bool snap = true;
  bool range = false;
  bool around = false;
  bool zoomIn = false;
  bool zoomOut = false;
  bool changes = false;  // previous and next change: a recorded span
};

// The states after a change of the view or the cursors. Snap is enabled by
// an active cursor and otherwise keeps its state from `before`.
TKxWaveButtons UpdateButtons(const TKxWaveView& view, const TKxCursors& cursors, const TKxWaveButtons& before);

}  // namespace Kelvox
