/*
 * Keeps undo and redo as whole copies of the page's state. A checkpoint compares the page with the
 * last state kept and, if they differ, moves that state to the undo stack. Undo and redo pass
 * states between the two stacks through the current one, then write it back to the page. Reset
 * must come first for a new page, so that the first checkpoint has a state to compare with.
 */
#include "viewer/waveform/model/kx_view_undo.h"

#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_waveform_model.h"

namespace Kelvox {

namespace {

// Selection isn't compared, so selecting rows alone makes no undo step.
bool SameRow(const TKxWaveWire& a, const TKxWaveWire& b) {
  if (a.kind != b.kind || a.depth != b.depth) return false;
  if (!a.HasSignal()) return a.nameText == b.nameText && a.collapsed == b.collapsed && a.members == b.members;
  return a.var == b.var && a.element == b.element && a.flags == b.flags && a.format == b.format &&
         a.nameMode == b.nameMode && a.typeMode == b.typeMode && a.digits == b.digits && a.bitIndex == b.bitIndex &&
         a.ranges == b.ranges;
}

bool SameCursors(const TKxCursors& a, const TKxCursors& b) {
  if (a.ValueCursor() != b.ValueCursor()) return false;
  for (int c = 0; c < kCursorCount; ++c) {
    // The time of a cursor that is off doesn't count as a difference.
    if (a[c].active != b[c].active || (a[c].active && a[c].time != b[c].time)) return false;
  }
  return true;
}

bool SameMarkers(const TKxMarkers& a, const TKxMarkers& b) {
  if (a.Count() != b.Count()) return false;
  for (std::size_t i = 0; i < a.Count(); ++i) {
    if (a[i].name != b[i].name || a[i].time != b[i].time) return false;
  }
  return true;
}

}  // namespace

bool SamePage(const TKxPageState& a, const TKxPageState& b) {
  if (a.rows.size() != b.rows.size() || a.viewStart != b.viewStart || a.viewEnd != b.viewEnd ||
      a.plainCursor != b.plainCursor || !SameCursors(a.cursors, b.cursors) || !SameMarkers(a.markers, b.markers))
    return false;
  for (std::size_t i = 0; i < a.rows.size(); ++i) {
    if (!SameRow(a.rows[i], b.rows[i])) return false;
  }
  return true;
}

TKxPageState PageState(const TKxWaveformModel& model) {
  TKxPageState state;
  state.rows = model.rows.Rows();
  state.viewStart = model.view.ViewStart();
  state.viewEnd = model.view.ViewEnd();
  state.cursors = model.cursors;
  state.markers = model.markers;
  state.plainCursor = model.plainCursor;
  return state;
}

void TKxViewUndo::Reset(const TKxWaveformModel& model) {
  undo_.clear();
  redo_.clear();
  current_ = PageState(model);
}

bool TKxViewUndo::Checkpoint(const TKxWaveformModel& model) {
  TKxPageState now = PageState(model);
  if (SamePage(now, current_)) return false;
  undo_.push_back(std::move(current_));
  // Drops the oldest state, which bounds the memory the copies take.
  if (undo_.size() > kUndoSteps) undo_.pop_front();
  // A new change starts from the present state, so the states undone before no longer follow from
  // it.
  redo_.clear();
  current_ = std::move(now);
  return true;
}

// With A on the stack, B current and the page changed to C, the checkpoint stacks B and makes C
// current. C then goes to redo, B is shown, and A is left to undo.
bool TKxViewUndo::Undo(TKxWaveformModel& model) {
  // A change not yet kept is undone first.
  Checkpoint(model);
  if (undo_.empty()) return false;
  redo_.push_back(std::move(current_));
  current_ = std::move(undo_.back());
  undo_.pop_back();
  Show(model);
  return true;
}

bool TKxViewUndo::Redo(TKxWaveformModel& model) {
  // Refused once the page has changed since the last state kept, as the states to redo no longer
  // follow from it.
  if (!SamePage(PageState(model), current_) || redo_.empty()) return false;
  undo_.push_back(std::move(current_));
  current_ = std::move(redo_.back());
  redo_.pop_back();
  Show(model);
  return true;
}

// What SamePage compares has to come back from here unchanged, or the next checkpoint takes the
// difference for a new change and clears redo.
void TKxViewUndo::Show(TKxWaveformModel& model) {
  TKxViewerHost& host = model.Host();
  // Works on a copy, so that clearing the selection leaves the kept state alone.
  std::vector<TKxWaveWire> rows = current_.rows;
  for (TKxWaveWire& row : rows) {
    row.selected = false;
    // A deleted row's signal was unwatched; it is shown again.
    if (row.HasSignal() && row.var && !row.IsArray() && !row.IsElement()) host.Watch(row.var);
  }
  model.rows.Rows() = std::move(rows);
  TKxWaveView& view = model.view;
  if (view.HasSpan() && current_.viewStart < current_.viewEnd)
    view.Set(view.FullStart(), view.FullEnd(), current_.viewStart, current_.viewEnd);
  // Colours belong to the page and aren't undone: they are saved before the assignment overwrites
  // them, then put back.
  const int32_t colours[kCursorCount] = {model.cursors[0].colour, model.cursors[1].colour, model.cursors[2].colour,
                                         model.cursors[3].colour};
  model.cursors = current_.cursors;
  model.cursors.SetColours(colours);
  model.markers = current_.markers;
  model.plainCursor = current_.plainCursor;
  // Needs both the rows and the cursors in place.
  model.rows.UpdateAllCursorTexts(host, model.cursors);
  model.UpdateButtons();
}

}  // namespace Kelvox
