/*
 * Derives the button states from the view's span and the number of active cursors, starting from a
 * copy of the previous states.
 */
#include "viewer/waveform/model/kx_wave_buttons.h"

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_wave_view.h"

namespace Kelvox {

TKxWaveButtons UpdateButtons(const TKxWaveView& view, const TKxCursors& cursors, const TKxWaveButtons& before) {
  TKxWaveButtons b = before;
  const int active = cursors.ActiveCount();
  if (!view.HasSpan()) {
    b.full = b.zoomIn = b.zoomOut = b.go = b.range = b.around = b.changes = false;
    // Off depends on the cursors alone, so it stays usable without a span.
    b.off = active > 0;
    return b;
  }
  b.zoomIn = view.Span() != 1u;
  b.changes = true;
  b.full = b.zoomOut = !view.IsFull();
  b.go = b.off = b.around = active > 0;
  b.range = active >= 2;
  if (active > 0) b.snap = true;
  return b;
}

}  // namespace Kelvox
