/*
 * Keeps the waveform page's parts in step: the rows, the cursors and markers, the visible time
 * range, the ruler and the grid. After a load or an append the recorded span is read from the host
 * first, because the number ranges, edge texts and ruler are worked out from it. Cursor moves then
 * refresh the rows' cursor texts and the buttons, and jumps to changes or markers share one path
 * that also recentres the view when needed. Undo is reset last, on a finished state.
 */
#include "viewer/waveform/model/kx_waveform_model.h"

#include <algorithm>

#include "viewer/waveform/model/kx_wave_walk.h"

#include "kernel/history/kx_dump.h"
#include "viewer/model/kx_time_readout.h"
#include "viewer/model/kx_time_settings.h"
#include "viewer/model/kx_viewer_host.h"
#include "viewer/waveform/model/kx_change_jump.h"
#include "viewer/waveform/model/kx_follow_end.h"
#include "viewer/waveform/model/kx_row_edits.h"
#include "viewer/waveform/model/kx_row_texts.h"
#include "viewer/waveform/model/kx_time_math.h"

namespace Kelvox {

void TKxWaveformModel::ResetView() {
  rows.Clear();
  rows.SetDumpNames({});
  selection.Cancel();
  // The signals it looked for belong to the design that goes.
  search.Clear();
  // Cursors of the last design would point at times the next one may not
  // have.
  cursors.AllOff();
  markers.Clear();
  view.Clear();
  // The ruler takes its times from the view, so the view has to be cleared before this; its pixel
  // ends stay as they are.
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), ruler.StartX(), ruler.EndX());
  grid.SetHeight(0, kHeaderHeightReset);
  grid.SetWidth(kColType, kTypeColumnNarrow);
  grid.SetTopRow(1);
  UpdateButtons();
  undo.Reset(*this);
}

std::size_t TKxWaveformModel::AddSignals(const std::vector<TKxVar*>& variables) {
  if (variables.empty()) return 0;
  std::size_t position = rows.Count();
  // Only a row the user chose counts; the parked selection is none.
  const TKxGridSelection& chosen = grid.Selection();
  if (!rows.Empty() && chosen.InSignalColumns() && chosen.bottom >= 1 &&
      static_cast<std::size_t>(chosen.bottom) < rows.Count()) {
    position = static_cast<std::size_t>(chosen.bottom) + 1;
  }
  return rows.AddSignals(host_, variables, position, cursors);
}

void TKxWaveformModel::RefreshAfterAppend(bool follow) {
  // The copy is needed because ReadRecordedSpan makes the view show the whole span. FollowEnd
  // works out the new view from the old one and the new ends.
  const TKxWaveView before = view;
  ReadRecordedSpan();
  view = FollowEnd(before, view.FullStart(), view.FullEnd(), follow);
  rows.RefreshRealLimits(host_);
  WidenNumberRanges(before.FullEnd());
  // An edge text's key holds a time and a format, and neither need change when a history grows, so
  // the texts have to be dropped explicitly.
  rows.ForgetEdgeTexts();
  rows.UpdateAllCursorTexts(host_, cursors);
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), ruler.StartX(), ruler.EndX());
  UpdateButtons();
}

// Only the appended part is read: the range of what came before is known.
void TKxWaveformModel::WidenNumberRanges(const TKxUInt64& from) {
  for (TKxWaveWire& row : rows.Rows()) {
    // A row whose numbers were read in another format has no range to widen; UpdateNumberRanges
    // below reads it over the full span.
    if (row.analog == kAnalogOff || row.IsReal() || row.numberFormat != row.format) continue;
    double low = 0.0, high = 0.0;
    if (!NumberRange(host_, row, from.Value(), view.FullEnd().Value(), low, high)) continue;
    // A minimum above the maximum means no number was found so far. A known range of 2..9 with
    // 4..12 appended becomes 2..12, while the empty 1..0 becomes 4..12 instead of mixing its
    // markers in.
    const bool had = row.numberMin <= row.numberMax;
    row.numberMin = had ? std::min(row.numberMin, low) : low;
    row.numberMax = had ? std::max(row.numberMax, high) : high;
  }
  UpdateNumberRanges();
}

void TKxWaveformModel::ReadRecordedSpan() {
  uint64_t first = 0, last = 0;
  const bool has_first = host_.HistoryTime(kTimeFirst, first);
  const bool has_last = host_.HistoryTime(kTimeLast, last);
  // The dump's last time mark: after a load the kernel's time stands on it.
  uint64_t end = 0;
  // Without a time mark the end counts as 0, the default of SetRecorded, which cannot lie later
  // than the last change.
  if (!host_.HistoryTime(kTimeNow, end)) end = 0;
  view.SetRecorded(has_first, Time(first), has_last, Time(last), Time(end));
}

