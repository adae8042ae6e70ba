// Undo and redo of the waveform page's view: the rows with their settings
// (formats, name modes, groups, comments), the visible range, the cursors
// and the named markers. The page calls Checkpoint after each change it
// makes; a state that differs from the last one kept becomes an undo step.
// Kept whole, not as commands: a page has at most thousands of rows, and a
// state is compared and copied in microseconds.
#pragma once

#include <cstddef>
#include <deque>
#include <vector>

#include "viewer/waveform/model/kx_cursors.h"
#include "viewer/waveform/model/kx_markers.h"
#include "viewer/waveform/model/kx_wave_wire.h"

namespace Kelvox {

class TKxWaveformModel;

struct TKxPageState {
  std::vector<TKxWaveWire> rows;
  TKxUInt64 viewStart = TKxUInt64(0), viewEnd = TKxUInt64(0);
  TKxCursors cursors;
  TKxMarkers markers;
  int plainCursor = 0;
};

// Whether two states show the same page (cursor texts, selections and
// hints aside, which follow from the rest or are not the view's).
bool SamePage(const TKxPageState& a, const TKxPageState& b);

// Undo keeps this many steps; the oldest go first.
inline constexpr std::size_t kUndoSteps = 200;

class TKxViewUndo {
 public:
  // Forgets everything (a new design: its rows are not this one's); the
  // page as it stands is the first state.
  void Reset(const TKxWaveformModel& model);
  // After a change: when the page differs from the last state kept, that
  // state becomes an undo step and the redo steps go. True when it did.
  bool Checkpoint(const TKxWaveformModel& model);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The page goes back to the state before the last change (or forward
  // again); false when there is none.
  bool Undo(TKxWaveformModel& model);
  bool Redo(TKxWaveformModel& model);

 private:
  void Show(TKxWaveformModel& model);

  TKxPageState current_;
  std::deque<TKxPageState> undo_;
  std::deque<TKxPageState> redo_;
};

TKxPageState PageState(const TKxWaveformModel& model);

}  // namespace Kelvox