// Unlike an append, this shows the whole recorded span and reads everything again. The span comes
// first, since the cursors, edge texts and number ranges depend on it.
void TKxWaveformModel::RefreshAfterRun() {
  ReadRecordedSpan();
  if (!view.HasSpan()) {
    cursors.AllOff();
    rows.ClearCursorTexts();
  }
  rows.RebuildRows(host_);
  rows.ForgetEdgeTexts();
  rows.UpdateAllCursorTexts(host_, cursors);
  // The histories may be new: every analog vector's range is read again.
  for (TKxWaveWire& row : rows.Rows()) row.numberFormat = -1;
  UpdateNumberRanges();
  ruler.SetRange(view.ViewStart(), view.ViewEnd(), ruler.StartX(), ruler.EndX());
  UpdateButtons();
  // The freshly loaded page is where undo starts.
  undo.Reset(*this);
}

void TKxWaveformModel::PlaceCursor(int c, const TKxUInt64& t, int row) {
  if (c < 0 || c >= kCursorCount) return;
  TKxUInt64 at = t;
  if (snap && row >= 0 && static_cast<std::size_t>(row) < rows.Count() && !rows[static_cast<std::size_t>(row)].IsArray() &&
      rows[static_cast<std::size_t>(row)].HasSignal()) {
    uint64_t change = 0;
    // The time asked for stands when SnapChange finds nothing to snap to.
    if (SnapChange(host_, rows[static_cast<std::size_t>(row)], t.Value(), change)) at = Time(change);
  }
  cursors.Place(c, at);
  rows.UpdateAllCursorTexts(host_, cursors);
  UpdateButtons();
}

void TKxWaveformModel::CursorOff(int modifiers) {
  cursors.Off(CursorFor(modifiers));
  UpdateButtons();
}

int TKxWaveformModel::CursorFor(int modifiers) const {
  // With none of the three keys held, the cursor chosen as plainCursor is meant.
  return modifiers & (kModShift | kModAlt | kModCtrl) ? CursorOfModifiers(modifiers) : plainCursor;
}

// The cursor whose values are shown is the one that moves; if there is none, it is cursor 0, which
// a jump then places.
int TKxWaveformModel::MovingCursor() const { return cursors.ValueCursor() >= 0 ? cursors.ValueCursor() : 0; }

// Answers whether the view moved, not whether the cursor did. The cursor is placed first because
// CenterOnCursor reads its time. Both edges count as visible: in a view of 100..200 a cursor at
// 200 leaves the view alone, and one at 201 recentres it.
bool TKxWaveformModel::MoveCursorInView(int c, const TKxUInt64& t) {
  cursors.Place(c, t);
  rows.UpdateAllCursorTexts(host_, cursors);
  UpdateButtons();
  if (view.ViewStart() <= t && t <= view.ViewEnd()) return false;
  return view.CenterOnCursor(cursors, c);
}

bool TKxWaveformModel::JumpToChange(bool later, bool& view_moved) {
  view_moved = false;
  const int c = MovingCursor();
  const TKxCursor& cursor = cursors[c];
  // Without a placed cursor the jump starts from the view's edge and runs into the view: from its
  // start when going later, from its end when going earlier.
  const TKxUInt64 from = cursor.active ? cursor.time : later ? view.ViewStart() : view.ViewEnd();
  uint64_t change = 0;
  if (!NearestRowChange(host_, rows, SelectedRows(rows), from.Value(), later, change)) return false;
  view_moved = MoveCursorInView(c, Time(change));
  return true;
}

void TKxWaveformModel::StartFind(TKxValueQuery query, bool later, bool at) {
  const TKxCursor& cursor = cursors[MovingCursor()];
  const uint64_t first = view.FullStart().Value(), last = view.FullEnd().Value();
  const uint64_t from = cursor.active ? cursor.time.Value() : later ? first : last;
  // Without a cursor the search starts at an end of the full span, and that time itself may match;
  // otherwise a value standing there would be passed over.
  search.Start(std::move(query), from, later, at || !cursor.active, first, last);
}

std::string TKxWaveformModel::ShownValue(TKxWaveWire& row) {
  const int c = cursors.ValueCursor();
  if (c >= 0) return RowValueText(row, c);
  return rows.EdgeText(host_, row, view.ViewStart().Value());
}

std::string TKxWaveformModel::ValueHeader() const {
  return ValueHeaderSecondLine(cursors.ValueCursor(), TimeText(view.ViewStart()));
}

std::string TKxWaveformModel::ValueHeader(int width, const TKxTextWidth& measure) const {
  return FitValueHeader(cursors.ValueCursor(), view.ViewStart(), time_, width, measure);
}

std::string TKxWaveformModel::Hint(int column, int row) {
  // The header's whole time, for when the column is too narrow for it.
  if (row == 0 && column == kColValue) return ValueHeader();
  if (row < 1 || static_cast<std::size_t>(row) > rows.Count()) return {};
  // Grid row 0 is the header, so grid row 1 shows rows[0]; the check above allows for this by
  // accepting a row equal to the count.
  TKxWaveWire& wire = rows[static_cast<std::size_t>(row - 1)];
  switch (column) {
    case kColSignal:
      return RowHint(host_, wire);
    case kColValue:
      return view.HasSpan() ? ShownValue(wire) : std::string();
    default:
      return wire.nameText;
  }
}

std::string TKxWaveformModel::TimeText(const TKxUInt64& t) const { return TimeReadout(t, time_); }

void TKxWaveformModel::UpdateNumberRanges() {
  for (TKxWaveWire& row : rows.Rows()) {
    if (row.analog == kAnalogOff || row.IsReal() || row.numberFormat == row.format) continue;
    // Noted before the reading, so a row without numbers is not read again at each call until its
    // format changes or the histories are read anew.
    row.numberFormat = row.format;
    // The limits are written straight into the row. On failure NumberRange may have left its
    // starting values there, so both are set again below.
    if (!view.HasSpan() || !NumberRange(host_, row, view.FullStart().Value(), view.FullEnd().Value(), row.numberMin,
                                        row.numberMax)) {
      row.numberMin = 1.0;  // none: the painter takes the view's
      row.numberMax = 0.0;
    }
  }
}

std::size_t TKxWaveformModel::UseDumpEnums(const std::vector<TKxDumpEnum>& enums) {
  std::unordered_map<const TKxVar*, std::shared_ptr<const TKxValueNames>> names;
  for (const TKxDumpEnum& e : enums) {
    // Paths the host does not know are skipped, and a later entry for the same signal replaces the
    // earlier one, so the count returned is of signals and not of enums.
    if (TKxVar* v = host_.FindVar(e.path)) names[v] = e.names;
  }
  const std::size_t count = names.size();
  rows.SetDumpNames(std::move(names));
  return count;
}

std::vector<std::string> TKxWaveformModel::ChooserItems() const {
  std::vector<std::string> items = cursors.ChooserItems();
  const std::vector<std::string> more = MarkerChooserItems(markers, cursors);
  items.insert(items.end(), more.begin(), more.end());
  return items;
}

std::string TKxWaveformModel::ChoiceText(const std::string& choice) const {
  // Markers are asked first; a choice they do not recognise goes to the cursors.
  if (std::optional<std::string> text = MarkerChoiceText(choice, markers, cursors, time_)) return *text;
  return cursors.ChoiceText(choice, time_);
}

std::optional<std::size_t> TKxWaveformModel::AddMarker() {
  const TKxCursor& cursor = cursors[MovingCursor()];
  // Without a cursor the marker goes to the middle of the view: for 100..300 that is 100 + 200 / 2
  // = 200.
  const TKxUInt64 t = cursor.active ? cursor.time : Plus(view.ViewStart(), Divide(view.Span(), Time(2)));
  return markers.Add(t);
}

bool TKxWaveformModel::JumpToMarker(std::size_t i) {
  if (i >= markers.Count()) return false;
  return MoveCursorInView(MovingCursor(), markers[i].time);
}

// Answers whether a marker was found; view_moved tells separately whether the view had to follow.
// Without a cursor the search starts one step outside the view, at 99 for a view starting at 100,
// except that a view starting at 0 has no earlier time to start from.
bool TKxWaveformModel::JumpToNextMarker(bool later, bool& view_moved) {
  view_moved = false;
  const TKxCursor& cursor = cursors[MovingCursor()];
  // From the view's edge a marker at the edge itself counts.
  const TKxUInt64 from = cursor.active ? cursor.time
                         : later       ? (view.ViewStart() == Time(0) ? view.ViewStart() : Minus(view.ViewStart(), Time(1)))
                                       : Plus(view.ViewEnd(), Time(1));
  const std::optional<std::size_t> next = markers.Next(from, later);
  if (!next) return false;
  // The index comes from the markers themselves, so a false here means that the view stayed, not
  // that the marker is missing.
  view_moved = JumpToMarker(*next);
  return true;
}

}  // namespace Kelvox
